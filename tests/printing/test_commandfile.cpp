// Command files played on a pseudo-terminal as "COM1": the bytes the
// printer receives for each model's tray, sack and ACT elements.
#include "common/DirectRig.h"
#include "common/PseudoTerminal.h"

#include "core/AppContext.h"
#include "core/support/Messages.h"
#include "printing/direct/CommandFile.h"
#include "printing/direct/DirectTagPrint.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace direct_rig;

namespace {

// Every field gets a different value, so an element sent in the wrong place shows up in the
// comparison. The values are tied to the constants below, which hold what the printer should
// receive, so change both together.
TagValues sampleTag(bool zebra)
{
    TagValues v;
    // The three trailing blanks are deliberate: kDest has none, so each row also checks that
    // padding is dropped before the value is sent.
    v.destination = QStringLiteral("CHICAGO IL 606   ");
    v.content = QStringLiteral("STD FLTS 5D");
    v.barcode10 = QStringLiteral("6060112301");
    v.extraneous = QStringLiteral("EXTRA");
    v.act = QStringLiteral("A12");
    v.origin = QStringLiteral("ORIGIN IL 60601");
    v.destZip = QStringLiteral("60601");
    v.zipTag = QStringLiteral("Z1");
    v.zebra = zebra;
    return v;
}

// Joins a temporary data folder, scripted messages and a pseudo-terminal into one context. The
// context keeps a pointer to the messages, so they are declared first and outlive it.
struct Rig {
    QTemporaryDir dir;
    ScriptedMessages messages;
    AppContext ctx;
    PseudoTerminal pty;
    Rig()
    {
        ctx.messages = &messages;
        // QTemporaryDir::path() ends without a slash, so one is added for use as a folder prefix.
        ctx.glo.DATAPATH = dir.path() + QLatin1Char('/');
        // The program opens the slave end as if it were the serial device, and the test reads what
        // arrives at the other end.
        mapPort(ctx, dir.path() + QStringLiteral("/maker"), QStringLiteral("COM1"), pty.slavePath());
    }
    // Builds a printer record whose prefix is the model part of the command file's name, such as
    // "M412" for "M412tray.txt".
    tagprinters printer(const QString &prefix)
    {
        tagprinters t;
        t.PRINTERNAME = QStringLiteral("Thermal");
        t.FILEPREFIX = prefix;
        t.PORT = QStringLiteral("COM1");
        t.BAUD = 9600;
        t.DATABITS = 8;
        // 1 is XON/XOFF. A setting of 2 (DSR/DTR) could not be opened here, because a
        // pseudo-terminal has no DTR line.
        t.HANDSHAKE = 1;
        // This is the "7" at the head of element 1 in the expected lists, as in "7", "7^35" and
        // "7^D35".
        t.DARKNESS = 7;
        return t;
    }
};

using Elements = QList<QByteArray>;
const QByteArray kDest = "CHICAGO IL 606";
const QByteArray kContent = "STD FLTS 5D";
const QByteArray kCode = "6060112301";
const QByteArray kExtra = "EXTRA";
const QByteArray kAct = "A12";
const QByteArray kOrigin = "ORIGIN IL 60601";
const QByteArray kZip = "60601";
const QByteArray kZipTag = "Z1";

// Wraps a value as the M9413 files expect it. It escapes nothing, so it suits only values without
// a quote of their own.
QByteArray q(const QByteArray &v)
{
    return '"' + v + '"';
}

} // namespace

