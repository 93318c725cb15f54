// Tag runs on direct printers: the one-pass path and the batch direct run
// on a pseudo-terminal as "COM1" and a file as "LPT1", their set-up
// failures, and a printer that goes away in the middle of a run.
#include "common/CancellingDialogs.h"
#include "common/DirectRig.h"
#include "common/PrintRig.h"
#include "common/PseudoTerminal.h"
#include "common/TableRows.h"

#include "core/support/BasicProcessType.h"
#include "core/support/Dialogs.h"
#include "core/support/Messages.h"
#include "core/support/ProcessWindow.h"
#include "platform/Text.h"
#include "printing/PrintDispatch.h"
#include "printing/PrintTagLabels.h"
#include "printing/direct/DirectTagPrint.h"

#include <QFile>
#include <QtTest>

using namespace direct_rig;

namespace {

// Darkness, destination, content line and 10-character code.
QStringList shortProbe()
{
    // The 4 limits the probe to the first four elements. streamOf() passes the same number to
    // probeStream(), and the two must agree.
    return probeCommandFile(4);
}

// A job with tags, a pseudo-terminal and a printer record in one rig. ctx refers into rig, so rig
// has to be declared before it.
struct DirectPrintRig {
    PrintRig rig;
    PseudoTerminal pty;
    AppContext &ctx = rig.fx.ctx;
    tagprinters tpr;

    explicit DirectPrintRig(const std::vector<JobFixture::Tag> &tags, const QString &port = QStringLiteral("COM1"),
                            const QString &prefix = QStringLiteral("DMO2"))
        : rig(true, tags)
    {
        // Both ports are mapped whichever one the printer uses, so a test can also check that the
        // other port stayed silent.
        mapPort(ctx, rig.fx.dir.path() + QStringLiteral("/maker"), QStringLiteral("COM1"), pty.slavePath());
        mapPort(ctx, rig.fx.dir.path() + QStringLiteral("/maker"), QStringLiteral("LPT1"), lptFile());
        // Command files are written for the prefix DMO2 only. A test that passes another prefix
        // has to write its own file or count on its absence.
        writeCommandFile(ctx, QStringLiteral("DMO2tray.txt"), shortProbe());
        writeCommandFile(ctx, QStringLiteral("DMO2sack.txt"), shortProbe());
        tpr = addPrinter(rig.files->TPR(), QStringLiteral("Thermal"), prefix, port);
        // Trays and sacks use the same printer. The settings hold its number in one byte, so it
        // must not exceed 255.
        ctx.tco.TRAY_PRINTER_TYPE = static_cast<uint8_t>(tpr.PRINTERNUMBER);
        ctx.tco.SACK_PRINTER_TYPE = static_cast<uint8_t>(tpr.PRINTERNUMBER);
        for (auto &[row, m] : allRowsWithIds(rig.job->MCL())) {
            // Puts the container's id in the destination, as in "CHICAGO IL 000002", so that tags
            // sent twice, left out or out of order give a different stream.
            m.DESTINATIONPRINT = QStringLiteral("CHICAGO IL ") + m.CONTAINERID;
            rig.job->MCL().updateRow(row, m);
        }
    }
    QString lptFile() const { return rig.fx.dataFolder() + QStringLiteral("lpt1.prn"); }
    // Changes the stored tag, so call it before printing. An id that is not in the job changes
    // nothing and gives no sign of it.
    void setTag(const QString &id, uint8_t zebra, int32_t copies)
    {
        for (auto &[row, m] : allRowsWithIds(rig.job->MCL()))
            if (m.CONTAINERID == id) {
                m.ZEBRA = zebra;
                m.COPIES = copies;
                rig.job->MCL().updateRow(row, m);
            }
    }
    // What the short probe sends for a tag as stored after its print.
    QByteArray streamOf(const QString &id, bool zebraLines, const QByteArray &lineEnd = "\r")
    {
        // Read from the job at the time of the call, so it has to be called after the run to see
        // the values as the print left them.
        const mcont_label m = rig.tag(id);
        return probeStream({"7", text::clip(m.DESTINATIONPRINT).toLatin1(), text::clip(m.CONTENTPRINT).toLatin1(),
                            text::clip(m.LABELBARCODECHAR10).toLatin1()},
                           zebraLines, std::max<int32_t>(1, m.COPIES), lineEnd, 4);
    }
    // Counts the stored tags with the given mark. In these tests 1 is a tag still to be printed
    // and 2 a printed one.
    int marked(uint8_t mark)
    {
        int n = 0;
        for (const auto &[id, m] : rig.tags())
            n += m.TAG == mark;
        return n;
    }
};

// Gives an empty string when nothing was shown. Comparing the result with a single text therefore
// also proves that there was just one message.
QString shownTexts(const ScriptedMessages &m)
{
    QStringList out;
    for (const auto &s : m.shown())
        out << s.text;
    return out.join(QStringLiteral(" / "));
}

} // namespace

