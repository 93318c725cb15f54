// The direct printer list and form.
#include "core/AppContext.h"
#include "core/dictionary/GlobalFiles.h"
#include "core/support/Messages.h"
#include "gui/printers/DirectPrinterWindows.h"
#include "printing/direct/DirectPrinterRules.h"

#include "common/GlobalFilesRig.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Adds direct printer helpers to the shared rig. add() puts a record straight into the table and
// stored() reads one back by its number, so the tests check what reached the table and not what a
// form still holds.
struct Rig : GlobalFilesRig {
    storage::Table<tagprinters> &table() { return files->TPR(); }
    // Fields a caller does not name keep the values of NewDirectPrinter(), such as the baud of
    // 9600 that formRefuses() looks for later. The record is returned after the insert because
    // callers use its PRINTERNUMBER as the key for stored().
    tagprinters add(const QString &name, const QString &port, uint16_t parity = 0)
    {
        tagprinters t = NewDirectPrinter();
        t.PRINTERNAME = name;
        t.PORT = port;
        t.PARITY = parity;
        t.FILEPREFIX = QStringLiteral("M412");
        table().insert(t);
        return t;
    }
    tagprinters stored(uint32_t number)
    {
        tagprinters t;
        // The number has to be set before the fetch, since the lookup by NUMBERKEY takes its key
        // from the record passed in. The result of the fetch is not looked at:
        // insertChangeDelete() expects an empty PRINTERNAME for a number that is gone.
        t.PRINTERNUMBER = number;
        table().fetch(tagprinters::NUMBERKEY, t);
        return t;
    }
};

// Picks a port as a user would. Changing the index from code does not make a QComboBox emit
// activated(), so the signal is emitted by hand for whatever the form has connected to it.
void choosePort(UpdateDirectPrinter &form, const QString &port)
{
    const int i = form.portList()->findText(port);
    // A failed QVERIFY returns from this helper only. The test is marked as failed, but its
    // remaining lines still run.
    QVERIFY(i >= 0);
    form.portList()->setCurrentIndex(i);
    emit form.portList()->activated(i);
}

} // namespace

// The expected printer numbers, 1 for the first record and 2 for the second, hold only if the
// table is empty at the start, so each test builds its own Rig.
class TestDirectPrinters : public QObject {
    Q_OBJECT
private slots:
    // A new printer is on "LPT1", so no serial parameters; "COM2" shows them
    // with the defaults.
    void newPrinterAndSerialPort()
    {
        Rig rig;
        UpdateDirectPrinter form(rig.ctx, rig.table(), DirectPrinterRequest::Insert, NewDirectPrinter());
        QCOMPARE(form.windowTitle(), QStringLiteral("Configure Direct Printers..."));
        QCOMPARE(form.actionLabel()->text(), QStringLiteral("Record will be Added"));
        QCOMPARE(form.portList()->currentText(), QStringLiteral("LPT1"));
        // The form is not shown in these tests, so isVisible() would be false for its children
        // whatever the port. isHidden() tells whether the group itself was hidden.
        QVERIFY(form.serialGroup()->isHidden());
        QCOMPARE(form.darknessSpin()->value(), 10);
        choosePort(form, QStringLiteral("COM2"));
        QVERIFY(!form.serialGroup()->isHidden());
        QCOMPARE(form.baudList()->currentText(), QStringLiteral("9600"));
        QCOMPARE(form.dataBitsList()->currentText(), QStringLiteral("8"));
        QCOMPARE(form.stopBitsList()->currentText(), QStringLiteral("1"));
        QCOMPARE(form.parityList()->currentText(), QStringLiteral("None"));
        // Id and text are checked together, which ties id 0 to the CTS/RTS button.
        QCOMPARE(form.flowGroup()->checkedId(), 0);
        QCOMPARE(form.flowGroup()->checkedButton()->text(), QStringLiteral("CTS/RTS"));
        form.nameEdit()->setText(QStringLiteral("Zebra A"));
        form.prefixEdit()->setText(QStringLiteral("M412"));
        // accept() is called directly in place of a button press. It saves the record and sets the
        // response that the next line reads.
        form.accept();
        QCOMPARE(form.response(), int(DirectPrinterResponse::Completed));
        const tagprinters t = rig.stored(1);
        QCOMPARE(t.PRINTERNAME, QStringLiteral("Zebra A"));
        QCOMPARE(t.PORT, QStringLiteral("COM2"));
        QCOMPARE(t.FILEPREFIX, QStringLiteral("M412"));
        QCOMPARE(t.BAUD, 9600);
        QCOMPARE(t.STOPBITS, uint16_t(1));
        QCOMPARE(t.DARKNESS, int16_t(10));
    }

