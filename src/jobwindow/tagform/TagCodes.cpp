/*
 * Works out the 24-digit tray code and the pallet text from the tag record, the TagCodes state and
 * the settings in TagCodeEnv. The builders can run again after a change: they recompute the parts
 * the user has not overtyped, keep the others, and update the state and, under certain flags, the
 * record. Serials come from env.assignSerial, and answered ones are noted in the release list so
 * that unused ones can be given back. The Mailer ID text must be settled before a serial is
 * requested, because the request and the release row carry it.
 */
#include "jobwindow/tagform/TagCodes.h"

#include "core/dictionary/JobTables.h"
#include "platform/Text.h"
#include "printing/TagBarcodes.h"

#include <algorithm>

namespace {

// Pads with zeros and then keeps the last digits, so the width is exact in both directions:
// digits(42, 5) is "00042" and digits(1234567, 5) is "34567".
QString digits(int64_t v, int width)
{
    return QStringLiteral("%1").arg(v, width, 10, QLatin1Char('0')).right(width);
}

bool reservedE(const mcont_label &mcl)
{
    return text::clip(mcl.RESERVED) == QLatin1String("E");
}

// Rows compare on all four fields, so a serial answered twice is listed, and later given back,
// once.
void keepForRelease(TagCodes &c, const ImbReleaseRow &row)
{
    if (std::find(c.release.begin(), c.release.end(), row) == c.release.end())
        c.release.push_back(row);
}

ImbRequestItem requestRow(const mcont_label &mcl, const TagCodes &c, const TagCodeEnv &env, const QString &type)
{
    ImbRequestItem r;
    r.IMBTYPE = type;
    r.CLASYSID = env.jobSysId;
    const QString job = text::clip(mcl.JOBID);
    r.JOBID = job.isEmpty() ? QStringLiteral("Crateline") : job;
    r.CONTAINERID = text::clip(mcl.CONTAINERID).toInt();
    r.CONTAINERSHIPDATE = env.today;
    r.MAILERID = c.mailerIdText.toInt();
    r.LABELBARCODECHAR10 = c.barcode10;
    r.PIECECLASS = mcl.CLS;
    r.CONTAINERTYPE = mcl.CONTAINERTYPE;
    r.LABELBARCODECHAR24 = c.barcode24;
    if (type == QLatin1String("IMCL"))
        r.UNIQUECONTAINERID = mcl.UNIQUECONTAINERID;
    return r;
}

// Leaves out untouched and returns false when no service function is set or it answers with no
// rows.
bool firstAnswer(const TagCodeEnv &env, const ImbRequestItem &r, ImbResponseItem &out)
{
    if (!env.assignSerial)
        return false;
    const std::vector<ImbResponseItem> rows = env.assignSerial(r);
    if (rows.empty())
        return false;
    out = rows.front();
    return true;
}

void traySerial(TagCodes &c, mcont_label &mcl, const TagCodeEnv &env)
{
    if (!(env.overwriteTraySacks || text::isBlank(c.barcode24)))
        return;
    ImbResponseItem a;
    if (firstAnswer(env, requestRow(mcl, c, env, QStringLiteral("IMTL")), a)) {
        if (a.IMBUID != 0)
            mcl.IMTBUID = int32_t(a.IMBUID);
        if (!text::isBlank(a.LABELBARCODECHAR24))
            c.barcode24 = text::clip(a.LABELBARCODECHAR24);
        // Kept apart from the record so that BuildTrayCode can put it back after the user
        // overtypes part 3 and then restores it.
        c.traySerial = mcl.IMTBUID;
        keepForRelease(c, {c.mailerIdText, QStringLiteral("IMTL"), env.classDigit, QString::number(a.IMBUID)});
    } else if (mcl.IMTBUID == 0 && env.imtbSerial > 0) {
        // no service: the serial counter's number, taken at save
        mcl.IMTBUID = env.imtbSerial;
        c.traySerial = mcl.IMTBUID;
    }
    c.serialRequested = true;
}

// The last digit of the tray code and the Mailer ID text, from part 2.
int lastDigitFromPart2(TagCodes &c)
{
    const QString p2 = digits(c.part[1], 9);
    // A part 2 of 123456000 means the 6-digit ID "123456" and last digit 1; 912345678 is a 9-digit
    // ID and gives 8.
    if (p2.right(3) != QLatin1String("000")) {
        c.mailerIdText = p2;
        return 8;
    }
    c.mailerIdText = p2.left(6);
    return 1;
}

} // namespace