// There are two ways to the port. PrintContainerTags() prints straight from the job, either a
// group picked in the popup (1) or the single tag in env.mcl (0). The batch way calls
// SetupDirectPrinter(), which returns true on failure, and then DirectTagPrint() with a queue.
// Each test compares the bytes at the port and the messages shown, and the one-pass tests also the
// marks and counters in the job.
class TestDirectRun : public QObject {
    Q_OBJECT
private slots:
    // Three trays on "COM1": each tag's file, copies replayed, the "Z" line
    // on the zebra-striped tray; all marked and counted.
    void onePassTraysOnSerial()
    {
        DirectPrintRig d(trays(3));
        // A zebra tray with two copies: its whole stream, "Z" line included, is expected twice
        // between the single streams of its neighbours.
        d.setTag(QStringLiteral("000002"), 1, 2);
        const int32_t taggedBefore = d.rig.segment(QStringLiteral("0001")).PCS_TAGGED;
        // Answers are scripted ahead, so this has to come before the print call that opens the
        // popup.
        d.rig.menus.answerPopup(1); // Trays
        PrintContainerTags(d.rig.env, 1);
        QVERIFY2(d.rig.fx.messages.shown().empty(), qPrintable(shownTexts(d.rig.fx.messages)));
        const QByteArray expected = d.streamOf(QStringLiteral("000001"), false)
                                    + d.streamOf(QStringLiteral("000002"), true)
                                    + d.streamOf(QStringLiteral("000003"), false);
        QCOMPARE(d.pty.received(), expected);
        // The expected stream is built from stored data, so this makes sure that it really holds
        // the tag's own destination and that two wrong streams are not compared with each other.
        QVERIFY(expected.contains("2=CHICAGO IL 000002\r3="));
        QCOMPARE(d.marked(2), 3);
        // Each printed tag lowers this count by one, and it does not go below zero.
        QCOMPARE(d.rig.segment(QStringLiteral("0001")).PCS_TAGGED, std::max(0, taggedBefore - 3));
        // 1 reports a finished run; the run that breaks off further down reports 2.
        QCOMPARE(d.rig.env.response, 1);
        // A direct run writes to the port only, so no PDF may appear.
        QVERIFY(!QFile::exists(d.rig.pdf));
    }

