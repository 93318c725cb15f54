#include "core/containers/LabelLines.h"

#include "core/containers/ContainerTypes.h"
#include "core/dictionary/GlobalTables.h"
#include "core/dictionary/JobTables.h"
#include "core/settings/tagsetup.h"
#include "platform/StorageFile.h"
#include "platform/Text.h"

namespace {

bool blank(const QString &s) { return s.trimmed().isEmpty(); }

QString leftTrimmed(const QString &s)
{
    qsizetype i = 0;
    while (i < s.size() && s.at(i) == QLatin1Char(' '))
        ++i;
    return s.mid(i);
}

// A text held in a fixed-width field: cut to the width, trailing blanks gone.
QString fit(const QString &s, int width) { return text::fit(s, width).toString(); }

// A text padded to its field width, as it sits in the record buffer.
QString padded(const QString &s, int width) { return s.leftJustified(width, QLatin1Char(' '), true); }

QString replaceFirst(const QString &text, const QString &from, const QString &to)
{
    QString out = text.left(40);
    const qsizetype at = out.indexOf(from);
    if (at >= 0)
        out.replace(at, from.size(), to);
    return out.left(40);
}

const ContainerLevelRow kLevels[] = {
    {'A', "Carrier Route", "Basic Carrier Route", "Carrier Route", "Carrier Route", true, true},
    {'B', "5-Digit", "5-Digit Carrier Routes", "5-Digit Carrier Routes", "5-Digit", true, true},
    {'C', "5-Digit", "3-Digit Carrier Routes", "3-Digit Carrier Routes", "5-Digit", true, true},
    {'D', "3-Digit", "5-Digit", "5-Digit", "3-Digit", false, false},
    {'E', "5-Digit Carrier Routes", "3-Digit", "3-Digit", "5-Digit Carrier Routes", false, false},
    {'F', "SCF", "", "", "SCF", false, false},
    {'G', "5-Digit Scheme", "", "", "5-Digit Scheme", false, false},
    {'H', "Destination ASF", "3-Digit", "3-Digit", "Destination ASF", false, false},
    {'I', "Destination NDC", "", "", "Destination NDC", false, false},
    {'J', "Mixed NDC", "SCF", "", "Mixed NDC", false, false},
    {'K', "", "ADC", "", "", false, false},
    {'L', "ADC", "5-Digit Scheme", "5-Digit Scheme", "ADC", false, false},
    {'M', "Mixed ADC", "Mixed ADC", "", "Mixed ADC", false, false},
    {'N', "SCF", "", "", "SCF", false, false},
    {'O', "", "", "ADC", "", false, false},
    {'P', "", "Destination NDC", "", "", false, false},
    {'Q', "", "Mixed NDC", "", "", false, false},
    {'R', "", "FSS Scheme", "FSS Scheme", "", false, false},
    {'S', "FSS Scheme", "5-Digit Scheme", "", "FSS Scheme", false, false},
    {'T', "", "FSS Facility", "FSS Facility", "", false, false},
    {'V', "", "", "Mixed ADC", "", false, false},
    {'W', "", "", "Mixed AADC", "", false, false},
    {'X', "FSS Facility", "", "", "FSS Facility", false, false},
    {'Y', "", "", "AADC", "", false, false},
    {'Z', "", "", "3-Digit / 3-Digit Scheme", "", false, false},
};

QDateTime nowOf(const LabelLineEnv &env)
{
    return env.now ? env.now() : QDateTime::currentDateTime();
}

} // namespace

const ContainerLevelRow *containerLevelTable(int *count)
{
    if (count)
        *count = int(sizeof(kLevels) / sizeof(kLevels[0]));
    return kLevels;
}

QString BMCtoNDC(const QString &text)
{
    return replaceFirst(text, QStringLiteral("BMC"), QStringLiteral("NDC"));
}

QString NDCtoBMC(const QString &text)
{
    return replaceFirst(text, QStringLiteral("NDC"), QStringLiteral("BMC"));
}

QString formatPieces(int32_t pieces)
{
    const bool negative = pieces < 0;
    QString digits = QString::number(negative ? -int64_t(pieces) : int64_t(pieces));
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, QLatin1Char(','));
    if (negative)
        digits.prepend(QLatin1Char('-'));
    return digits;
}

