/*
 * Works out the codes of a tag, their readable text and the request for the barcode image.
 * AssignTagCodes picks a path by kind and style; a path may change both the record and the lines,
 * and hands a changed record to writeTag. A plain tray or sack takes no path and keeps the codes
 * its lines came with. ImageSpecFor reads the finished lines, so it has to run after
 * AssignTagCodes.
 */
#include "printing/TagBarcodes.h"

#include "core/settings/tagsetup.h"
#include "platform/Text.h"

namespace {

// A tag marked this way keeps its 24-digit code even when overwriting is on; with a blank code it
// still asks for a new one.
bool reservedE(const mcont_label &mcl)
{
    return text::clip(mcl.RESERVED) == QLatin1String("E");
}

ImbRequestItem serialRow(const mcont_label &mcl, const TagLines &loc, const QString &type,
                         const TagCodeServices &services)
{
    ImbRequestItem row{};
    row.IMBTYPE = type;
    row.CLASYSID = services.jobSysId;
    const QString job = text::clip(mcl.JOBID);
    // A blank job ID goes out as "Cratelin", the first 8 characters of the substitute name.
    row.JOBID = (job.isEmpty() ? QStringLiteral("Crateline") : job).left(8);
    row.CONTAINERID = mcl.CONTAINERID.trimmed().toInt();
    row.CONTAINERSHIPDATE = services.today;
    // Both callers put the settings' mailer ID into loc before they build the request; otherwise
    // the request would carry whatever the lines held.
    row.MAILERID = loc.MAILERID.toInt();
    row.LABELBARCODECHAR10 = loc.LABELBARCODECHAR10.left(10);
    row.PIECECLASS = mcl.CLS;
    row.CONTAINERTYPE = mcl.CONTAINERTYPE;
    if (type == QLatin1String("IMCL"))
        row.UNIQUECONTAINERID = mcl.UNIQUECONTAINERID;
    row.LABELBARCODECHAR24 = loc.LABELBARCODECHAR24;
    return row;
}

// The first answer row, when the service gave one.
bool askSerial(const ImbRequestItem &row, const TagCodeServices &services, ImbResponseItem &answer)
{
    if (!services.assignSerial)
        return false;
    const std::vector<ImbResponseItem> rows = services.assignSerial(row);
    if (rows.empty())
        return false;
    answer = rows.front();
    return true;
}

void write(const mcont_label &mcl, const TagCodeServices &services)
{
    if (services.writeTag)
        services.writeTag(mcl);
}

// The mailer ID inside a 24-digit code: characters 10-15, then 16-18 unless "000".
QString mailerIdOfCode(const QString &code)
{
    // With "123456" at 10-15, a following "000" gives "123456" and a following "789" gives
    // "123456789".
    QString id = code.mid(9, 6);
    const QString more = code.mid(15, 3);
    if (more != QLatin1String("000"))
        id += more;
    return id;
}

void trayCodes(mcont_label &mcl, TagLines &loc, const TagCodeSettings &settings, const TagCodeServices &services)
{
    const QString char10 = text::clip(loc.LABELBARCODECHAR10);
    // Only an 8-character code is extended: "12345678" becomes "1234567801" when ZEBRA is 1,
    // otherwise "1234567807".
    if (char10.size() == 8)
        loc.LABELBARCODECHAR10 = char10 + (mcl.ZEBRA == 1 ? QStringLiteral("01") : QStringLiteral("07"));

    if (!text::clip(loc.LABELBARCODECHAR10).isEmpty()) {
        loc.MAILERID = MailerIdText(settings.mailerId);
        const bool noCode = text::clip(mcl.LABELBARCODECHAR24).isEmpty();
        bool drawn = false;
        // A blank code forces a request whatever the settings say; a code already there is
        // replaced only with overwriting on and no reserve mark.
        if ((settings.overwriteTraySacks && !reservedE(mcl)) || noCode) {
            ImbResponseItem answer{};
            if (askSerial(serialRow(mcl, loc, QStringLiteral("IMTL"), services), services, answer)) {
                if (answer.IMBUID != 0) {
                    // Stored before the code is looked at, so the ID is kept even when the answer
                    // brings no code.
                    mcl.IMTBUID = static_cast<int32_t>(answer.IMBUID);
                    write(mcl, services);
                }
                if (!text::clip(answer.LABELBARCODECHAR24).isEmpty()) {
                    loc.LABELBARCODECHAR24 = answer.LABELBARCODECHAR24;
                    drawn = true;
                }
            }
            // A code drawn for the tag is kept with it, so the record matches
            // what was printed and a reprint does not draw another serial.
            if ((settings.overwriteTraySacks || drawn) && mcl.LABELBARCODECHAR24 != loc.LABELBARCODECHAR24) {
                // With overwriting on this also runs when nothing was drawn: the record then takes
                // the code the lines already held.
                mcl.LABELBARCODECHAR24 = loc.LABELBARCODECHAR24;
                write(mcl, services);
            }
        } else if (reservedE(mcl)) {
            loc.LABELBARCODECHAR24 = mcl.LABELBARCODECHAR24;
        }
        // A code not drawn from the settings' mailer ID (the job's, a typed
        // one, an earlier print's) names its own.
        if (!drawn && !text::clip(loc.LABELBARCODECHAR24).isEmpty())
            loc.MAILERID = mailerIdOfCode(loc.LABELBARCODECHAR24);
    }
    // Comes last because the length of the final mailer ID decides the grouping.
    loc.HUMANREADABLESTRL24 = HumanReadable24(loc.LABELBARCODECHAR24, text::clip(loc.MAILERID).size());
}

void plainPalletCodes(mcont_label &mcl, TagLines &loc, const TagCodeServices &services)
{
    // A pallet that has a number keeps it, so a reprint takes no new one. The waiting number is
    // replaced as soon as it is used, so that two pallets do not share it; without a
    // nextPalletNumber service it turns blank.
    if (text::clip(mcl.UNIQUECONTAINERID).isEmpty() && services.gloPalletNumber
        && !text::clip(*services.gloPalletNumber).isEmpty()) {
        mcl.UNIQUECONTAINERID = text::clip(*services.gloPalletNumber).left(12);
        *services.gloPalletNumber = services.nextPalletNumber ? services.nextPalletNumber() : QString();
        write(mcl, services);
    }
    loc.HUMANREADABLESTR2 = text::clip(mcl.UNIQUECONTAINERID).toUpper();
}

void imPalletCodes(mcont_label &mcl, TagLines &loc, const TagCodeSettings &settings, const TagCodeServices &services)
{
    const QString recordCode = text::clip(mcl.LABELBARCODECHAR24);
    // A kept code leaves early: no request, no write, and the text comes from the code itself, not
    // from the settings.
    if ((!settings.overwritePallets || reservedE(mcl)) && !recordCode.isEmpty()) {
        loc.LABELBARCODECHAR24 = mcl.LABELBARCODECHAR24;
        loc.HUMANREADABLESTR2 = PalletTextOfCode(mcl.LABELBARCODECHAR24);
        return;
    }
    loc.MAILERID = MailerIdText(settings.mailerId);
    // A 9-character mailer ID goes with a 9-character serial, a 6-character one with 12, so both
    // pairs fill 18 places.
    const int serialLength = loc.MAILERID.size() == 9 ? 9 : 12;
    bool changed = false;
    bool drawn = false;
    ImbResponseItem answer{};
    if (askSerial(serialRow(mcl, loc, QStringLiteral("IMCL"), services), services, answer)) {
        if (answer.IMBUID != 0) {
            // Must precede PalletSerialText below, which reads this ID for the printed serial.
            mcl.UNIQUECONTAINERID = QString::number(answer.IMBUID).left(12);
            changed = true;
        }
        if (!text::clip(answer.LABELBARCODECHAR24).isEmpty()) {
            loc.LABELBARCODECHAR24 = answer.LABELBARCODECHAR24;
            drawn = true;
        }
    }
    const QString serial = PalletSerialText(mcl.UNIQUECONTAINERID, serialLength);
    loc.HUMANREADABLESTR2 = QStringLiteral("99  M  ") + text::clip(loc.MAILERID) + QStringLiteral("  ") + serial.toUpper();
    // As for trays: a code drawn for the pallet is stored with it.
    if ((settings.overwritePallets || drawn) && mcl.LABELBARCODECHAR24 != loc.LABELBARCODECHAR24) {
        mcl.LABELBARCODECHAR24 = loc.LABELBARCODECHAR24;
        changed = true;
    }
    // One write covers a new ID and a new code together.
    if (changed)
        write(mcl, services);
}

} // namespace

