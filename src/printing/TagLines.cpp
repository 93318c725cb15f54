/*
 * Turns one container tag, with its summary, job, segment and settings records, into the text
 * lines that get printed. BuildTagLines drives the other functions in a fixed order, because some
 * steps read what earlier ones wrote: the ZIP tag depends on the reworded sortation, and the ACT
 * depends on the chosen 10-digit barcode source. The tag record is shared state: its sortation,
 * content line and copy count are rewritten in place. An empty string or a zero count means that
 * the line is not printed.
 */
#include "printing/TagLines.h"

#include "core/containers/LabelLines.h"
#include "core/settings/tagsetup.h"
#include "platform/DayNumbers.h"
#include "platform/StorageFile.h"
#include "platform/Text.h"

namespace {

// The dash counts as part of the number so that a ZIP+4 such as 12345-6789 is taken off in one
// piece.
bool isDigitOrDash(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-');
}


} // namespace

// Swaps two wordings of the same sortation: "Manual" belongs to First Class or Standard letters,
// "Nonautomated" to the rest. A "Manual" tag of class Standard and type Irregular becomes
// "Nonautomated", which ZipTagFor then tests for, so this has to run first. Any other sortation
// stays as it is.
void ApplyPresortWording(mcont_label &mcl)
{
    const QString sort = text::clip(mcl.SORTATION);
    const QString cls = text::clip(mcl.CLS);
    const QString type = text::clip(mcl.TYPE);
    const bool firstOrStandard = cls == QLatin1String("First Class") || cls == QLatin1String("Standard");
    const bool letters = type == QLatin1String("Letters");
    if (sort == QLatin1String("Nonautomated") && firstOrStandard && letters)
        mcl.SORTATION = QStringLiteral("Manual");
    else if (sort == QLatin1String("Manual") && (!firstOrStandard || !letters))
        mcl.SORTATION = QStringLiteral("Nonautomated");
}

// The result depends on the kind of tag: empty for a pallet, upper case without its trailing ZIP
// for an imTray tray or sack, right-justified to 40 characters for other trays and 2-inch sacks,
// and unchanged otherwise.
QString OriginLineFor(const QString &origin, const TagStyle &style)
{
    const QString clipped = text::clip(origin);
    if (style.kind == TagKindPallet)
        return QString();
    const bool tray = style.kind == TagKindTray;
    const bool sack = style.kind == TagKindSack;
    if ((tray || sack) && style.imTray) {
        if (clipped.size() < 10)
            return origin;
        // Walks back from the end over at most ten digits or dashes, the length of a ZIP+4.
        // "Springfield IL 62701-1234" gives "SPRINGFIELD IL ", keeping the blank before the ZIP.
        int start = clipped.size();
        while (start > 0 && clipped.size() - start < 10 && isDigitOrDash(clipped.at(start - 1)))
            --start;
        // Text without trailing digits, or made up of nothing else, is returned unchanged and not
        // put in upper case.
        if (start < clipped.size() && start > 0)
            return clipped.left(start).toUpper();
        return origin;
    }
    // The last argument of rightJustified also cuts longer text, so the line is exactly 40
    // characters wide.
    if (tray || (sack && style.twoInchSack))
        return clipped.rightJustified(40, QLatin1Char(' '), true);
    return origin;
}

// Cuts the destination at the first occurrence of its ZIP, dropping whatever follows: "DALLAS TX
// 75201" with 75201 leaves "DALLAS TX ". A pallet then gets the ZIP back after one blank, so it
// shows there even when the destination text lacked it.
QString DestinationLineFor(const QString &destination, const QString &destZip, bool pallet)
{
    const QString zip = text::clip(destZip);
    QString line = destination;
    if (!zip.isEmpty()) {
        const int at = destination.indexOf(zip);
        // A ZIP at the very start is left in place, since cutting there would leave an empty line.
        if (at >= 1) // found at position 2 or later
            line = destination.left(at);
    }
    if (pallet)
        line = text::clip(line) + QLatin1Char(' ') + destZip;
    return line;
}