void SetLabelClassTexts(mcont_label &mcl, const msegment &mds, const mcont_summary &mdc)
{
    const QString classCode = mds.CLASS_DEF_PREP.trimmed();
    if (classCode == QLatin1String("1"))
        mcl.CLS = QStringLiteral("First Class");
    else if (classCode == QLatin1String("2"))
        mcl.CLS = mds.NEWSPAPER_TREATMENT.trimmed() == QLatin1String("Y")
                      ? QStringLiteral("News") : QStringLiteral("Periodicals");
    else if (classCode == QLatin1String("3"))
        mcl.CLS = QStringLiteral("Standard");
    else if (classCode == QLatin1String("4"))
        mcl.CLS = QStringLiteral("Package Services");
    else if (classCode == QLatin1String("D"))
        mcl.CLS = QStringLiteral("Priority");

    const bool zebra = mcl.ZEBRA != 0;
    if (zebra)
        mcl.SORTATION = QStringLiteral("Automated");

    const QString &content = mcl.CONTENTPRINT;
    const QString cls = text::clip(mcl.CLS);
    const QString category = mds.PROCESSING_CATEGORY.trimmed();
    auto isClass = [&](const char *c) { return cls == QLatin1String(c); };
    auto bpmOrNonauto = [&] {
        return isClass("Package Services") ? QStringLiteral("Bound Printed Matter")
                                           : QStringLiteral("Nonautomated");
    };

    if (content.contains(QLatin1String("IRREG"))) {
        mcl.TYPE = QStringLiteral("Irregular");
        mcl.SORTATION = bpmOrNonauto();
    } else if (content.contains(QLatin1String("PARCELS"))) {
        mcl.TYPE = QStringLiteral("Parcels");
        if (isClass("First Class")) {
            mcl.SORTATION = QStringLiteral("Presorted");
        } else {
            mcl.CLS = QStringLiteral("Priority");
            mcl.SORTATION = QStringLiteral("Regular");
        }
    } else if (content.contains(QLatin1String("DROP SHIP"))) {
        mcl.TYPE = QStringLiteral("Drop Shipment");
        mcl.CLS = QStringLiteral("Priority");
        mcl.SORTATION = QStringLiteral("Regular");
    } else if (content.contains(QLatin1String("MANUAL"))) {
        mcl.TYPE = QStringLiteral("Letters");
        mcl.SORTATION = QStringLiteral("Manual");
    } else if (category == QLatin1String("LT") || category == QLatin1String("CD")) {
        mcl.TYPE = QStringLiteral("Letters");
        if (!zebra) {
            if (content.contains(QLatin1String("UPGR")))
                mcl.SORTATION = QStringLiteral("Upgradable");
            else if (isClass("First Class") || isClass("Standard"))
                SortationFromUpgradeable(mcl, mdc);
            else if (isClass("Priority"))
                mcl.SORTATION = QStringLiteral("Regular");
            else
                mcl.SORTATION = QStringLiteral("Nonautomated");
        }
    } else if (category == QLatin1String("FL")) {
        mcl.TYPE = QStringLiteral("Flats");
        if (!zebra) {
            if (isClass("First Class"))
                mcl.SORTATION = QStringLiteral("Presorted");
            else if (isClass("Package Services"))
                mcl.SORTATION = QStringLiteral("Bound Printed Matter");
            else if (content.contains(QLatin1String("FSS")))
                mcl.SORTATION = (isClass("Periodicals") || isClass("News") || isClass("Standard"))
                                    ? QStringLiteral("Merged") : QStringLiteral("Nonautomated");
            else if (isClass("Priority"))
                mcl.SORTATION = QStringLiteral("Regular");
            else
                mcl.SORTATION = QStringLiteral("Nonautomated");
        }
    } else if (category == QLatin1String("IR") || category == QLatin1String("NP")) {
        mcl.TYPE = QStringLiteral("Irregular");
        mcl.SORTATION = bpmOrNonauto();
    } else if (category == QLatin1String("MP")) {
        mcl.TYPE = QStringLiteral("Machinable");
        mcl.SORTATION = QStringLiteral("DNDC Rate");
    } else if (category == QLatin1String("NA")) {
        mcl.TYPE = QStringLiteral("NFM<6oz");
        mcl.SORTATION = QStringLiteral("Nonautomated");
    } else if (category == QLatin1String("NB")) {
        mcl.TYPE = QStringLiteral("NFM>=6oz");
        mcl.SORTATION = QStringLiteral("Nonautomated");
    }

    // Level text from the container level code.
    const QString level = mdc.CONTAINER_LEVEL.left(2);
    char branch = 0;
    if (IsContainerTypeM(mcl.CONTAINERTYPE))
        branch = 'M';
    else if (IsSackType(mcl.CONTAINERTYPE))
        branch = 'S';
    else if (IsTrayType(mcl.CONTAINERTYPE))
        branch = 'T';
    else if (IsPalletType(mcl.CONTAINERTYPE))
        branch = 'P';
    if (branch && level.size() == 2 && level.at(0) == QLatin1Char(branch)) {
        for (const ContainerLevelRow &row : kLevels) {
            if (level.at(1) != QLatin1Char(row.letter))
                continue;
            const char *text = branch == 'M' ? row.mother
                             : branch == 'S' ? row.sack
                             : branch == 'T' ? row.tray : row.pallet;
            if (*text) {
                mcl.SUBTYPE = QString::fromLatin1(text);
                if ((branch == 'S' && row.sackRoute) || (branch == 'T' && row.trayRoute))
                    mcl.ROUTETYPE = QStringLiteral("C");
            }
            break;
        }
    }
    if (level == QLatin1String("AH"))
        mcl.SUBTYPE = QStringLiteral("Origin MxADC");
}