// Most tests write a probe command file, open a DirectPrinter on it, send one label and compare
// the bytes received with a stream built from the expected element list. Element n of the command
// file is entry n-1 of that list. Two tests skip the port and call the value loading or the
// playing of lines directly.
class TestCommandFile : public QObject {
    Q_OBJECT
private slots:
    void tagElements_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("twoInch");
        QTest::addColumn<bool>("onePass");
        QTest::addColumn<bool>("zebra");
        QTest::addColumn<Elements>("elements");
        const Elements dmoTray{"7", kDest, kContent, kCode, kExtra, kAct, kOrigin, kZip, kZipTag};
        // A sack has no ACT element, so the origin moves up from seventh to sixth place and the
        // list holds eight entries instead of nine.
        const Elements dmoSack{"7", kDest, kContent, kCode, kExtra, kOrigin, kZip, kZipTag};
        QTest::newRow("DMO2 tray") << "DMO2tray.txt" << 1 << false << true << false << dmoTray;
        // The element list is the same as for a plain tray. Zebra shows only in the extra "Z"
        // lines that the expected stream adds.
        QTest::newRow("DMO2 tray, zebra") << "DMO2tray.txt" << 1 << false << false << true << dmoTray;
        QTest::newRow("DMO2 sack") << "DMO2sack.txt" << 2 << false << true << false << dmoSack;
        // A 2-inch sack takes the tray list, ACT included, although its kind is still 2.
        QTest::newRow("DMO2 2-inch sack") << "DMO2sack.txt" << 2 << true << true << false << dmoTray;
        // The one-pass path gives "7^35" where the batch path gives "7^D35". Element 2 exists only
        // in the tray layout and starts with 25 for zebra or 9 for plain, and the code is sent
        // twice, which makes eleven elements.
        QTest::newRow("M412 tray, one pass, zebra")
            << "M412tray.txt" << 1 << false << true << true
            << Elements{"7^35", "25,670,396,,,20,0,,396,,,", kDest, kContent, kCode, kCode, kExtra, kAct, kOrigin,
                        kZip, kZipTag};
        QTest::newRow("M412 tray, batch")
            << "M412tray.txt" << 1 << false << false << false
            << Elements{"7^D35", "9,670,396,,,20,0,,396,,,", kDest, kContent, kCode, kCode, kExtra, kAct, kOrigin,
                        kZip, kZipTag};
        QTest::newRow("M412 sack, one pass")
            << "M412sack.txt" << 2 << false << true << false
            << Elements{"7^35", kDest, kContent, kCode, kExtra, kOrigin, kZip, kZipTag};
        QTest::newRow("M412 sack, batch") << "M412sack.txt" << 2 << false << false << true
                                          << Elements{"7^D35", kDest, kContent, kCode, kExtra, kOrigin, kZip, kZipTag};
        // Here element 1 is "7^D35" on the one-pass path too, so the difference between the paths
        // seen for M412 does not carry over to M410.
        QTest::newRow("M410 tray, zebra")
            << "M410tray.txt" << 1 << false << true << true
            << Elements{"7^D35", "25,510,294,,,20,1,,223,,,", kDest, kContent, kCode, kCode, kExtra, kAct, kOrigin,
                        kZip, kZipTag};
        // a sack run is never a tray run: the plain element 2, no "Z" line
        QTest::newRow("M410 2-inch sack, zebra")
            << "M410sack.txt" << 2 << true << false << true
            << Elements{"7^D35", "9,510,294,,,20,1,,223,,,", kDest, kContent, kCode, kCode, kExtra, kAct, kOrigin,
                        kZip, kZipTag};
        QTest::newRow("M410 sack") << "M410sack.txt" << 2 << false << false << false
                                   << Elements{"7^D35", kDest, kContent, kCode, kExtra, kOrigin, kZip, kZipTag};
        QTest::newRow("M9413 tray")
            << "M9413tray.txt" << 1 << false << true << false
            << Elements{"7", q(kDest), q(kContent), q(kCode), q(kExtra), q(kAct), q(kOrigin), q(kZip), q(kZipTag)};
        QTest::newRow("M9413 2-inch sack")
            << "M9413sack.txt" << 2 << true << false << false
            << Elements{"7", q(kDest), q(kContent), q(kCode), q(kExtra), q(kAct), q(kOrigin), q(kZip), q(kZipTag)};
        // The zebra flag is set on a sack to show that it alone brings no "Z" line.
        QTest::newRow("M9413 sack")
            << "M9413sack.txt" << 2 << false << false << true
            << Elements{"7", q(kDest), q(kContent), q(kCode), q(kExtra), q(kOrigin), q(kZip), q(kZipTag)};
    }
    // Copies replay the file, "Z" lines go out on zebra-striped trays only,
    // surplus "D" lines and comments are skipped, CR after each line.
    void tagElements()
    {
        QFETCH(QString, file);
        QFETCH(int, kind);
        QFETCH(bool, twoInch);
        QFETCH(bool, onePass);
        QFETCH(bool, zebra);
        QFETCH(Elements, elements);
        Rig rig;
        QVERIFY(rig.pty.isValid());
        writeCommandFile(rig.ctx, file, probeCommandFile());
        TagRun run;
        run.kind = kind;
        run.twoInchSack = twoInch;
        run.path = onePass ? PrintPath::OnePass : PrintPath::Batch;
        DirectPrinter printer(rig.ctx);
        // Both "tray.txt" and "sack.txt" have 8 characters, so cutting them off leaves the prefix:
        // "M9413tray.txt" has 13, which gives "M9413".
        QVERIFY(printer.open(rig.printer(file.left(file.size() - 8)), file, run));
        QVERIFY(printer.sendTag(sampleTag(zebra), 2));
        printer.close();
        // The 2 must match the number of copies sent above. The "Z" lines need both zebra and kind
        // 1, so the zebra 2-inch sack, with kind 2, expects none.
        QCOMPARE(rig.pty.received(), probeStream(elements, zebra && kind == 1, 2, "\r"));
        QVERIFY(rig.messages.shown().empty());
    }

    void actElements_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<Elements>("elements");
        // The second ACT value is sent twice, as elements 3 and 5, with the third value between
        // them.
        QTest::newRow("DMO2") << "DMO2act.txt" << Elements{"7", "A12", "L0012345", "F", "L0012345"};
        QTest::newRow("M412") << "M412act.txt" << Elements{"7^D35", "A12", "L0012345", "F", "L0012345"};
        QTest::newRow("M9413") << "M9413act.txt"
                               << Elements{"7", "\"A12\"", "\"L0012345\"", "\"F\"", "\"L0012345\""};
    }
    // ACT labels play "C" and "D" lines only, through the port already open.
    void actElements()
    {
        QFETCH(QString, file);
        QFETCH(Elements, elements);
        Rig rig;
        writeCommandFile(rig.ctx, file, probeCommandFile());
        DirectPrinter printer(rig.ctx);
        // "act.txt" is one character shorter than the tray and sack endings, hence 7 here and not
        // 8.
        QVERIFY(printer.open(rig.printer(file.left(file.size() - 7)), file, TagRun{}));
        QVERIFY(printer.sendAct(ActValues{QStringLiteral("A12"), QStringLiteral("L0012345"), QStringLiteral("F")}, 1));
        QCOMPARE(rig.pty.received(), probeStream(elements, false, 1, "\r"));
    }

    // Values cannot change the command stream.
    void valuesAreMadeSafe_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("destination");
        QTest::addColumn<QString>("extraneous");
        QTest::addColumn<QByteArray>("destElement");
        QTest::addColumn<QByteArray>("extraElement");
        const QString long45 = QStringLiteral("123456789012345678901234567890123456789012345");
        // The limit of 40 includes the quotes: 38 of the 45 characters are kept and the two quotes
        // bring the element to 40. Cutting after quoting would lose the closing quote.
        QTest::newRow("quoted value cut inside its quotes")
            << "M9413tray.txt" << "DEST" << long45 << QByteArray("\"DEST\"")
            << QByteArray("\"12345678901234567890123456789012345678\"");
        QTest::newRow("plain value cut to 40") << "DMO2tray.txt" << "DEST" << long45 << QByteArray("DEST")
                                               << long45.left(40).toLatin1();
        // The literal is split after \x1b because D is a hex digit and would otherwise be read as
        // part of the escape.
        QTest::newRow("line breaks and controls dropped")
            << "DMO2tray.txt" << "AB\r\nC\x1b" "D\tE" << "X\fY" << QByteArray("ABCDE") << QByteArray("XY");
        // Inner double quotes become single ones, so they cannot end the quoted element early. The
        // caret is kept, since only the line breaks before it are dropped.
        QTest::newRow("quote in a quoted value")
            << "M9413tray.txt" << "SAY \"HI\"" << "\r\n^XZ" << QByteArray("\"SAY 'HI'\"") << QByteArray("\"^XZ\"");
    }
    void valuesAreMadeSafe()
    {
        QFETCH(QString, file);
        QFETCH(QString, destination);
        QFETCH(QString, extraneous);
        QFETCH(QByteArray, destElement);
        QFETCH(QByteArray, extraElement);
        TagValues v = sampleTag(false);
        v.destination = destination;
        v.extraneous = extraneous;
        TagRun run;
        const auto e = LoadPrinterData(file, v, run);
        // Checked first because the lines below read through the optional.
        QVERIFY(e.has_value());
        // Index 1 is the destination and index 4 the extraneous text in the DMO2 and M9413 lists.
        // An M412 tray row would need 2 and 6, because of its additional second element and
        // repeated code.
        QCOMPARE(e->at(1), destElement);
        QCOMPARE(e->at(4), extraElement);
    }

    // Three copies, each starting again with element 1; an empty file sends nothing.
    void copiesAndEmptyFile()
    {
        CommandFile file;
        file.setLines({CommandLine{QLatin1Char('D'), "A="}, CommandLine{QLatin1Char('D'), "B="}});
        QList<QByteArray> sent;
        // Each "D" line takes the next element, so "A=" gets "1" and "B=" gets "2". The count
        // starts again with each copy, otherwise the second copy would run out of elements.
        QVERIFY(PlayCommandFile(file, {"1", "2"}, 3, false, false, [&](const QByteArray &l) {
            sent << l;
            return true;
        }));
        QCOMPARE(sent, (QList<QByteArray>{"A=1", "B=2", "A=1", "B=2", "A=1", "B=2"}));
        sent.clear();
        // With no lines to play the call still succeeds, and the callback is not reached for
        // either copy.
        QVERIFY(PlayCommandFile(CommandFile{}, {"1"}, 2, false, false, [&](const QByteArray &l) {
            sent << l;
            return true;
        }));
        QVERIFY(sent.isEmpty());
    }

    // A name of no model (blank prefix, wrong case) stops before anything is sent.
    void unknownModel_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("blank prefix") << "tray.txt";
        QTest::newRow("case matters") << "m412tray.txt";
        QTest::newRow("other model") << "X100tray.txt";
    }
    void unknownModel()
    {
        QFETCH(QString, file);
        Rig rig;
        writeCommandFile(rig.ctx, file, probeCommandFile());
        DirectPrinter printer(rig.ctx);
        // Opening succeeds even for an unknown model, because the name is judged only when a tag
        // is sent.
        QVERIFY(printer.open(rig.printer(file.left(file.size() - 8)), file, TagRun{}));
        QVERIFY(!printer.sendTag(sampleTag(false), 1));
        QVERIFY(printer.stopped());
        QCOMPARE(rig.messages.shown().size(), size_t(1));
        QCOMPARE(rig.messages.shown().front().text,
                 QStringLiteral("A valid default Direct printer must be selected in Program Setup before you can "
                                "print tags."));
        // The printer stays stopped, so a later tag is refused as well and the port remains
        // silent.
        QVERIFY(!printer.sendTag(sampleTag(false), 1));
        QCOMPARE(rig.pty.received(), QByteArray());
    }
};

QTEST_GUILESS_MAIN(TestCommandFile)
#include "test_commandfile.moc"