// Gives the first three characters of the ZIP tag for one combination of class, type, sortation
// and subtype on trays and sacks, and an empty string for the rest. The test for a leading S is
// case-sensitive, the one for OFF is not.
QString ZipTagFor(const mcont_label &mcl, const TagStyle &style)
{
    if (style.kind != TagKindTray && style.kind != TagKindSack)
        return QString();
    const QString zipTag = mcl.ZIPTAG;
    if (text::clip(mcl.CLS) == QLatin1String("Standard") && text::clip(mcl.TYPE) == QLatin1String("Irregular")
        && text::clip(mcl.SORTATION) == QLatin1String("Nonautomated") && text::clip(mcl.SUBTYPE) == QLatin1String("ADC")
        && !zipTag.startsWith(QLatin1Char('S')) && !zipTag.toUpper().contains(QLatin1String("OFF")))
        return zipTag.left(3);
    return QString();
}

// Pads to three digits and keeps the last three of longer numbers: "7" gives "007", "1234" gives
// "234".
QString RouteNumber3(const QString &route)
{
    const QString r = route.trimmed();
    bool ok = false;
    const long n = r.toLong(&ok);
    if (!ok || n < 0)
        return QStringLiteral("000");
    return QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')).right(3);
}

// Builds the route from its type and a three-digit number, so type "C" and number "7" give "C007".
// This needs a summary whose entry facility type is "D" and both route fields filled. Otherwise a
// tag with ZEBRA set gets "AUTO", and the rest get an empty line.
QString CarrierRouteFor(const mcont_label &mcl, const mcont_summary *mdc, const TagStyle &style)
{
    if (!style.imTray || (style.kind != TagKindTray && style.kind != TagKindSack))
        return QString();
    QString crrt;
    if (mdc && text::clip(mdc->ENTRY_POINT_FACILITY_TYPE) == QLatin1String("D")
        && !text::clip(mcl.ROUTETYPE).isEmpty() && !text::clip(mcl.ROUTENUMBER).isEmpty())
        crrt = text::clip(mcl.ROUTETYPE) + RouteNumber3(mcl.ROUTENUMBER);
    if (crrt.isEmpty() && mcl.ZEBRA)
        crrt = QStringLiteral("AUTO");
    return crrt.left(4);
}

// The ACT needs a barcode source as well as the setting. BuildTagLines passes the source after its
// fallback to BARCODEPRINT, so that value counts too.
QString ActFor(const mcont_label &mcl, const QString &char10, bool actOnLabel)
{
    if (!text::clip(char10).isEmpty() && actOnLabel && !text::clip(mcl.ACT).isEmpty())
        return mcl.ACT;
    return QString();
}

// Prefers the segment's verification facility with its ZIP: five digits are added as they are,
// nine as 12345-6789, and other lengths are left out. The settings' mailer steps in when this
// gives nothing.
QString OriginMailerFor(const msegment *mds, const QString &settingsMailer)
{
    QString mailer;
    if (mds) {
        mailer = text::clip(mds->VERIFICATIONFACILITY);
        const QString zip = text::clip(mds->VERIFICATIONFACILITYZIP);
        if (zip.size() == 5)
            mailer += QLatin1Char(' ') + zip;
        else if (zip.size() == 9)
            mailer += QLatin1Char(' ') + zip.left(5) + QLatin1Char('-') + zip.right(4);
    }
    if (text::clip(mailer).isEmpty())
        mailer = settingsMailer;
    return text::clip(mailer).left(45);
}

// Right-justifies the number to 15 places with four decimals, so 1234.5 becomes "1234.5000" behind
// six blanks.
QString GrossWeightLine(double weight)
{
    if (weight == 0.0)
        return QString();
    const QString number = QString::number(weight, 'f', 4).rightJustified(15, QLatin1Char(' '));
    return text::clip(QStringLiteral("Est. Gross Wgt:") + number) + QStringLiteral(" Lbs");
}

// Day 0 stands for no date, and a day that converts to no valid date also leaves the line out.
QString InHomeLine(int32_t day)
{
    if (day == 0)
        return QString();
    const QDate d = DayNumbers::toDate(day);
    if (!d.isValid())
        return QString();
    return QStringLiteral("In Home Date:  ") + d.toString(QStringLiteral("MM/dd/yyyy"));
}

