/*
 * Checks how a tag gets its barcode: the codes and numbers assigned to it, the texts printed
 * beside them and the measurements of the barcode image. AssignTagCodes works on two objects, the
 * stored record and the lines to be printed, and most checks ask whether the two still agree after
 * a first print, a reprint or a refused serial. The serial service, the writing of tags and the
 * pallet counter are replaced by small functions that record or count their calls. No job file,
 * printer or network is needed, and the tests share no state.
 */
#include "core/settings/tagsetup.h"
#include "printing/TagBarcodes.h"

#include <QtTest>

namespace {

// A serial service that answers every row with the next serial and records
// what it was asked.
struct FakeSerials {
    // Grows with each request, refused ones included, so its size tells whether a print asked for
    // a serial at all.
    std::vector<ImbRequestItem> asked;
    // Becomes both the serial inside the code and the IMBUID of the answer, so the first draw
    // gives 501 unless a test sets it.
    int64_t next = 501;
    bool answer = true;
    QString codeFor(const ImbRequestItem &r, int64_t serial) const
    {
        // The pallet code has 21 characters: 99M, six digits of mailer ID and twelve of serial.
        // Mailer 123456 with serial 1234567 gives 99M123456000001234567.
        if (r.IMBTYPE == QLatin1String("IMCL"))
            return QStringLiteral("99M") + QStringLiteral("%1").arg(r.MAILERID, 6, 10, QLatin1Char('0'))
                   + QStringLiteral("%1").arg(serial, 12, 10, QLatin1Char('0'));
        // The tray code has 24 characters for a six-digit mailer ID: eight from the short code, a
        // 1, the mailer ID, the last six digits of the serial, then 1 and 00. Short code
        // 6270100101, mailer 123456 and serial 501 give 627010011123456000501100.
        return r.LABELBARCODECHAR10.left(8) + QLatin1Char('1') + QStringLiteral("%1").arg(r.MAILERID, 6, 10, QLatin1Char('0'))
               + QStringLiteral("%1").arg(serial, 6, 10, QLatin1Char('0')).right(6) + QStringLiteral("1")
               + QStringLiteral("00");
    }
    // The functions returned keep this object and both pointers by address, so all of them must
    // outlive the result. Without a pallet pointer gloPalletNumber is null, which suits the tests
    // that don't use a waiting number.
    TagCodeServices services(int *writes, QString *pallet = nullptr)
    {
        TagCodeServices s;
        s.assignSerial = [this](const ImbRequestItem &r) {
            asked.push_back(r);
            std::vector<ImbResponseItem> out;
            // A refusal is an empty list. The request has been recorded by then, but no serial is
            // used up.
            if (!answer)
                return out;
            ImbResponseItem a;
            a.IMBUID = next;
            a.LABELBARCODECHAR24 = codeFor(r, next).left(24);
            ++next;
            out.push_back(a);
            return out;
        };
        // Counts the write and stores nothing, so the tests look at the record in memory to see
        // what would be kept.
        s.writeTag = [writes](const mcont_label &) { ++*writes; };
        s.gloPalletNumber = pallet;
        s.nextPalletNumber = [] { return QStringLiteral("ABCDP0000043"); };
        s.jobSysId = 12;
        s.today = 82000;
        return s;
    }
};

TagStyle imTray()
{
    TagStyle s;
    s.kind = TagKindTray;
    s.imTray = true;
    return s;
}

TagStyle imPallet()
{
    TagStyle s;
    s.kind = TagKindPallet;
    s.imPallet = true;
    return s;
}

// A tag (a tray unless style says otherwise) whose lines show its codes as
// they stand, and the settings of its run; go() assigns its codes with the
// fake service.
struct CodeRun {
    // Pallet tests replace the style before calling go(), since it is read at that point.
    TagStyle style = imTray();
    FakeSerials serials;
    int writes = 0;
    TagCodeSettings cs;
    mcont_label mcl;
    TagLines loc;
    // Puts the same codes into the record and into the lines, as they stand before a print. A test
    // can then see which of the two a run changes.
    CodeRun(int32_t mailerId, bool overwrite, const QString &code10, const QString &code24 = {},
            const QString &reserved = {})
    {
        cs.mailerId = mailerId;
        cs.overwriteTraySacks = overwrite;
        mcl.RESERVED = reserved;
        mcl.LABELBARCODECHAR10 = code10;
        mcl.LABELBARCODECHAR24 = code24;
        loc.LABELBARCODECHAR10 = code10;
        loc.LABELBARCODECHAR24 = code24;
    }
    // The services are made afresh for each call, but requests and writes add up in this object
    // over several prints.
    void go() { AssignTagCodes(mcl, loc, style, cs, serials.services(&writes)); }
};

} // namespace