    void parityShown_data()
    {
        QTest::addColumn<int>("parity");
        QTest::addColumn<QString>("text");
        QTest::newRow("odd") << 1 << "Odd";
        QTest::newRow("even") << 2 << "Even";
        QTest::newRow("none") << 0 << "None";
        // Parity 7 has no entry in the list, so the form has to fall back to "None".
        QTest::newRow("unknown") << 7 << "None";
    }
    void parityShown()
    {
        QFETCH(int, parity);
        QFETCH(QString, text);
        Rig rig;
        const tagprinters t = rig.add(QStringLiteral("P"), QStringLiteral("COM1"), static_cast<uint16_t>(parity));
        // The record is already on "COM1", so the serial group must show as soon as the form is
        // built, with no port chosen by hand.
        UpdateDirectPrinter form(rig.ctx, rig.table(), DirectPrinterRequest::Change, t);
        QCOMPARE(form.actionLabel()->text(), QStringLiteral("Record will be Changed"));
        QVERIFY(!form.serialGroup()->isHidden());
        QCOMPARE(form.parityList()->currentText(), text);
    }

    // From "COM1" to "LPT2": the serial parameters hide but keep their values.
    void serialToParallelKeepsValues()
    {
        Rig rig;
        const tagprinters t = rig.add(QStringLiteral("P"), QStringLiteral("COM1"), 2);
        tagprinters withSettings = rig.stored(t.PRINTERNUMBER);
        // 2400 and 1 differ from the defaults of 9600 and 0. If the form reset the hidden serial
        // fields on saving, the comparisons at the end would fail.
        withSettings.BAUD = 2400;
        withSettings.HANDSHAKE = 1;
        // Request 2 is a change, as the list of requests in insertChangeDelete() shows. Saving
        // here makes the table and the form start from the same values.
        QVERIFY(SaveDirectPrinter(rig.table(), 2, withSettings, &rig.messages));
        UpdateDirectPrinter form(rig.ctx, rig.table(), DirectPrinterRequest::Change, withSettings);
        choosePort(form, QStringLiteral("LPT2"));
        QVERIFY(form.serialGroup()->isHidden());
        form.accept();
        const tagprinters s = rig.stored(t.PRINTERNUMBER);
        QCOMPARE(s.PORT, QStringLiteral("LPT2"));
        QCOMPARE(s.BAUD, 2400);
        QCOMPARE(s.PARITY, uint16_t(2));
        QCOMPARE(s.HANDSHAKE, uint16_t(1));
    }