void FillLabelLines(mcont_label &mcl, const TYPQQNCININFO &entry, uint8_t singleTag,
                    const LabelLineEnv &env)
{
    if (blank(mcl.CLS) || blank(mcl.TYPE) || blank(mcl.SORTATION) || blank(mcl.SUBTYPE))
        return;
    if (blank(mcl.ZIPCODE)) {
        mcl.CONTENTPRINT.clear();
        mcl.DESTINATIONPRINT.clear();
        return;
    }
    const bool pallet = IsPalletType(mcl.CONTAINERTYPE);
    const QString palletContent = pallet ? mcl.CONTENTPRINT : QString();

    mcl.ZEBRA = entry.ISZEBRA ? 1 : 0;
    const bool carrierRoute = mcl.SUBTYPE.toUpper().contains(QLatin1String("CARRIER ROUTE"))
                              || !blank(mcl.ROUTETYPE);
    if (!blank(entry.CONTENTS))
        mcl.CONTENTPRINT = fit(BMCtoNDC(entry.CONTENTS), 30);

    QString cin = padded(entry.CIN, 3) + QLatin1Char(' ');
    mcl.DESTINATIONPRINT = fit(text::clip(entry.CITY) + QLatin1Char(' ') + entry.STATEID, 30);
    QString zip = padded(blank(entry.ZIPCODE) ? entry.ZIPKEY : entry.ZIPCODE, 5);

    if (entry.ISMXD) {
        const QString line = mcl.DESTINATIONPRINT;
        if (line.startsWith(QLatin1String("SCF ")) || line.startsWith(QLatin1String("ADC "))
            || line.startsWith(QLatin1String("MXD ")))
            mcl.DESTINATIONPRINT = fit(QStringLiteral("MXD ") + line.mid(4), 30);
        else if (!line.startsWith(QLatin1String("OMX ")))
            mcl.DESTINATIONPRINT = fit(QStringLiteral("MXD ") + line, 30);
    }

    if (entry.ZIPTAG.startsWith(QLatin1Char('S'))) {
        const qsizetype at = entry.ZIPTAG.toUpper().indexOf(QLatin1String("SCHEME"));
        mcl.ZIPTAG = at >= 0 ? fit(entry.ZIPTAG.mid(at), 20) : QStringLiteral("SCHEME");
    }

    if (padded(entry.CIN, 3).mid(1, 2).toUpper() == QLatin1String("CX")) {
        if (entry.ZIPTAG.startsWith(QLatin1Char('S'))) {
            cin.replace(1, 2, QStringLiteral("43"));
            mcl.CONTENTPRINT = fit(text::clip(mcl.CONTENTPRINT) + QStringLiteral(" BC ") + mcl.ZIPTAG, 30);
        } else if (entry.DIGITS == 3) {
            cin.replace(1, 2, QStringLiteral("44"));
            mcl.CONTENTPRINT = fit(text::clip(mcl.CONTENTPRINT) + QStringLiteral(" 3D BC"), 30);
        }
    }

    if (carrierRoute) {
        if (blank(mcl.ROUTETYPE))
            mcl.ROUTETYPE = QStringLiteral("C");
        if (!blank(mcl.ROUTENUMBER)) {
            bool ok = false;
            const int route = mcl.ROUTENUMBER.trimmed().toInt(&ok);
            const QString routeText = ok ? QStringLiteral("%1").arg(route, 3, 10, QLatin1Char('0'))
                                         : mcl.ROUTENUMBER.trimmed().rightJustified(3, QLatin1Char('0'));
            mcl.CONTENTPRINT = fit(text::clip(mcl.CONTENTPRINT) + QLatin1Char(' ')
                                       + mcl.ROUTETYPE.left(1) + routeText.right(3), 30);
        }
    }

    mcl.DESTZIP = fit(zip, 5);
    if (!blank(zip) && zip.at(3) == QLatin1Char(' '))
        zip = zip.left(3) + QStringLiteral("00");

    const QString day = padded(env.deliveryDay, 1).left(1);
    if (IsTrayType(mcl.CONTAINERTYPE)) {
        QString last;
        const uint8_t code = mcl.ENCLOSEDMAILCODE;
        if (code == 0) {
            last = padded(entry.PCODE, 2).mid(1, 1);
        } else {
            const bool first = text::clip(mcl.CLS) == QLatin1String("First Class");
            last = (code == 1 || code == 2 || ((code == 3 || code == 4) && first))
                       ? QStringLiteral("1") : QStringLiteral("7");
            mcl.ZEBRA = (code == 1 || code == 3 || code == 4 || code == 5) ? 1 : 0;
        }
        mcl.LABELBARCODECHAR10 = fit(zip + text::clip(cin) + day + last, 10);
    } else if (IsSackType(mcl.CONTAINERTYPE)) {
        mcl.LABELBARCODECHAR10 = fit(zip + cin, 10);
    } else if (pallet && env.tlg.IMPORTED) {
        mcl.CONTENTPRINT = palletContent;
    }

    BuildExtraneousLine(mcl, 0, singleTag, env);
}