class TestTagBarcodes : public QObject {
    Q_OBJECT
private slots:
    // The texts made of codes and numbers: input, with a length where the
    // form takes one.
    void codeTexts_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("expected");
        QTest::newRow("mailer id: six") << "mailer id" << "123456" << 0 << "123456";
        // A mailer ID is filled up with zeros to six digits or, when it has more than six, to
        // nine. So 12345 becomes 012345 and 1234567 becomes 001234567.
        QTest::newRow("mailer id: five") << "mailer id" << "12345" << 0 << "012345";
        QTest::newRow("mailer id: seven") << "mailer id" << "1234567" << 0 << "001234567";
        QTest::newRow("mailer id: nine") << "mailer id" << "123456789" << 0 << "123456789";
        QTest::newRow("mailer id: zero") << "mailer id" << "0" << 0 << "000000";
        // Both rows cut the same 24 digits; the length given is that of the mailer ID. With 6 the
        // groups are 9, 6, 3 and 6 digits long, with 9 they are 9, 9 and 6.
        QTest::newRow("human readable: six-digit mailer")
            << "human readable" << "123456789012345678901234" << 6 << "123456789 012345 678 901234";
        QTest::newRow("human readable: nine-digit mailer")
            << "human readable" << "123456789012345678901234" << 9 << "123456789 012345678 901234";
        // No length is passed for this form, and both codes are 21 characters long, so the place
        // to split must be found from the digits themselves.
        QTest::newRow("pallet code: six-digit mailer")
            << "pallet code" << "99M123456000000001234" << 0 << "99  M  123456  000000001234";
        QTest::newRow("pallet code: nine-digit mailer")
            << "pallet code" << "99M987654321000001234" << 0 << "99  M  987654321  000001234";
        // What stands up to the P is dropped, then the leading zeros, and dashes fill the rest:
        // 1234 in a field of 12 gets eight dashes.
        QTest::newRow("pallet serial: 12 with P") << "pallet serial" << "ABCDP0001234" << 12 << "--------1234";
        QTest::newRow("pallet serial: 8 with P") << "pallet serial" << "P0001234" << 9 << "-----1234";
        QTest::newRow("pallet serial: service serial") << "pallet serial" << "1234567" << 12 << "-----1234567";
        // A text that isn't a number keeps its last 12 characters, so the first of these 13 falls
        // away.
        QTest::newRow("pallet serial: not a number") << "pallet serial" << "ABCD12345678X" << 12 << "BCD12345678X";
        // A number that already fills the field is left as it is: its zeros stay and don't turn
        // into dashes.
        QTest::newRow("pallet serial: exact length") << "pallet serial" << "000000001234" << 12 << "000000001234";
    }
    void codeTexts()
    {
        QFETCH(QString, form);
        QFETCH(QString, input);
        QFETCH(int, length);
        QFETCH(QString, expected);
        // A form name that matches no branch ends in QFAIL, so a slip in the table can't pass as
        // an empty text.
        QString text;
        if (form == QLatin1String("mailer id"))
            text = MailerIdText(input.toInt());
        else if (form == QLatin1String("human readable"))
            text = HumanReadable24(input, length);
        else if (form == QLatin1String("pallet code"))
            text = PalletTextOfCode(input);
        else if (form == QLatin1String("pallet serial"))
            text = PalletSerialText(input, length);
        else
            QFAIL(qPrintable(QStringLiteral("no such form: ") + form));
        QCOMPARE(text, expected);
    }

    // A serial drawn for a tag is stored with it: a reprint finds the code
    // and draws no second serial, so record and printed barcode agree.
    void traySerialStoredWithOverwriteOff()
    {
        // Starts with an eight-character short code and no long one, so a serial has to be drawn
        // even though overwriting is off.
        CodeRun t(123456, false, QStringLiteral("62701001"));
        t.mcl.CONTAINERID = QStringLiteral("000042");
        t.mcl.ZEBRA = 1;
        t.go();
        QCOMPARE(t.serials.asked.size(), size_t(1));
        QCOMPARE(t.serials.asked[0].IMBTYPE, QStringLiteral("IMTL"));
        // The request carries the short code with two digits added, here 01 because ZEBRA is set.
        // The added digits go to the service but not into the record, as the check further down
        // shows.
        QCOMPARE(t.serials.asked[0].LABELBARCODECHAR10, QStringLiteral("6270100101"));
        QCOMPARE(t.serials.asked[0].CONTAINERID, 42);
        QCOMPARE(t.serials.asked[0].JOBID, QStringLiteral("Cratelin"));
        QCOMPARE(t.mcl.LABELBARCODECHAR10, QStringLiteral("62701001")); // the record keeps its 8 characters
        QVERIFY(!t.loc.LABELBARCODECHAR24.isEmpty());
        QCOMPARE(t.mcl.LABELBARCODECHAR24, t.loc.LABELBARCODECHAR24);
        // The ID of the service's answer is stored with the tag, next to the code it belongs to.
        QCOMPARE(t.mcl.IMTBUID, 501);
        QVERIFY(t.writes > 0);

        // Fresh lines filled from the record, as a later print would have them. The number of
        // requests must stay at one.
        TagLines again;
        again.LABELBARCODECHAR10 = t.mcl.LABELBARCODECHAR10;
        again.LABELBARCODECHAR24 = t.mcl.LABELBARCODECHAR24;
        AssignTagCodes(t.mcl, again, imTray(), t.cs, t.serials.services(&t.writes));
        QCOMPARE(t.serials.asked.size(), size_t(1));
        QCOMPARE(again.LABELBARCODECHAR24, t.mcl.LABELBARCODECHAR24);
        // The mailer ID 123456 takes six digits, hence the 6.
        QCOMPARE(again.HUMANREADABLESTRL24, HumanReadable24(t.mcl.LABELBARCODECHAR24, 6));
    }

    void trayZebraSuffix_data()
    {
        QTest::addColumn<int>("zebra");
        QTest::addColumn<QString>("sent");
        QTest::newRow("zebra") << 1 << "6270100101";
        QTest::newRow("not zebra") << 0 << "6270100107";
    }
    void trayZebraSuffix()
    {
        QFETCH(int, zebra);
        QFETCH(QString, sent);
        CodeRun t(123456, false, QStringLiteral("62701001"));
        t.mcl.ZEBRA = static_cast<uint8_t>(zebra);
        t.go();
        // Uses at(), which throws when no request was made, where plain indexing would read past
        // an empty vector.
        QCOMPARE(t.serials.asked.at(0).LABELBARCODECHAR10, sent);
    }

    void trayOverwriteOnDrawsAgain()
    {
        CodeRun t(123456, true, QStringLiteral("6270100101"), QStringLiteral("627010011234560000011000"));
        t.go();
        QCOMPARE(t.serials.asked.size(), size_t(1));
        QCOMPARE(t.mcl.LABELBARCODECHAR24, t.loc.LABELBARCODECHAR24);
        // The fake's code for serial 501 is 627010011123456000501100, so equality here would mean
        // that the old code had survived.
        QVERIFY(t.mcl.LABELBARCODECHAR24 != QStringLiteral("627010011234560000011000"));
    }

    void typedCodeIsKept_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("mailerId");
        QTest::addColumn<QString>("readable");
        QTest::newRow("six-digit mailer") << "627010011123456000123451" << "123456" << "627010011 123456 000 123451";
        QTest::newRow("nine-digit mailer") << "627010018123456789012348" << "123456789"
                                           << "627010018 123456789 012348";
    }
    void typedCodeIsKept()
    {
        QFETCH(QString, code);
        QFETCH(QString, mailerId);
        QFETCH(QString, readable);
        // Overwriting is on and the settings name another mailer, 999999, so without regard for
        // the E in RESERVED the code would be replaced. Mailer ID and readable text must both come
        // from the typed code.
        CodeRun t(999999, true, QStringLiteral("6270100101"), code, QStringLiteral("E"));
        t.go();
        QVERIFY(t.serials.asked.empty());
        QCOMPARE(t.loc.LABELBARCODECHAR24, code);
        QCOMPARE(t.loc.MAILERID, mailerId);
        QCOMPARE(t.loc.HUMANREADABLESTRL24, readable);
        // Nothing changed in the record, so there is nothing to write.
        QCOMPARE(t.writes, 0);
    }

    void typedMarkerWithBlankCodeStillDraws()
    {
        // The marker protects a code, not its absence: with E set but no long code, the tag still
        // needs a serial.
        CodeRun t(123456, false, QStringLiteral("6270100101"), {}, QStringLiteral("E"));
        t.go();
        QCOMPARE(t.serials.asked.size(), size_t(1));
    }

    void failedSerialKeepsOldCode()
    {
        CodeRun t(123456, true, QStringLiteral("6270100101"), QStringLiteral("627010011234560000011000"));
        t.serials.answer = false;
        t.go();
        // The old code may be given up only once a new one has arrived. Otherwise a refused
        // request would leave the tag without a barcode.
        QCOMPARE(t.loc.LABELBARCODECHAR24, QStringLiteral("627010011234560000011000"));
        QCOMPARE(t.mcl.LABELBARCODECHAR24, QStringLiteral("627010011234560000011000"));
    }

    // The mailer ID beside the code is the one in the printed code, unless
    // the code was just drawn from the settings' mailer ID.
    void mailerIdFollowsPrintedCode_data()
    {
        QTest::addColumn<bool>("overwrite");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("mailerId");
        QTest::addColumn<QString>("readable");
        QTest::newRow("job's code kept, six digits")
            << false << true << "627010011123456000123451" << "123456" << "627010011 123456 000 123451";
        QTest::newRow("job's code kept, nine digits")
            << false << true << "627010018123456789012348" << "123456789" << "627010018 123456789 012348";
        QTest::newRow("serial refused, old code printed")
            << true << false << "627010011123456000123451" << "123456" << "627010011 123456 000 123451";
        // The readable text is left blank because it depends on the serial drawn; the test then
        // works it out from the new code.
        QTest::newRow("drawn from the settings") << true << true << "627010011123456000123451" << "999999" << "";
    }
    void mailerIdFollowsPrintedCode()
    {
        QFETCH(bool, overwrite);
        QFETCH(bool, answer);
        QFETCH(QString, code);
        QFETCH(QString, mailerId);
        QFETCH(QString, readable);
        // The settings' mailer 999999 differs from the one in each code, so the result shows which
        // of the two was used.
        CodeRun t(999999, overwrite, QStringLiteral("6270100101"), code);
        t.serials.answer = answer;
        t.go();
        QCOMPARE(t.loc.MAILERID, mailerId);
        if (!readable.isEmpty())
            QCOMPARE(t.loc.HUMANREADABLESTRL24, readable);
        else
            QCOMPARE(t.loc.HUMANREADABLESTRL24, HumanReadable24(t.loc.LABELBARCODECHAR24, 6));
    }

    void plainPalletNumber()
    {
        FakeSerials serials;
        int writes = 0;
        // Lower case on purpose: the record keeps the number as it was waiting, while the printed
        // text is in capitals.
        QString waiting = QStringLiteral("abcdP0000042");
        const TagCodeServices sv = serials.services(&writes, &waiting);
        TagStyle st;
        st.kind = TagKindPallet;
        mcont_label mcl;
        TagLines loc;
        AssignTagCodes(mcl, loc, st, TagCodeSettings{}, sv);
        QCOMPARE(mcl.UNIQUECONTAINERID, QStringLiteral("abcdP0000042"));
        QCOMPARE(loc.HUMANREADABLESTR2, QStringLiteral("ABCDP0000042"));
        // Taking the waiting number puts the next one in its place, so two pallets don't get the
        // same number.
        QCOMPARE(waiting, QStringLiteral("ABCDP0000043"));
        QCOMPARE(writes, 1);
        // A second print keeps the number.
        TagLines again;
        // The record has its number by now, so the second print must neither take the waiting one
        // nor move the counter on.
        AssignTagCodes(mcl, again, st, TagCodeSettings{}, sv);
        QCOMPARE(mcl.UNIQUECONTAINERID, QStringLiteral("abcdP0000042"));
        QCOMPARE(waiting, QStringLiteral("ABCDP0000043"));
    }

    void imPalletSerial()
    {
        CodeRun t(123456, false, {});
        t.style = imPallet();
        t.mcl.UNIQUECONTAINERID = QStringLiteral("ABCDP0001234");
        // Seven digits, so that the text shows five dashes before the serial in its field of
        // twelve.
        t.serials.next = 1234567;
        t.go();
        QCOMPARE(t.serials.asked.size(), size_t(1));
        QCOMPARE(t.serials.asked[0].IMBTYPE, QStringLiteral("IMCL"));
        // The request still carries the old pallet number; the serial takes its place in the
        // record only after the answer.
        QCOMPARE(t.serials.asked[0].UNIQUECONTAINERID, QStringLiteral("ABCDP0001234"));
        QCOMPARE(t.mcl.UNIQUECONTAINERID, QStringLiteral("1234567"));
        QCOMPARE(t.loc.HUMANREADABLESTR2, QStringLiteral("99  M  123456  -----1234567"));
        // The drawn code is stored with the pallet; a reprint keeps it.
        QCOMPARE(t.mcl.LABELBARCODECHAR24, t.loc.LABELBARCODECHAR24);
        TagLines again;
        AssignTagCodes(t.mcl, again, t.style, t.cs, t.serials.services(&t.writes));
        QCOMPARE(t.serials.asked.size(), size_t(1));
        QCOMPARE(again.LABELBARCODECHAR24, t.mcl.LABELBARCODECHAR24);
        // On a reprint the text is built from the stored code, without asking the service.
        QCOMPARE(again.HUMANREADABLESTR2, PalletTextOfCode(t.mcl.LABELBARCODECHAR24));
    }

    void imPalletWithoutAnswer()
    {
        CodeRun t(123456, false, {});
        t.style = imPallet();
        t.mcl.UNIQUECONTAINERID = QStringLiteral("ABCDP0001234");
        t.serials.answer = false;
        t.go();
        // With no code to go by, the text is put together from the settings' mailer ID and the
        // pallet's old number, ABCDP0001234, which shows as eight dashes and 1234.
        QCOMPARE(t.loc.HUMANREADABLESTR2, QStringLiteral("99  M  123456  --------1234"));
    }

    void imageSpec_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("im");
        QTest::addColumn<bool>("fourBySeven");
        QTest::addColumn<QString>("symbology");
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("codeSet");
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("resolution");
        QTest::addColumn<double>("xDim");
        // Trays and sacks take the tray printer's resolution and the tray bar width. The im rows
        // use the long code, the plain sack the short one.
        QTest::newRow("im tray") << 1 << true << false << "Code128" << "627010011234560000011000" << "C" << 725.0
                                 << 203.0 << 14.778;
        QTest::newRow("plain sack") << 2 << false << false << "Code25Interleaved" << "6270100101" << "" << 700.0
                                    << 203.0 << 14.778;
        QTest::newRow("im pallet") << 3 << true << false << "Code128" << "&#202;99M123456000000001234" << "B"
                                   << 1020.0 << 600.0 << 23.0;
        // Differs from the row above in the bar width alone: 21 for the 4x7 placard where the
        // other pallet has 23.
        QTest::newRow("im pallet 4x7") << 3 << true << true << "Code128" << "&#202;99M123456000000001234" << "B"
                                       << 1020.0 << 600.0 << 21.0;
        // A plain pallet encodes its readable number and also takes the width of 21, though it is
        // no 4x7 placard.
        QTest::newRow("plain pallet") << 3 << false << false << "Code39" << "ABCDP0000042" << "" << 1500.0 << 600.0
                                      << 21.0;
    }
    void imageSpec()
    {
        QFETCH(int, kind);
        QFETCH(bool, im);
        QFETCH(bool, fourBySeven);
        QFETCH(QString, symbology);
        QFETCH(QString, data);
        QFETCH(QString, codeSet);
        QFETCH(double, height);
        QFETCH(double, resolution);
        QFETCH(double, xDim);
        tagsetup tco;
        tco.LTRAYPRINTERRESOLUTION = 203;
        tco.LPALPRINTERRESOLUTION = 600;
        tco.RIMTL_XDIM = 14.778;
        tco.RIMCL_XDIM = 23;
        tco.RIMCL4X7_XDIM = 21;
        TagStyle st;
        st.kind = kind;
        // The one im column sets the flag that belongs to the kind, so a style never claims to be
        // tray and pallet at once.
        st.imTray = im && kind != 3;
        st.imPallet = im && kind == 3;
        st.placard4x7 = fourBySeven;
        // All three texts are filled in for each row, so the data checked below shows which one
        // was picked.
        TagLines loc;
        loc.LABELBARCODECHAR24 = kind == 3 ? QStringLiteral("99M123456000000001234") : QStringLiteral("627010011234560000011000");
        loc.LABELBARCODECHAR10 = QStringLiteral("6270100101");
        loc.HUMANREADABLESTR2 = QStringLiteral("ABCDP0000042");
        const TagImageSpec spec = ImageSpecFor(loc, st, tco);
        QCOMPARE(spec.symbology, symbology);
        QCOMPARE(spec.data, data);
        QCOMPARE(spec.codeSet, codeSet);
        // QCOMPARE allows for rounding between doubles, so widths such as 14.778 needn't match to
        // the last bit.
        QCOMPARE(spec.height, height);
        QCOMPARE(spec.resolution, resolution);
        QCOMPARE(spec.xDim, xDim);
    }

    void imageMils()
    {
        // Dots divided by dots per inch, in thousandths of an inch: 406 at 203 is two inches, so
        // 2000. 100 at 203 is 492.6 and is cut to 492, not rounded.
        QCOMPARE(ImageMils(406, 203), 2000);
        QCOMPARE(ImageMils(100, 203), 492);
        // A resolution of 0 must not lead to a division by zero, and neither case may give an
        // image of no size, so the least result is 1.
        QCOMPARE(ImageMils(100, 0), 1);
        QCOMPARE(ImageMils(0, 203), 1);
    }
};

// Runs on a core application without GUI support, which is enough because the tests work on texts
// and numbers and draw nothing.
QTEST_GUILESS_MAIN(TestTagBarcodes)
#include "test_tagbarcodes.moc"