    // "LPT1" as a file: CR LF per line, appended to what it held.
    void onePassSacksOnParallelFile()
    {
        DirectPrintRig d({{"0001", "S", "000001", 1, 1}, {"0001", "S", "000002", 1, 1}},
                         QStringLiteral("LPT1"));
        {
            // The block closes the file before printing starts, so this text is on disk when the
            // run appends to it.
            QFile f(d.lptFile());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("EARLIER\r\n");
        }
        d.setTag(QStringLiteral("000001"), 1, 1); // zebra sack: no "Z" line
        d.rig.menus.answerPopup(2); // Sacks
        PrintContainerTags(d.rig.env, 1);
        QVERIFY2(d.rig.fx.messages.shown().empty(), qPrintable(shownTexts(d.rig.fx.messages)));
        QFile f(d.lptFile());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), "EARLIER\r\n" + d.streamOf(QStringLiteral("000001"), false, "\r\n")
                                  + d.streamOf(QStringLiteral("000002"), false, "\r\n"));
        QCOMPARE(d.marked(2), 2);
        // The serial port is mapped as well, and nothing may go there when the printer is on LPT1.
        QCOMPARE(d.pty.received(), QByteArray());
    }

    // A single tag from the tag form goes to the direct printer and is marked.
    void singleTag()
    {
        DirectPrintRig d(trays(2));
        mcont_label mcl = d.rig.tag(QStringLiteral("000002"));
        // The environment keeps a pointer to this local record, which must therefore live until
        // the print call returns.
        d.rig.env.mcl = &mcl;
        PrintContainerTags(d.rig.env, 0);
        QCOMPARE(d.pty.received(), d.streamOf(QStringLiteral("000002"), false));
        // The mark is set in the caller's record as well as in the stored one, so the form and the
        // job agree.
        QCOMPARE(mcl.TAG, uint8_t(2));
        QCOMPARE(d.rig.tag(QStringLiteral("000002")).TAG, uint8_t(2));
        QCOMPARE(d.rig.tag(QStringLiteral("000001")).TAG, uint8_t(1));
    }

    // The printer goes away after the first tag: the run stops with a
    // message naming the port, its device and the reason; only the tag
    // that went out is marked and counted.
    void printerGoesAwayMidRun()
    {
        DirectPrintRig d(trays(4));
        const int32_t taggedBefore = d.rig.segment(QStringLiteral("0001")).PCS_TAGGED;
        const int32_t mailedBefore = d.rig.segment(QStringLiteral("0001")).PCS_MAILED;
        QByteArray firstTag;
        // Takes over when the progress window would open and drives the run by hand: one step
        // prints the first tag, then the line is cut and the rest is left to runToEnd(). The cast
        // holds because this print call starts a one-pass run.
        d.rig.menus.onProgress = [&](SlicedRun &run, const ProgressLook &) {
            auto &onePass = static_cast<OnePassRun &>(run);
            onePass.step(1);
            // Read before hanging up, as the bytes might not be available once the terminal is
            // gone.
            firstTag = d.pty.received();
            d.pty.hangUp();
            return run.runToEnd();
        };
        d.rig.menus.answerPopup(1);
        PrintContainerTags(d.rig.env, 1);
        QCOMPARE(firstTag, d.streamOf(QStringLiteral("000001"), false));
        // Three tags were still waiting, but the run ends at the first failed line, so there is
        // one message and not one for each tag.
        QCOMPARE(d.rig.fx.messages.shown().size(), size_t(1));
        const auto &m = d.rig.fx.messages.shown().front();
        QCOMPARE(m.title, QStringLiteral("Printer Error..."));
        QCOMPARE(m.text, QStringLiteral("The direct printer stopped: a line could not be written to the port COM1 "
                                        "(%1).|Input/output error")
                             .arg(d.pty.slavePath()));
        QCOMPARE(d.rig.tag(QStringLiteral("000001")).TAG, uint8_t(2));
        for (const char *id : {"000002", "000003", "000004"})
            QCOMPARE(d.rig.tag(QString::fromLatin1(id)).TAG, uint8_t(1));
        // One tag moves from one counter to the other: tagged falls by one and mailed rises by
        // one. The tag that failed touches neither.
        QCOMPARE(d.rig.segment(QStringLiteral("0001")).PCS_TAGGED, taggedBefore - 1);
        QCOMPARE(d.rig.segment(QStringLiteral("0001")).PCS_MAILED, mailedBefore + 1);
        QCOMPARE(d.rig.env.response, 2);
    }

    // A device that takes no bytes: the first tag is not marked.
    void parallelDeviceRefusesWrites()
    {
        DirectPrintRig d(trays(2), QStringLiteral("LPT1"));
        // Replaces the file that the rig mapped to LPT1. The device opens without an error, so the
        // set-up passes and the failure comes with the first line.
        mapPort(d.ctx, d.ctx.folders.makerFolder, QStringLiteral("LPT1"), QStringLiteral("/dev/full"));
        d.rig.menus.answerPopup(1);
        PrintContainerTags(d.rig.env, 1);
        QCOMPARE(shownTexts(d.rig.fx.messages),
                 QStringLiteral("The direct printer stopped: a line could not be written to the port LPT1 "
                                "(/dev/full).|No space left on device"));
        // Both tags keep mark 1, because a tag is marked only after its lines were written.
        QCOMPARE(d.marked(1), 2);
    }

    void setupFailures_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<bool>("deletePrinter");
        QTest::addColumn<bool>("dropCommandFile");
        QTest::addColumn<QString>("title");
        // %1 stands for the data folder. %2 stands where the system's own reason begins, which the
        // test does not compare.
        QTest::addColumn<QString>("message");
        QTest::newRow("printer record deleted")
            << "COM1" << "DMO2" << true << false << "Process Error"
            << "A valid default tray printer must be selected in Program Setup before you can print tags.";
        QTest::newRow("command file missing") << "COM1" << "DMO2" << false << true << "Error..."
                                              << "Error - Could not open Direct Printer File:%1DMO2tray.txt";
        // What follows "COM" is taken as the port number, so "COMX" is reported as number X and
        // not as an unknown port name.
        QTest::newRow("no port digit") << "COMX" << "DMO2" << false << false << "Error..."
                                       << "Invalid COM port number: X.";
        QTest::newRow("not a port name")
            << "/dev" << "DMO2" << false << false << "Error..."
            << "The port \"/dev\" of the direct printer \"Thermal\" is not one of LPT1, LPT2, LPT3, COM1, COM2, "
               "COM3 and COM4.";
        // The prefix becomes the start of a file name, so "../DMO2" would lead out of the data
        // folder. It is refused before a file is looked for.
        QTest::newRow("prefix with a folder")
            << "COM1" << "../DMO2" << false << false << "Process Error"
            << "The command file prefix \"../DMO2\" of the direct printer \"Thermal\" must name a file in the data "
               "folder: it may not hold \"/\", \"\\\" or \"..\".";
        QTest::newRow("port device missing")
            << "COM2" << "DMO2" << false << false << "Printer Error..."
            << "Error Initializing direct printer.|The port COM2 (/dev/no-such-tty) could not be opened: %2";
        // an unplugged printer's device is not made a file
        QTest::newRow("parallel device missing")
            << "LPT2" << "DMO2" << false << false << "Printer Error..."
            << "Error Initializing direct printer.|The port LPT2 (/dev/no-such-lp) could not be opened: No such file "
               "or directory";
    }
    // Nothing is sent and nothing is marked.
    void setupFailures()
    {
        QFETCH(QString, port);
        QFETCH(QString, prefix);
        QFETCH(bool, deletePrinter);
        QFETCH(bool, dropCommandFile);
        QFETCH(QString, title);
        QFETCH(QString, message);
        DirectPrintRig d(trays(2), port, prefix);
        // COM2 and LPT2 lead to devices that do not exist. Only the two rows that name these ports
        // are affected.
        mapPort(d.ctx, d.ctx.folders.makerFolder, QStringLiteral("COM2"), QStringLiteral("/dev/no-such-tty"));
        mapPort(d.ctx, d.ctx.folders.makerFolder, QStringLiteral("LPT2"), QStringLiteral("/dev/no-such-lp"));
        if (deletePrinter) {
            tagprinters t = d.tpr;
            // remove() takes no argument and works on the record just fetched, so the fetch has to
            // come first. The settings still hold the deleted printer's number, which is the case
            // under test.
            QVERIFY(d.rig.files->TPR().fetch(tagprinters::NUMBERKEY, t) && d.rig.files->TPR().remove());
        }
        if (dropCommandFile)
            QVERIFY(QFile::remove(d.rig.fx.dataFolder() + QStringLiteral("DMO2tray.txt")));
        d.rig.menus.answerPopup(1);
        PrintContainerTags(d.rig.env, 1);
        QCOMPARE(d.rig.fx.messages.shown().size(), size_t(1));
        const auto &m = d.rig.fx.messages.shown().front();
        QCOMPARE(m.title, title);
        // With %2 only the text before it is compared: for COM2 that ends at "could not be opened:
        // ". Otherwise the whole text must match after the data folder has been filled in for %1.
        if (message.contains(QLatin1String("%2")))
            QVERIFY2(m.text.startsWith(message.left(message.indexOf(QLatin1String("%2")))), qPrintable(m.text));
        else
            QCOMPARE(m.text, message.arg(d.rig.fx.dataFolder()));
        QCOMPARE(d.pty.received(), QByteArray());
        QCOMPARE(d.marked(1), 2);
        // These failures come before the run proper, so not even a progress window may have
        // opened.
        QVERIFY(d.rig.menus.progressWindows().empty());
        // Opening a missing parallel device must not create a file under its name.
        QVERIFY(!QFile::exists(QStringLiteral("/dev/no-such-lp")));
    }

    // The batch run plays the queue; an M412 file differs from the
    // one-pass path only in element 1.
    void batchRunOnSerial()
    {
        DirectPrintRig d(trays(1), QStringLiteral("COM1"), QStringLiteral("M412"));
        writeCommandFile(d.ctx, QStringLiteral("M412tray.txt"), probeCommandFile());
        TagPrintOptions options;
        options.CONTAINERTYPE = 1;
        // False means success here. The call fills in the options that DirectTagPrint() reads, so
        // it has to come first.
        QVERIFY(!SetupDirectPrinter(d.ctx, *d.rig.files, options));
        // The name is the printer's prefix followed by "tray.txt", chosen by container type 1.
        QCOMPARE(options.DIRECTPRINTERNAME, QStringLiteral("M412tray.txt"));
        QCOMPARE(options.DIRECTPRINTERINUSE, uint8_t(1));
        QCOMPARE(options.TAGPRINTERSRECORD.PRINTERNUMBER, d.tpr.PRINTERNUMBER);
        TagLabelQueue queue(2);
        queue[0].DESTINATIONPRINT = QStringLiteral("DEST ONE");
        queue[0].LABELBARCODECHAR10 = QStringLiteral("6060100101");
        // Two copies and zebra on the first label only, so its stream is expected twice with "Z"
        // lines and element 2 starting with 25, while the second label is played once with 9.
        queue[0].COPIES = 2;
        queue[0].ZEBRASTRIPINDICATOR = 1;
        queue[1].DESTINATIONPRINT = QStringLiteral("DEST TWO");
        queue[1].COPIES = 1;
        std::vector<size_t> sent;
        // The callback gets the queue index of each label that went out, in queue order.
        const DirectRunResult r = DirectTagPrint(d.ctx, options, queue, [&](size_t i) { sent.push_back(i); });
        // Counts labels and not copies: three streams were played for two labels.
        QCOMPARE(r.sent, 2);
        QVERIFY(!r.failed && !r.cancelled);
        QCOMPARE(sent, (std::vector<size_t>{0, 1}));
        const QByteArray expected =
            probeStream({"7^D35", "25,670,396,,,20,0,,396,,,", "DEST ONE", "", "6060100101", "6060100101", "", "", "",
                         "", ""},
                        true, 2, "\r")
            + probeStream({"7^D35", "9,670,396,,,20,0,,396,,,", "DEST TWO", "", "", "", "", "", "", "", ""}, false,
                          1, "\r");
        QCOMPARE(d.pty.received(), expected);

        // the same tag through the one-pass path
        d.pty.clear();
        d.rig.menus.answerPopup(1);
        PrintContainerTags(d.rig.env, 1);
        // Element 1 is now "7^35" instead of "7^D35". Element 2 starts with 9 because the job's
        // tag is not zebra.
        QVERIFY(d.pty.received().startsWith("START\r1=7^35\r2=9,670,396,,,20,0,,396,,,\r"));
    }

    // An empty queue opens neither the command file nor the port.
    void batchEmptyQueue()
    {
        // No command file exists for this prefix, so any attempt to open one would fail and show a
        // message.
        DirectPrintRig d(trays(1), QStringLiteral("COM1"), QStringLiteral("NOFILE"));
        TagPrintOptions options;
        options.CONTAINERTYPE = 1;
        // The set-up succeeds without the command file, which shows that it only settles the names
        // and leaves opening to the run.
        QVERIFY(!SetupDirectPrinter(d.ctx, *d.rig.files, options));
        const DirectRunResult r = DirectTagPrint(d.ctx, options, {});
        QCOMPARE(r.sent, 0);
        QVERIFY(!r.failed);
        QVERIFY(d.rig.fx.messages.shown().empty());
    }

    // The batch run stops at a line that cannot be written and tells
    // which labels went out.
    void batchPrinterGoesAway()
    {
        DirectPrintRig d(trays(1));
        TagPrintOptions options;
        options.CONTAINERTYPE = 1;
        QVERIFY(!SetupDirectPrinter(d.ctx, *d.rig.files, options));
        TagLabelQueue queue(3);
        for (auto &row : queue)
            row.COPIES = 1;
        std::vector<size_t> sent;
        const DirectRunResult r = DirectTagPrint(d.ctx, options, queue, [&](size_t i) {
            sent.push_back(i);
            // The line is cut once the first label has been reported, so the second is the first
            // to fail and the third is never tried.
            if (i == 0)
                d.pty.hangUp();
        });
        QCOMPARE(r.sent, 1);
        QVERIFY(r.failed);
        // The callback is not called for the label that failed, so a caller can mark labels by it.
        QCOMPARE(sent, std::vector<size_t>{0});
        QVERIFY(d.rig.fx.messages.anyContains(QStringLiteral("Input/output error")));
    }

    // Cancel in the progress window, answered Yes before the third label:
    // the first two went out, the rest do not.
    void batchCancelled()
    {
        DirectPrintRig d(trays(1));
        CancellingDialogs dialogs;
        // The first tick belongs to the start and one more comes before each label, so the fourth
        // falls before the third label and two have gone out by then.
        dialogs.cancelAt = 4; // the first tick comes with the start
        d.ctx.dialogs = &dialogs;
        // Answers the question that follows the cancel. It has to be scripted before the run
        // starts.
        d.rig.fx.messages.answer(Msg::Yes);
        TagPrintOptions options;
        options.CONTAINERTYPE = 1;
        QVERIFY(!SetupDirectPrinter(d.ctx, *d.rig.files, options));
        TagLabelQueue queue(4);
        for (size_t i = 0; i < queue.size(); ++i) {
            // The destinations run from "DEST 0" to "DEST 3", so "DEST 1" is the last one expected
            // and "DEST 2" must be absent.
            queue[i].DESTINATIONPRINT = QStringLiteral("DEST %1").arg(i);
            queue[i].COPIES = 1;
        }
        const DirectRunResult r = DirectTagPrint(d.ctx, options, queue);
        QCOMPARE(r.sent, 2);
        QVERIFY(r.cancelled);
        QCOMPARE(dialogs.texts, (QStringList{"Direct Tag Printing", "Processing Records"}));
        QCOMPARE(shownTexts(d.rig.fx.messages), QStringLiteral("Do you want to interrupt the process?"));
        const QByteArray got = d.pty.received();
        QVERIFY(got.contains("2=DEST 1\r"));
        QVERIFY(!got.contains("2=DEST 2\r"));
        // With one copy each, one START per label shows that no third label was begun.
        QCOMPARE(got.count("START\r"), 2);
    }

    // A sack run on a missing printer names the sack printer.
    void batchMissingSackPrinter()
    {
        DirectPrintRig d(trays(1));
        // Only the sack setting is spoiled and the tray printer stays valid, so the failure proves
        // that container type 2 looks at the sack setting.
        d.ctx.tco.SACK_PRINTER_TYPE = 99;
        TagPrintOptions options;
        options.CONTAINERTYPE = 2;
        QVERIFY(SetupDirectPrinter(d.ctx, *d.rig.files, options));
        // A failed set-up must leave the direct printer switched off in the options.
        QCOMPARE(options.DIRECTPRINTERINUSE, uint8_t(0));
        QCOMPARE(shownTexts(d.rig.fx.messages),
                 QStringLiteral("A valid default sack printer must be selected in Program Setup before you can print "
                                "tags."));
    }
};

QTEST_MAIN(TestDirectRun)
#include "test_directrun.moc"
