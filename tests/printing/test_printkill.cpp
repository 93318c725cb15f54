// A print run killed part way: no tag is marked printed whose page is not in
// a complete, readable PDF. The run is this program started again with
// "-print-child"; it prints a few hundred trays while the test watches the
// PDF grow and kills it.
#include "common/KilledPrint.h"
#include "common/PrintRig.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

namespace {

constexpr int kTags = 300;

// The child: a job of kTags trays printed to its PDF.
int printChild()
{
    PrintRig rig(true, trays(kTags));
    return killed_print::printTrays(rig, rig.pdf);
}

// A PDF that was finished: its trailer is there and pdfinfo reads it.
bool completePdf(const QString &pdf)
{
    QFile f(pdf);
    if (!f.open(QIODevice::ReadOnly) || f.size() < 16)
        return false;
    f.seek(f.size() - 16);
    if (!f.read(16).contains("%%EOF"))
        return false;
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    return info.waitForFinished(20000) && info.exitStatus() == QProcess::NormalExit && info.exitCode() == 0;
}

QString pdfText(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    if (!p.waitForFinished(20000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

struct Outcome {
    bool killed = false;
    bool complete = false;
    QStringList printed;      // tags marked printed
    QStringList inPdf;        // tags whose destination line is in the PDF
    int mailed = 0, tagged = 0;
    QString integrity;
    qint64 pdfSize = 0;
};

// Runs the child and kills it once its PDF has grown to killAt bytes (never
// when killAt is 0).
Outcome runChild(qint64 killAt)
{
    const killed_print::Run run(killAt);
    Outcome out;
    out.killed = run.killed;
    const QString &pdf = run.output;
    out.pdfSize = QFileInfo(pdf).size();
    out.complete = completePdf(pdf);
    // the destination line of each tag: "DEST 17 IL"
    QSet<int> shown;
    if (out.complete) {
        static const QRegularExpression dest(QStringLiteral("\\bDEST (\\d+) IL\\b"));
        for (const QRegularExpressionMatch &m : dest.globalMatch(pdfText(pdf)))
            shown.insert(m.captured(1).toInt());
    }
    out.integrity = run.integrity;
    out.printed = run.printed;
    for (const mcont_label &mcl : run.tags)
        if (shown.contains(mcl.CONTAINERID.toInt()))
            out.inPdf << mcl.CONTAINERID;
    out.mailed = run.mailed;
    out.tagged = run.tagged;
    return out;
}

} // namespace

class TestPrintKill : public QObject {
    Q_OBJECT
private slots:
    // Killed at several points of the run, and once not at all: the tags
    // marked printed (and the segment's counters) are all of those in a
    // complete PDF or none, never one whose page is lost; the job file
    // stays sound.
    void killedRunMarksOnlyWhatIsInThePdf()
    {
        const Outcome full = runChild(0);
        QVERIFY(!full.killed);
        QVERIFY(full.complete);
        QCOMPARE(full.printed.size(), kTags);
        QCOMPARE(full.inPdf, full.printed);
        QCOMPARE(full.integrity, QStringLiteral("ok"));

        int cutShort = 0;
        for (const double part : {0.02, 0.3, 0.6, 0.9, 0.99}) {
            const Outcome o = runChild(std::max<qint64>(1, static_cast<qint64>(full.pdfSize * part)));
            const QString at = QStringLiteral("killed at %1 of the PDF (%2 bytes)").arg(part).arg(o.pdfSize);
            QVERIFY2(o.integrity == QLatin1String("ok"), qPrintable(at + QStringLiteral(": ") + o.integrity));
            if (!o.complete) {
                ++cutShort;
                QVERIFY2(o.printed.isEmpty(),
                         qPrintable(at + QStringLiteral(": %1 tags marked printed, the PDF is incomplete").arg(o.printed.size())));
            } else {
                QVERIFY2(o.printed.isEmpty() || o.printed == o.inPdf, qPrintable(at));
            }
            QCOMPARE(o.mailed, int(o.printed.size()));
            QCOMPARE(o.tagged, kTags - int(o.printed.size()));
        }
        QVERIFY(cutShort > 0); // some kill came before the end
    }
};

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "-print-child") == 0)
        return printChild();
    TestPrintKill test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_printkill.moc"
