// A tray tag to a ZIP with a leading zero prints its ZIP and the ACT code
// the user gave that ZIP's prefix.
#include "common/PdfReadBack.h"
#include "common/PrintRig.h"
#include "common/TableRows.h"
#include "common/TestSupport.h"

#include "core/services/LabelingListService.h"
#include "platform/LabelingLists.h"
#include "printing/PrintCommands.h"
#include "printing/PrintDispatch.h"

#include <QTemporaryDir>
#include <QtTest>

class TestActOnTag : public QObject {
    Q_OBJECT
private slots:
    void leadingZeroZipPrintsWithItsCode()
    {
        QTemporaryDir dir;
        LabelingLists lists({sampleListsFolder(), dir.filePath("cache.sqlite"), QString(),
                             dir.filePath("act-user.txt")});
        QVERIFY(lists.initialize(TYPGQNLLINIT{}, 1));
        QCOMPARE(int(lists.updMailAct("021", "BOX")), 1);

        PrintRig rig(true, trays(1));
        rig.fx.ctx.lists = &lists;
        rig.fx.ctx.glo.ACT_ON_LABEL = 1;
        rig.fx.ctx.imb.PRINTIMTB = 0; // the tray tag with the 10-digit code and the ACT code beside it
        rig.fillLines();
        for (auto &[row, m] : allRowsWithIds(rig.job->MCL())) {
            m.ZIPCODE = m.DESTZIP = QStringLiteral("02139");
            m.DESTINATIONPRINT = QStringLiteral("BOSTON MA 02139");
            m.LABELBARCODECHAR10 = QStringLiteral("0213900101");
            m.ACT = LookupActCode(rig.fx.ctx, m.ZIPCODE.left(3));
            QCOMPARE(m.ACT, QString("BOX"));
            QVERIFY(rig.job->MCL().updateRow(row, m));
        }
        rig.menus.answerPopup(1); // Trays
        PrintContainerTags(rig.env, 1);
        PdfReadBack pdf(rig.pdf, 300);
        const QString text = pdf.text();
        QVERIFY2(text.contains("02139"), qPrintable(text));
        QVERIFY2(text.contains("BOSTON MA"), qPrintable(text));
        QVERIFY2(text.contains("BOX"), qPrintable(text));
        QVERIFY(pdf.barcodes().contains("0213900101"));
    }
};

QTEST_MAIN(TestActOnTag)
#include "test_actontag.moc"