// With an answered ID of "1234P0004567" and a length of 12, the digits after "P" are "0004567",
// which become "4567" and then "--------4567".
QString FormPalletSerialText(const QString &uniqueContainerId, int serialLength, bool answered)
{
    const QString id = text::clip(uniqueContainerId);
    QString serial;
    if (answered && id.size() == 12 && id.at(4) == QLatin1Char('P') && text::allDigits(id.mid(5, 7)))
        serial = id.mid(5, 7);
    else if (answered && id.size() == 8 && id.at(0) == QLatin1Char('P') && text::allDigits(id.mid(1, 7)))
        serial = id.mid(1, 7);
    else
        serial = id.size() > serialLength ? id.right(serialLength) : id;
    if (!serial.isEmpty() && text::allDigits(serial))
        serial = QString::number(serial.toLongLong());
    // A blank ID ends up as dashes for the full length.
    if (serial.size() < serialLength)
        serial = serial.rightJustified(serialLength, QLatin1Char('-'));
    return serial;
}

// The Mailer ID fields, the serial length and the release list survive: the next tag uses the same
// Mailer ID, and serials already obtained still have to be settled at close.
void TagCodes::resetForNewTag()
{
    serialRequested = false;
    traySerial = 0;
    if (trayEntries)
        for (int i = 0; i < Parts; ++i) {
            part[i] = calc[i] = 0;
            edited[i] = false;
        }
    barcode10.clear();
    barcode24.clear();
    humanReadable24.clear();
    if (palletEntries) {
        palletMid = palletMidCalc = 0;
        palletMidEdited = palletSerialEdited = false;
        palletSerial.clear();
        palletSerialCalc.clear();
    }
}

// For example, 1234 becomes "001234000" with serial length 12, and 1234567 becomes "001234567"
// with length 9. A negative ID counts as 0, and digits after the ninth are cut off.
QString MailerIdValue(int64_t mailerId, int *serialLength)
{
    QString d = QString::number(std::max<int64_t>(mailerId, 0));
    if (d.size() <= 5)
        d = d.rightJustified(6, QLatin1Char('0'));
    else if (d.size() == 7 || d.size() == 8)
        d = d.rightJustified(9, QLatin1Char('0'));
    if (d.size() == 6) {
        if (serialLength)
            *serialLength = 12;
        return d + QStringLiteral("000");
    }
    if (serialLength)
        *serialLength = 9;
    return d.left(9);
}