QString HumanReadable24(const QString &code, int mailerIdLength)
{
    // For "123456789012345678901234" a mailer ID of 9 gives "123456789 012345678 901234". With 6
    // the characters 16-18 are no part of the ID and stand apart: "123456789 012345 678 901234".
    QString s = code.mid(0, 9) + QLatin1Char(' ') + code.mid(9, 6);
    if (mailerIdLength == 6)
        s += QLatin1Char(' ');
    s += code.mid(15, 3) + QLatin1Char(' ') + code.mid(18, 6);
    return s.left(30);
}

QString PalletTextOfCode(const QString &code)
{
    // A 9 in fourth place marks a 9-digit mailer ID, which moves the split by three:
    // "99M912345678000000123" reads "99  M  912345678  000000123".
    const int d = code.mid(3, 1) == QLatin1String("9") ? 3 : 0;
    return code.mid(0, 2) + QStringLiteral("  ") + code.mid(2, 1) + QStringLiteral("  ") + code.mid(3, 6 + d)
           + QStringLiteral("  ") + code.mid(9 + d, 12 - d);
}

QString PalletSerialText(const QString &uniqueContainerId, int serialLength)
{
    const QString id = text::clip(uniqueContainerId);
    QString serial;
    // The size is tested before at(), which must not be called past the end. "P0001234" yields
    // "0001234", then "1234" without its zeros, and "-----1234" at length 9.
    if (id.size() == 12 && id.at(4) == QLatin1Char('P') && text::allDigits(id.mid(5, 7)))
        serial = id.mid(5, 7);
    else if (id.size() == 8 && id.at(0) == QLatin1Char('P') && text::allDigits(id.mid(1, 7)))
        serial = id.mid(1, 7);
    else
        serial = id.size() > serialLength ? id.right(serialLength) : id;
    if (text::allDigits(serial) && serial.size() <= 7)
        serial = QString::number(serial.toLongLong());
    if (serial.size() < serialLength)
        serial = serial.rightJustified(serialLength, QLatin1Char('-'));
    return serial;
}