    void formRefuses_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<int>("baud");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::newRow("prefix with a folder")
            << "LPT1" << "cmds/M412" << 9600 << "Process Error"
            << "The command file prefix \"cmds/M412\" of the direct printer \"P\" must name a file in the data "
               "folder: it may not hold \"/\", \"\\\" or \"..\".";
        // This prefix holds no slash, so it is the ".." alone that is refused.
        QTest::newRow("prefix going up")
            << "LPT1" << "..M412" << 9600 << "Process Error"
            << "The command file prefix \"..M412\" of the direct printer \"P\" must name a file in the data "
               "folder: it may not hold \"/\", \"\\\" or \"..\".";
        QTest::newRow("port not one of the seven")
            << "COM9" << "M412" << 9600 << "Process Error"
            << "The port must be one of LPT1, LPT2, LPT3, COM1, COM2, COM3 and COM4.";
        // The port is a valid serial one here, which leaves the baud as the only bad value. The
        // title differs too: "Value Error" and not "Process Error".
        QTest::newRow("baud outside the list")
            << "COM1" << "M412" << 19200 << "Value Error"
            << "The value of tpr:Baud must be in the list : '300','1200','2400','4800','9600'.";
    }
    // The form stays open and the stored record is unchanged.
    void formRefuses()
    {
        QFETCH(QString, port);
        QFETCH(QString, prefix);
        QFETCH(int, baud);
        QFETCH(QString, title);
        QFETCH(QString, message);
        Rig rig;
        tagprinters t = rig.add(QStringLiteral("P"), QStringLiteral("COM1"));
        tagprinters changed = t;
        // Port and baud go in through the record handed to the form, which lets a row use values
        // the lists may not offer. Only the prefix is typed into the form. The table still holds
        // the record from add().
        changed.PORT = port;
        changed.BAUD = baud;
        UpdateDirectPrinter form(rig.ctx, rig.table(), DirectPrinterRequest::Change, changed);
        form.prefixEdit()->setText(prefix);
        form.accept();
        QCOMPARE(form.response(), int(DirectPrinterResponse::Cancelled));
        // The count comes first because front() on an empty list is undefined. A failed QCOMPARE
        // leaves the test before that can happen.
        QCOMPARE(rig.messages.shown().size(), size_t(1));
        QCOMPARE(rig.messages.shown().front().title, title);
        QCOMPARE(rig.messages.shown().front().text, message);
        const tagprinters s = rig.stored(t.PRINTERNUMBER);
        // Each row spoils one or more of these three fields, so all three are compared with what
        // add() stored.
        QCOMPARE(s.PORT, QStringLiteral("COM1"));
        QCOMPARE(s.FILEPREFIX, QStringLiteral("M412"));
        QCOMPARE(s.BAUD, 9600);
    }

    // In printer-name order, whatever the order of adding; the locator finds by name.
    void listInNameOrder()
    {
        Rig rig;
        rig.add(QStringLiteral("Zebra"), QStringLiteral("COM1"));
        // The lower-case name shows that order ignores case: by character code "alpha" would come
        // after "Zebra", but it is expected in row 0.
        rig.add(QStringLiteral("alpha"), QStringLiteral("LPT2"), 1);
        rig.add(QStringLiteral("Mid"), QStringLiteral("COM3"));
        BrowseDirectPrinters browse(rig.ctx, rig.table(), 0);
        QCOMPARE(browse.windowTitle(), QStringLiteral("Direct Printer List"));
        QTableWidget *list = browse.list();
        QCOMPARE(list->rowCount(), 3);
        QStringList headers;
        for (int c = 0; c < list->columnCount(); ++c)
            headers << list->horizontalHeaderItem(c)->text();
        // The extra parentheses keep the preprocessor from splitting the braced list at its
        // commas.
        QCOMPARE(headers, (QStringList{"Printer Name", "Port", "Baud", "Data Bits", "Stop Bits", "Parity"}));
        QCOMPARE(list->item(0, 0)->text(), QStringLiteral("alpha"));
        QCOMPARE(list->item(1, 0)->text(), QStringLiteral("Mid"));
        QCOMPARE(list->item(2, 0)->text(), QStringLiteral("Zebra"));
        QCOMPARE(list->item(0, 1)->text(), QStringLiteral("LPT2"));
        // The list shows the stored parity number, here 1, where the form would show "Odd".
        QCOMPARE(list->item(0, 5)->text(), QStringLiteral("1"));
        browse.locator()->setText(QStringLiteral("m"));
        // setText() does not emit textEdited(), so the signal is sent by hand. The lower-case "m"
        // must find "Mid", which is in row 1.
        emit browse.locator()->textEdited(QStringLiteral("m"));
        QCOMPARE(list->currentRow(), 1);
        QVERIFY(browse.findChild<QPushButton *>(QStringLiteral("select"))->isHidden());
    }

    // Select gives the chosen record; Close cancels in select mode only.
    void selectAndClose()
    {
        Rig rig;
        rig.add(QStringLiteral("A"), QStringLiteral("COM1"));
        const tagprinters b = rig.add(QStringLiteral("B"), QStringLiteral("LPT1"));
        {
            BrowseDirectPrinters browse(rig.ctx, rig.table(), DirectPrinterRequest::Select);
            QVERIFY(!browse.findChild<QPushButton *>(QStringLiteral("select"))->isHidden());
            // Rows are in name order, so row 1 is "B", whose number is compared below.
            browse.list()->selectRow(1);
            browse.selectRecord();
            QCOMPARE(browse.response(), int(DirectPrinterResponse::Completed));
            QCOMPARE(browse.selected().PRINTERNUMBER, b.PRINTERNUMBER);
        }
        {
            BrowseDirectPrinters browse(rig.ctx, rig.table(), DirectPrinterRequest::Select);
            browse.reject();
            QCOMPARE(browse.response(), int(DirectPrinterResponse::Cancelled));
        }
        {
            BrowseDirectPrinters browse(rig.ctx, rig.table(), 0);
            browse.reject();
            // With request 0 there is nothing to choose, so closing the list counts as completed.
            QCOMPARE(browse.response(), int(DirectPrinterResponse::Completed));
        }
        {
            // In view mode the list opens, but the three buttons that alter records are disabled.
            BrowseDirectPrinters browse(rig.ctx, rig.table(), DirectPrinterRequest::View);
            for (const char *name : {"insert", "change", "delete"})
                QVERIFY(!browse.findChild<QPushButton *>(QString::fromLatin1(name))->isEnabled());
        }
    }

    // Insert, change and delete through the list's form.
    void insertChangeDelete()
    {
        Rig rig;
        BrowseDirectPrinters browse(rig.ctx, rig.table(), 0);
        std::vector<int> requests;
        // Stands in for the modal form, which would otherwise wait for a user. It edits the record
        // in place, saves it and returns 1 for success or 2 for a refusal. The request is noted
        // first, so a refused one is recorded too.
        browse.runForm = [&](int request, tagprinters &rec) {
            requests.push_back(request);
            if (request == DirectPrinterRequest::Insert) {
                // The request is already in the vector, so the names are "New 1" and "New 2".
                // Their name order is then the same as their number order, which the row checks
                // below rely on.
                rec.PRINTERNAME = QStringLiteral("New %1").arg(requests.size());
                rec.FILEPREFIX = QStringLiteral("DMO2");
            }
            if (request == DirectPrinterRequest::Change)
                rec.PORT = QStringLiteral("COM4");
            return SaveDirectPrinter(rig.table(), request, rec, &rig.messages) ? 1 : 2;
        };
        browse.insertRecord();
        browse.insertRecord();
        QCOMPARE(browse.rows().size(), size_t(2));
        QCOMPARE(browse.rows()[0].PRINTERNUMBER, 1u);
        QCOMPARE(browse.rows()[1].PRINTERNUMBER, 2u);
        QCOMPARE(browse.rows()[0].PORT, QStringLiteral("LPT1"));
        browse.list()->selectRow(0);
        browse.changeRecord();
        QCOMPARE(rig.stored(1).PORT, QStringLiteral("COM4"));
        // The change altered only the port, so the rows keep their order and row 1 is still
        // printer 2.
        browse.list()->selectRow(1);
        browse.deleteRecord();
        QCOMPARE(browse.rows().size(), size_t(1));
        QCOMPARE(rig.stored(2).PRINTERNAME, QString());
        // Two inserts, one change and one delete, in the order they were made.
        QCOMPARE(requests, (std::vector<int>{1, 1, 2, 3}));
    }
};

// The test class is declared in this .cpp, so the moc output has to be included after it to supply
// its meta-object code.
QTEST_MAIN(TestDirectPrinters)
#include "test_directprinters.moc"