// Fills the parts in order, since later ones depend on earlier ones: part 1 from the 10-digit
// code, part 2 from the Mailer ID, then the serial, which may change part 2 again, and the last
// digit. Overtyped parts keep their value while calc follows the computed one.
void BuildTrayCode(TagCodes &c, mcont_label &mcl, const TagCodeEnv &env)
{
    if (text::clip(c.barcode10).size() == 8)
        c.barcode10 = text::clip(c.barcode10) + (mcl.ZEBRA == 1 ? QStringLiteral("01") : QStringLiteral("07"));
    // Without a 10-digit code there can be no 24-digit one, so the record, the state and the
    // enabled parts are emptied together.
    if (text::isBlank(c.barcode10)) {
        mcl.LABELBARCODECHAR24.clear();
        c.barcode24.clear();
        if (c.trayEnabled) {
            for (int i = 0; i < TagCodes::Parts; ++i) {
                c.part[i] = 0;
                c.edited[i] = false;
            }
            c.trayEnabled = false;
        }
        c.humanReadable24.clear();
        return;
    }
    if (c.trayEntries)
        c.trayEnabled = true;
    if (c.mailerValue.isEmpty()) {
        c.mailerValue = MailerIdValue(env.settingsMailerId, &c.serialLength);
        c.mailerIdText = c.mailerValue.left(6) + (c.mailerValue.right(3) == QLatin1String("000") ? QString()
                                                                                                : c.mailerValue.right(3));
    }
    // Read before traySerial, which may replace barcode24 with the service's code; the restore of
    // overtyped parts below needs the old one.
    const QString stored = text::clip(c.barcode24);
    if (env.oneTag || env.insert || env.overwriteTraySacks || stored.isEmpty()) {
        const QString b10 = text::clip(c.barcode10);
        if (!c.edited[0]) {
            // The two-digit ending shrinks to one digit: "1234567801" gives 123456781, and an
            // ending other than "01" gives a 7.
            c.part[0] = (b10.left(8) + (b10.mid(8, 2) == QLatin1String("01") ? QStringLiteral("1") : QStringLiteral("7")))
                            .toLongLong();
            c.calc[0] = c.part[0];
        }
        // Part 2 must start from mailerValue again on each rebuild, because the 6-digit branch
        // below replaces its "000" ending with serial digits, and lastDigitFromPart2 recognises a
        // 6-digit ID by that ending.
        if (!c.edited[1]) {
            c.part[1] = c.mailerValue.toLongLong();
            c.calc[1] = c.part[1];
        }
        const int last = lastDigitFromPart2(c);
        if (!c.edited[2]) {
            // a part typed over and given back returns to the serial obtained
            if (c.traySerial != 0)
                mcl.IMTBUID = c.traySerial;
            traySerial(c, mcl, env);
            // A 6-digit Mailer ID leaves room for an 8-digit serial across parts 2 and 3. With ID
            // 123456 and serial 1234567, "01234567" splits into "012" and "34567", so part 2 is
            // 123456012 and part 3 is 34567.
            if (c.mailerIdText.size() == 6) {
                const QString s8 = digits(mcl.IMTBUID, 8);
                c.part[2] = c.calc[2] = s8.right(5).toLongLong();
                const int64_t p2 = (c.mailerIdText + s8.left(3)).toLongLong();
                c.calc[1] = p2;
                if (!c.edited[1])
                    c.part[1] = p2;
            } else {
                c.part[2] = c.calc[2] = mcl.IMTBUID % 100000;
            }
        } else if (c.serialRequested) {
            // An overtyped part 3 becomes the record's serial once a serial was requested for this
            // tag; traySerial still holds the obtained one.
            mcl.IMTBUID = int32_t(c.part[2]);
        }
        if (!c.edited[3])
            c.part[3] = c.calc[3] = last;
        else if (c.part[3] == last)
            c.edited[3] = false;
        c.calc[3] = last;
        // The tag was saved with overtyped parts. Its stored code is cut into 9, 9, 5 and 1
        // digits, and parts that differ from the computed ones become edits again. Clearing the
        // mark makes this happen once, so later rebuilds follow the user's changes.
        if (reservedE(mcl) && c.trayEntries && stored.size() == 24) {
            const int64_t was[4] = {stored.mid(0, 9).toLongLong(), stored.mid(9, 9).toLongLong(),
                                    stored.mid(18, 5).toLongLong(), stored.mid(23, 1).toLongLong()};
            for (int i = 0; i < TagCodes::Parts; ++i)
                if (was[i] != c.part[i]) {
                    c.part[i] = was[i];
                    c.edited[i] = true;
                    // A restored part 2 can hold another Mailer ID, so the call is made for its
                    // effect on mailerIdText.
                    if (i == 1)
                        lastDigitFromPart2(c);
                }
            mcl.RESERVED.clear();
            c.barcode24 = stored;
        } else {
            c.barcode24 = digits(c.part[0], 9) + digits(c.part[1], 9) + digits(c.part[2], 5) + digits(c.part[3], 1);
        }
        if (env.insert || env.oneTag || (env.overwriteTraySacks && mcl.LABELBARCODECHAR24 != c.barcode24))
            mcl.LABELBARCODECHAR24 = c.barcode24;
    } else if (reservedE(mcl)) {
        // The code is kept as stored, so the Mailer ID is read from its second nine digits instead
        // of the settings.
        c.mailerIdText = stored.mid(9, 6) + (stored.mid(15, 3) == QLatin1String("000") ? QString() : stored.mid(15, 3));
    }
    c.humanReadable24 = HumanReadable24(c.barcode24, text::clip(c.mailerIdText).size());
}

