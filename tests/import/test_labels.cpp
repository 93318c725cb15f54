// The container label maps: every line of the label lands in its field for
// every version that carries labels in its container summary or label file.
#include "core/dictionary/JobTables.h"
#include "import/ColumnMap.h"
#include "import/ContainerLabels.h"

#include "common/TestSupport.h"
#include "common/MailDatContainerRecords.h"

#include <QtTest>

namespace {

// Label lines with a text in every field; userInfo as wide as the field.
LabelLineFields sampleLines(const QString &dest1, const QString &dest2, const QString &contents1,
                            const QString &userInfo)
{
    // The second contents line and the entry line are the same for both record kinds. The other
    // texts come from the caller, which picks them to suit the record, such as 40 characters of
    // user info for one kind and 30 for the other.
    LabelLineFields l;
    l.destLine1 = dest1;
    l.destLine2 = dest2;
    l.contents1 = contents1;
    l.contents2 = QStringLiteral("SECOND LINE");
    l.entryLine = QStringLiteral("FROM CAROL STREAM IL 60188");
    l.userInfo = userInfo;
    return l;
}

// A failing QCOMPARE here returns from this helper only. The test is marked as failed, but the
// caller goes on with its own comparisons.
void compareLines(const mcont_label &mcl, const LabelLineFields &l)
{
    QCOMPARE(mcl.DESTLINE1, l.destLine1);
    QCOMPARE(mcl.DESTLINE2, l.destLine2);
    QCOMPARE(mcl.CONTENTS1, l.contents1);
    QCOMPARE(mcl.CONTENTS2, l.contents2);
    QCOMPARE(mcl.ENTRYPNTLINE, l.entryLine);
    QCOMPARE(mcl.USERINFO, l.userInfo);
}
} // namespace

// Both maps are driven the same way: a record is built for a version, apply() reads it through a
// version index into a new mcont_label, and the fields are compared with the texts that went in.
// The target has to be new each time, because some fields are expected to stay empty.
class TestLabels : public QObject {
    Q_OBJECT
private slots:
    void csmLines_data()
    {
        QTest::addColumn<QString>("version");
        // True where the map is expected to deliver the ten-digit barcode as well. The split lies
        // between 14-2, which does not, and 14-1, which does.
        QTest::addColumn<bool>("ownBarcode10");
        for (const char *v : {"23-1", "22-1", "21-1", "19-1", "18-1", "17-2", "17-1", "15-1", "14-2"})
            QTest::addRow("%s", v) << QString::fromLatin1(v) << false;
        for (const char *v : {"14-1", "13-1", "12-2", "12-1", "11-2", "11-1", "09-1", "08-2", "08-1", "07-1", "05-2",
                              "05-1"})
            QTest::addRow("%s", v) << QString::fromLatin1(v) << true;
    }
    void csmLines()
    {
        QFETCH(QString, version);
        QFETCH(bool, ownBarcode10);
        CsmFields f;
        f.type = QStringLiteral("T");
        f.id = QStringLiteral("123456");
        f.segment = QStringLiteral("0042");
        // The cast assigns the label line part alone, so the type, id and segment set above are
        // kept.
        static_cast<LabelLineFields &>(f) =
            sampleLines(QStringLiteral("CHICAGO IL 60601"), QStringLiteral("60601"), QStringLiteral("FCM LTR 5D MACH"),
                        QStringLiteral("USER INFORMATION FORTY CHARACTERS LONG!!"));
        f.barcode24 = QStringLiteral("606012601190123400000017");
        f.barcode10 = QStringLiteral("6060126011");
        const QByteArray line = csmRecord(version, f);
        mcont_label mcl;
        containerLabelCsmMap().apply(mailDatVersionIndex(version), byteView(line), mcl);
        QCOMPARE(mcl.JOBID, QStringLiteral("JOB00001"));
        QCOMPARE(mcl.SEGMENTID, QStringLiteral("0042"));
        QCOMPARE(mcl.CONTAINERID, QStringLiteral("123456"));
        compareLines(mcl, f);
        QCOMPARE(mcl.LABELBARCODECHAR24, f.barcode24);
        // Older versions are expected to put the same ten digits into both fields. For the newer
        // ones both stay empty, even though the test sets barcode10 and its digits also begin the
        // 24-digit code.
        QCOMPARE(mcl.LABELBARCODECHAR10, ownBarcode10 ? f.barcode10 : QString());
        QCOMPARE(mcl.CONTBARCODE, ownBarcode10 ? f.barcode10 : QString());
    }

    // A code that counts as new but is not in the list reads nothing.
    void unknownNewVersionReadsNothing()
    {
        CsmFields f;
        f.id = QStringLiteral("123456");
        f.destLine1 = QStringLiteral("CHICAGO IL 60601");
        // The record is a filled one in the 23-1 layout, while the map is asked for 27-1. Empty
        // fields therefore come from the version lookup and not from a blank line.
        const QByteArray line = csmRecord(QStringLiteral("23-1"), f);
        mcont_label mcl;
        containerLabelCsmMap().apply(mailDatVersionIndex(QStringLiteral("27-1")), byteView(line), mcl);
        QVERIFY(mcl.JOBID.isEmpty());
        QVERIFY(mcl.CONTAINERID.isEmpty());
        QVERIFY(mcl.DESTLINE1.isEmpty());
    }

    void clrLines_data()
    {
        QTest::addColumn<QString>("version");
        // Kept apart from the version that lays out the record, so that a row can ask the map with
        // another code than the one the record was built for.
        QTest::addColumn<QString>("code"); // the version code the map is asked with
        QTest::newRow("02-2") << "02-2" << "02-2";
        QTest::newRow("02-1") << "02-1" << "02-1";
        QTest::newRow("00-1") << "00-1" << "00-1";
        QTest::newRow("98-1") << "98-1" << "98-1";
        QTest::newRow("98-2") << "98-2" << "98-2";
        // A job without a version code is expected to be read with the 98-1 layout.
        QTest::newRow("blank code") << "98-1" << "";
    }
    void clrLines()
    {
        QFETCH(QString, version);
        QFETCH(QString, code);
        ClrFields f;
        f.segment = QStringLiteral("0007");
        f.type = QStringLiteral("S");
        f.id = QStringLiteral("654321");
        static_cast<LabelLineFields &>(f) =
            sampleLines(QStringLiteral("SCF ATLANTA GA 303"), QStringLiteral("30301"), QStringLiteral("STD FLTS SCF BMC"),
                        QStringLiteral("USER INFO OF THIRTY CHARACTERS"));
        f.barcode = QStringLiteral("30301271");
        const QByteArray line = clrRecord(version, f);
        mcont_label mcl;
        containerLabelClrMap().apply(mailDatVersionIndex(code), byteView(line), mcl);
        // Taken from the record's version and not from the code, so the blank code row also
        // expects a segment and a type. For 00-1 to 02-2 those two fields have to stay empty
        // although the test sets them.
        const bool v98 = version.startsWith(QLatin1String("98"));
        QCOMPARE(mcl.JOBID, QStringLiteral("JOB00001"));
        QCOMPARE(mcl.CONTAINERID, f.id);
        QCOMPARE(mcl.SEGMENTID, v98 ? f.segment : QString());
        QCOMPARE(mcl.CONTAINERTYPE, v98 ? f.type : QString());
        compareLines(mcl, f);
        QCOMPARE(mcl.CONTBARCODE, f.barcode);
    }
};

QTEST_GUILESS_MAIN(TestLabels)
#include "test_labels.moc"