// Keeps the fixed order of the table and drops zero counts, so the placard lists just what the
// pallet holds.
std::vector<SummaryLine> MotherPalletSummary(const tagcontainer *tcn)
{
    std::vector<SummaryLine> out;
    if (!tcn)
        return out;
    const SummaryLine all[] = {
        {QStringLiteral("#1 Sacks:"), tcn->SACKS1},
        {QStringLiteral("#2 Sacks:"), tcn->SACKS2},
        {QStringLiteral("#3 Sacks:"), tcn->SACKS3},
        {QStringLiteral("1 ft MM Trays:"), tcn->HALFTRAYS},
        {QStringLiteral("2 ft MM Trays:"), tcn->TRAYS},
        {QStringLiteral("2 ft MM Trays (card):"), tcn->TRAYSCARDBOARD},
        {QStringLiteral("2 ft EMM Trays:"), tcn->EMMTRAYS},
        {QStringLiteral("Flat Trays:"), tcn->FLATTRAYS},
        {QStringLiteral("Other:"), tcn->OTHER},
    };
    for (const SummaryLine &l : all)
        if (l.count != 0)
            out.push_back(l);
    return out;
}

// The tag's own count wins over the run's count, and 1 is the last resort. Both zeros are replaced
// in the caller's data, so the chosen number is saved with the tag and the run's count is set for
// later tags.
int32_t CopiesFor(mcont_label &mcl, uint8_t &gloCopies)
{
    if (gloCopies == 0)
        gloCopies = 1;
    if (mcl.COPIES == 0)
        mcl.COPIES = gloCopies;
    return mcl.COPIES;
}

TagLines BuildTagLines(const TagLineInput &in, const TagStyle &style)
{
    // The tag record is required and is dereferenced unchecked; the other records may be null.
    mcont_label &mcl = *in.mcl;
    TagLines loc;
    const bool pallet = style.kind == TagKindPallet;

    // 1. barcode sources
    loc.LABELBARCODECHAR24 = mcl.LABELBARCODECHAR24;
    loc.LABELBARCODECHAR10 = text::clip(mcl.LABELBARCODECHAR10).isEmpty() ? mcl.BARCODEPRINT : mcl.LABELBARCODECHAR10;
    // 2. presort wording, kept in the tag
    ApplyPresortWording(mcl);
    // 3. content line, kept in the tag
    mcl.CONTENTPRINT = BMCtoNDC(mcl.CONTENTPRINT).left(30);
    loc.CONTENTPRINT = mcl.CONTENTPRINT;
    // 4. origin
    loc.ORIGINPRINT = OriginLineFor(mcl.ORIGINPRINT, style);
    // 5. extraneous line
    loc.EXTRANEOUSPRINT = mcl.EXTRANEOUSPRINT;
    // 6. destination and ZIP
    loc.DESTZIP = mcl.DESTZIP;
    loc.DESTINATIONPRINT = DestinationLineFor(mcl.DESTINATIONPRINT, mcl.DESTZIP, pallet).left(30);
    // 8. ACT
    loc.ACT = ActFor(mcl, loc.LABELBARCODECHAR10, in.actOnLabel).left(3);
    // 9. carrier route
    loc.CRRTPRINT = CarrierRouteFor(mcl, in.mdc, style);
    // 10. ZIP tag
    loc.ZIPTAG = ZipTagFor(mcl, style);
    // 11., 12. pallets
    if (pallet) {
        const QString settingsMailer = in.tco ? in.tco->MAILER : QString();
        loc.MAILER = OriginMailerFor(in.mds, settingsMailer);
        if (in.mdh && !text::clip(in.mdh->ORIG_JOB_NO).isEmpty())
            loc.jobNumber = text::clip(in.mdh->ORIG_JOB_NO);
        // Without a summary the pieces stay 0 and the weight and in-home lines stay empty.
        if (in.mdc) {
            loc.pieces = in.mdc->PIECES;
            loc.grossWeightLine = GrossWeightLine(in.mdc->CONTAINERGROSSWGT);
            loc.inHomeLine = InHomeLine(in.mdc->IN_HOME_DATE);
        }
        // An ID of six zeros counts as no pallet number.
        if (text::clip(mcl.DISPLAYCONTAINERID) != QLatin1String("000000"))
            loc.palletNo = text::clip(mcl.DISPLAYCONTAINERID);
        if (text::clip(mcl.CONTAINERTYPE) == QLatin1String("M"))
            loc.summary = MotherPalletSummary(in.tcn);
    }
    // 13. copies
    uint8_t localCopies = 1;
    // Without a run-wide count a local 1 is used, and CopiesFor may write to it without effect
    // elsewhere.
    loc.copies = CopiesFor(mcl, in.gloCopies ? *in.gloCopies : localCopies);
    return loc;
}