// Keeps an existing pallet's stored code unless the flags ask for a new one; otherwise it settles
// the Mailer ID, then the serial, then the text.
void BuildPalletCode(TagCodes &c, mcont_label &mcl, const TagCodeEnv &env)
{
    const QString stored = text::clip(mcl.LABELBARCODECHAR24);
    if (!env.insert && !env.oneTag && !env.overwritePallets && !stored.isEmpty()) {
        c.barcode24 = stored;
        c.humanReadable2 = PalletTextOfCode(stored);
        return;
    }
    if (c.mailerValue.isEmpty())
        c.mailerValue = MailerIdValue(env.settingsMailerId, &c.serialLength);
    c.mailerIdText = c.mailerValue.left(6) + (c.mailerValue.right(3) == QLatin1String("000") ? QString()
                                                                                            : c.mailerValue.right(3));
    // An overtyped Mailer ID decides the serial length anew: an ending other than "000" means nine
    // digits and a 9-character serial.
    if (c.palletMidEdited) {
        c.serialLength = digits(c.palletMid, 9).right(3) != QLatin1String("000") ? 9 : 12;
    } else {
        c.palletMid = c.palletMidCalc = c.mailerValue.toLongLong();
    }
    QString serial;
    if (c.palletSerialEdited) {
        serial = text::clip(c.palletSerial);
        if (c.serialLength == 9)
            serial = serial.right(9);
    } else {
        ImbResponseItem a;
        const bool answered = firstAnswer(env, requestRow(mcl, c, env, QStringLiteral("IMCL")), a);
        if (answered) {
            if (a.IMBUID != 0)
                mcl.UNIQUECONTAINERID = QString::number(a.IMBUID).left(12);
            if (!text::isBlank(a.LABELBARCODECHAR24))
                c.barcode24 = text::clip(a.LABELBARCODECHAR24);
            keepForRelease(c, {c.mailerIdText, QStringLiteral("IMCL"), env.classDigit, QString::number(a.IMBUID)});
        }
        serial = FormPalletSerialText(mcl.UNIQUECONTAINERID, c.serialLength, answered);
        c.palletSerial = c.palletSerialCalc = serial;
    }
    // A pallet saved with overtyped values shows its stored code again, once, in place of the
    // rebuilt text.
    if (reservedE(mcl) && c.palletEntries && !stored.isEmpty()) {
        c.barcode24 = stored;
        c.humanReadable2 = PalletTextOfCode(stored);
        mcl.RESERVED.clear();
    } else {
        const QString mid = c.serialLength == 12 ? digits(c.palletMid, 9).left(6) : digits(c.palletMid, 9);
        c.humanReadable2 = QStringLiteral("99  M  ") + mid + QStringLiteral("  ") + text::clip(serial).toUpper();
    }
    if (env.insert || env.oneTag || (env.overwritePallets && mcl.LABELBARCODECHAR24 != c.barcode24))
        mcl.LABELBARCODECHAR24 = c.barcode24;
}

// Looks at overtyped Mailer IDs only. In a tray code the ID starts at index 9, so a part 2 of
// 912345000 gives 'A' and 123456789 gives 'B'. Padding to 24 keeps the index reads in range for a
// short code.
char MailerIdRule(const QString &code24, bool trayMode, bool trayMidEdited, bool palletMode, bool palletMidEdited)
{
    const QString c = code24.leftJustified(24, QLatin1Char(' '));
    if (trayMode && trayMidEdited) {
        const bool nine = c.at(9) == QLatin1Char('9');
        const bool zeros = c.mid(15, 3) == QLatin1String("000");
        if (nine && zeros)
            return 'A';
        if (!nine && !zeros)
            return 'B';
    }
    if (palletMode && palletMidEdited) {
        const bool nine = c.at(3) == QLatin1Char('9');
        // The 12-character serial of a 6-digit ID starts here, and its left padding shows as
        // dashes.
        const bool dashes = c.mid(9, 3) == QLatin1String("---");
        if (nine && dashes)
            return 'A';
        if (!nine && !dashes)
            return 'B';
    }
    return 0;
}

QString MailerIdRuleText(char rule)
{
    if (rule == 'A')
        return QStringLiteral("6-digit Mailer ID must have leading digit which ranging from \"0\" through \"8\".");
    if (rule == 'B')
        return QStringLiteral("9-digit Mailer ID must have leading digit \"9\".");
    return {};
}