void BuildExtraneousLine(mcont_label &mcl, int32_t pieces, uint8_t singleTag,
                         const LabelLineEnv &env)
{
    const tagsetup &tco = env.tco;
    if (env.tlg.IMPORTED && tco.EXTRANEOUSOVERRIDE)
        return;
    if (!tco.CONTAINER_ID && !tco.PIECES && !tco.PACKAGES && !tco.JOBNUMBER && !tco.DATE
        && !tco.TIME && blank(tco.USER_FIELD1) && blank(tco.USER_FIELD2) && blank(tco.USER_FIELD3))
        return;

    QString line;
    auto store = [&](const QString &text) { line = text.left(40); };
    // label: what starts a blank line; separator: what joins a piece to a
    // line that holds something already.
    auto append = [&](const QString &label, const QString &separator, const QString &piece) {
        if (blank(line))
            store(label + piece);
        else
            store(text::clip(line) + separator + piece);
    };

    if (tco.CONTAINER_ID && !singleTag)
        store(leftTrimmed(mcl.DISPLAYCONTAINERID));
    if (tco.PIECES && pieces != 0)
        append(QStringLiteral("Pcs: "), QStringLiteral(" Pcs: "), formatPieces(pieces));
    if (tco.PACKAGES)
        append(QStringLiteral("Pkg: "), QStringLiteral(" Pkg: "), tco.USER_FIELD4);
    if (tco.JOBNUMBER && !singleTag)
        append(QStringLiteral("Job: "), QStringLiteral(" Job: "), text::clip(env.tlg.JOBNUMBER));
    const QDateTime now = nowOf(env);
    if (tco.DATE)
        append(QString(), QStringLiteral(" "), now.date().toString(QStringLiteral("yyMMdd")));
    if (tco.TIME)
        append(QString(), QStringLiteral(" "), now.time().toString(QStringLiteral("HHmm")));
    const QString *prompts[] = {&tco.USER_PROMPT1, &tco.USER_PROMPT2, &tco.USER_PROMPT3};
    const QString *values[] = {&tco.USER_FIELD1, &tco.USER_FIELD2, &tco.USER_FIELD3};
    for (int i = 0; i < 3; ++i) {
        if (blank(*values[i]))
            continue;
        const QString item = blank(*prompts[i]) ? *values[i]
                                                : text::clip(*prompts[i]) + QLatin1Char(' ') + *values[i];
        append(QString(), QStringLiteral(" "), item);
    }
    mcl.EXTRANEOUSPRINT = text::clip(line);
}
