// A direct print run killed part way: no tag is marked printed whose lines
// did not all reach the port. The run is this program started again with
// "-print-child"; it prints a few hundred trays to "LPT1", mapped to a
// file, while the test watches the file grow and kills it.
#include "common/DirectRig.h"
#include "common/KilledPrint.h"
#include "common/PrintRig.h"

#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

namespace {

constexpr int kTags = 300;

// The child: kTags trays on a direct printer whose port is a file.
int printChild()
{
    PrintRig rig(true, trays(kTags));
    AppContext &ctx = rig.fx.ctx;
    const QString port = rig.fx.dataFolder() + QStringLiteral("lpt1.prn");
    direct_rig::mapPort(ctx, rig.fx.dataFolder() + QStringLiteral("maker"), QStringLiteral("LPT1"), port);
    direct_rig::writeCommandFile(ctx, QStringLiteral("DMO2tray.txt"), direct_rig::probeCommandFile(4));
    const tagprinters tpr =
        direct_rig::addPrinter(rig.files->TPR(), QStringLiteral("Thermal"), QStringLiteral("DMO2"), QStringLiteral("LPT1"));
    ctx.tco.TRAY_PRINTER_TYPE = static_cast<uint8_t>(tpr.PRINTERNUMBER);
    return killed_print::printTrays(rig, port);
}

struct Outcome {
    bool killed = false;
    QSet<QString> printed;   // tags marked printed
    QSet<QString> complete;  // tags whose every line is in the port's file
    int mailed = 0, tagged = 0;
    QString integrity;
    qint64 portSize = 0;
};

Outcome runChild(qint64 killAt)
{
    const killed_print::Run run(killAt);
    Outcome out;
    out.killed = run.killed;
    QFile f(run.output);
    if (f.open(QIODevice::ReadOnly)) {
        const QString text = QString::fromLatin1(f.readAll());
        out.portSize = text.size();
        // "DEST 17 IL" is the destination line of tray 000017
        static const QRegularExpression tag(
            QStringLiteral("START\r\n1=7\r\n2=DEST (\\d+) IL\r\n3=[^\r\n]*\r\n4=[^\r\n]*\r\nEND\r\n"));
        for (const QRegularExpressionMatch &m : tag.globalMatch(text))
            out.complete.insert(QStringLiteral("%1").arg(m.captured(1).toInt(), 6, 10, QLatin1Char('0')));
    }
    out.printed = QSet<QString>(run.printed.begin(), run.printed.end());
    out.mailed = run.mailed;
    out.tagged = run.tagged;
    out.integrity = run.integrity;
    return out;
}

} // namespace

class TestDirectKill : public QObject {
    Q_OBJECT
private slots:
    // Killed at several points and once not at all: every tag marked
    // printed went out whole, the counters follow the marks, and the job
    // file stays sound.
    void killedRunMarksOnlyWhatWentOut()
    {
        const Outcome full = runChild(0);
        QVERIFY(!full.killed);
        QCOMPARE(full.printed.size(), kTags);
        QCOMPARE(full.complete, full.printed);
        QCOMPARE(full.integrity, QStringLiteral("ok"));

        int cutShort = 0;
        for (const double part : {0.02, 0.3, 0.6, 0.9, 0.99}) {
            const Outcome o = runChild(std::max<qint64>(1, static_cast<qint64>(full.portSize * part)));
            const QString at = QStringLiteral("killed at %1 of the output (%2 bytes)").arg(part).arg(o.portSize);
            QVERIFY2(o.integrity == QLatin1String("ok"), qPrintable(at + QStringLiteral(": ") + o.integrity));
            const QSet<QString> lost = o.printed - o.complete;
            QVERIFY2(lost.isEmpty(), qPrintable(at + QStringLiteral(": %1 tags marked printed that did not go out")
                                                         .arg(lost.size())));
            QCOMPARE(o.mailed, int(o.printed.size()));
            QCOMPARE(o.tagged, kTags - int(o.printed.size()));
            cutShort += o.printed.size() < kTags;
        }
        QVERIFY(cutShort > 0); // some kill came before the end
    }
};

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "-print-child") == 0)
        return printChild();
    TestDirectKill test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_directkill.moc"
