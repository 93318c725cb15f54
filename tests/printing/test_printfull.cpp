// A print run whose PDF lands on a full or read-only folder: real mounts (a
// small tmpfs, a read-only bind) in a mount namespace of this program's
// own, which stop root too. Where the system allows no mounts, each test
// skips and says why; the injected failures of the other tests stay.
#include "common/MountSandbox.h"
#include "common/PrintRig.h"
#include "common/ShownTexts.h"
#include "printing/PrintDispatch.h"

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>

class TestPrintFull : public QObject {
    Q_OBJECT
private slots:
    // The PDF fills its disk, or its folder takes no file: the message
    // names the file and the system's reason, no tag is marked printed, no
    // count moves, and no part of the PDF is left.
    void pdfOnAFullOrReadOnlyFolder_data()
    {
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("the disk fills") << false;
        QTest::newRow("read-only folder") << true;
    }
    void pdfOnAFullOrReadOnlyFolder()
    {
        QFETCH(bool, readOnly);
        QTemporaryDir dir;
        const QString folder = dir.path() + QStringLiteral("/out");
        QVERIFY(QDir().mkpath(folder));
        ScopedMount mount = readOnly ? ScopedMount::readOnly(folder) : ScopedMount::tmpfs(folder, 2 << 20);
        if (!mount)
            QSKIP(qPrintable(mount.why()));
        if (!readOnly)
            QVERIFY(fillFileSystem(folder, QStringLiteral("filler"), 16 * 1024));
        const QStringList before = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

        PrintRig rig(true, trays(60));
        rig.pdf = folder + QStringLiteral("/tags.pdf");
        rig.devices.make = [&rig] { return PdfTarget(rig.pdf); };
        rig.menus.answerPopup(1);
        PrintContainerTags(rig.env, 1);

        const QString reason = QString::fromLocal8Bit(std::strerror(readOnly ? EROFS : ENOSPC));
        QVERIFY2(rig.fx.messages.anyContains(QStringLiteral("The file %1 could not be written: %2").arg(rig.pdf, reason)),
                 qPrintable(shownTexts(rig.fx.messages)));
        for (const auto &[id, mcl] : rig.tags())
            QCOMPARE(mcl.TAG, uint8_t(1));
        const msegment s = rig.segment(QStringLiteral("0001"));
        QCOMPARE(s.PCS_TAGGED, 60);
        QCOMPARE(s.PCS_MAILED, 0);
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
    }
};

int main(int argc, char **argv)
{
    enterMountNamespace();
    QGuiApplication app(argc, argv);
    TestPrintFull t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}

#include "test_printfull.moc"