void AssignTagCodes(mcont_label &mcl, TagLines &loc, const TagStyle &style, const TagCodeSettings &settings,
                    const TagCodeServices &services)
{
    if ((style.kind == TagKindTray || style.kind == TagKindSack) && style.imTray)
        trayCodes(mcl, loc, settings, services);
    else if (style.kind == TagKindPallet && style.imPallet)
        imPalletCodes(mcl, loc, settings, services);
    else if (style.kind == TagKindPallet)
        plainPalletCodes(mcl, loc, services);
}

TagImageSpec ImageSpecFor(const TagLines &loc, const TagStyle &style, const tagsetup &tco)
{
    TagImageSpec spec;
    if (style.kind == TagKindPallet) {
        spec.resolution = tco.LPALPRINTERRESOLUTION;
        spec.checkCode = true;
        if (style.imPallet) {
            spec.symbology = QStringLiteral("Code128");
            spec.data = QStringLiteral("&#202;") + text::clip(loc.LABELBARCODECHAR24);
            // Set B, because the pallet code can hold a letter, which set C cannot encode.
            spec.codeSet = QStringLiteral("B");
            spec.height = 1020;
            spec.xDim = style.placard4x7 ? tco.RIMCL4X7_XDIM : tco.RIMCL_XDIM;
        } else {
            spec.symbology = QStringLiteral("Code39");
            // Code 39 has capital letters only; plainPalletCodes has already put this text in
            // upper case.
            spec.data = text::clip(loc.HUMANREADABLESTR2);
            spec.height = 1500;
            spec.xDim = 21;
        }
        return spec;
    }
    spec.resolution = tco.LTRAYPRINTERRESOLUTION;
    spec.xDim = tco.RIMTL_XDIM;
    if (style.imTray) {
        spec.symbology = QStringLiteral("Code128");
        spec.data = text::clip(loc.LABELBARCODECHAR24);
        // Set C packs two digits into one symbol character, so 24 digits take 12 characters.
        spec.codeSet = QStringLiteral("C");
        spec.checkCode = true;
        spec.height = 725;
    } else {
        // This symbology encodes digits in pairs and needs an even count, as in the 10-digit code.
        spec.symbology = QStringLiteral("Code25Interleaved");
        spec.data = text::clip(loc.LABELBARCODECHAR10);
        spec.height = 700;
    }
    return spec;
}

int32_t ImageMils(double pixels, int32_t resolution)
{
    // 609 pixels at 203 dots per inch give 609 * 1000 / 203 = 3000. The 64-bit product keeps large
    // counts from overflowing, and the test below keeps a zero resolution out of the division.
    const int64_t px = static_cast<int64_t>(pixels);
    if (resolution <= 0 || px <= 0)
        return 1;
    return static_cast<int32_t>(px * 1000 / resolution);
}
