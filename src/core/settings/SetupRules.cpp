#include "core/settings/SetupRules.h"

#include "core/AppContext.h"
#include "core/settings/Settings.h"
#include "platform/Text.h"

void ApplyIntelligentMailRule(AppContext &ctx, bool participate)
{
    ctx.imb.PARTICIPATEINIMB = participate ? 1 : 0;
    if (participate) {
        ctx.imb.PRINTIMTB = 1;
        ctx.imb.PRINTIMCB = 1;
        return;
    }
    ctx.imb.PRINTIMTB = 0;
    ctx.imb.PRINTIMCB = 0;
    ctx.imb.OVERWRITEPALLETSWITHUCID = 0;
    ctx.imb.OVERWRITETRAYSACKSLABEL24 = 0;
    ctx.tco.BPP4X7 = 0;
}

void ResetBarcodeDefaults(tagsetup &tco, BarcodeDefaults which)
{
    switch (which) {
    case BarcodeDefaults::TraySackLaser:
        tco.LTRAYPRINTERRESOLUTION = 600;
        tco.RIMTL_XDIM = 14.0;
        tco.RCHAR10_XDIM = 14.778;
        tco.RCHAR10_RATIO = 2.5;
        break;
    case BarcodeDefaults::TraySackThermal:
        tco.LTRAYPRINTERRESOLUTION = 203;
        tco.RIMTL_XDIM = 14.778;
        tco.RCHAR10_XDIM = 14.778;
        tco.RCHAR10_RATIO = 2.7;
        break;
    case BarcodeDefaults::PalletLaser:
        tco.LPALPRINTERRESOLUTION = 600;
        tco.RIMCL_XDIM = 23;
        tco.RIMCL4X7_XDIM = 21;
        break;
    }
}

QString StartupOptionText(uint8_t startup)
{
    return startup == 1 ? QStringLiteral("View Last Print Job") : QStringLiteral("Normal");
}

QString MailerIdEntryText(int32_t mailerId)
{
    if (mailerId > 0 && mailerId < 900000)
        return QStringLiteral("%1").arg(mailerId, 6, 10, QLatin1Char('0'));
    return QString::number(mailerId);
}

MailerIdEntry CheckMailerIdEntry(const QString &typed, bool intelligentMail)
{
    MailerIdEntry e;
    const QString t = typed.trimmed();
    const QString rule = QStringLiteral("The Mailer ID must be six digits not beginning with 9, "
                                        "or nine digits beginning with 9.");
    if (t.isEmpty() || (text::allDigits(t) && t.toLongLong() == 0)) {
        if (intelligentMail) {
            e.message = QStringLiteral("Please enter Mailer ID.|") + rule;
            return e;
        }
        e.ok = true;
        return e;
    }
    if (!text::allDigits(t) || t.size() > 9) {
        e.message = rule;
        return e;
    }
    const int32_t v = t.toInt();
    // Leading zeros only ever belong to a 6-digit ID.
    if ((v < 900000 && t.size() <= 6) || (v >= 900000000 && t.size() == 9)) {
        e.ok = true;
        e.value = v;
        return e;
    }
    e.message = QStringLiteral("%1 is not a Mailer ID.|").arg(t) + rule;
    return e;
}

SetupCheck CheckSetupForOk(const AppContext &ctx, const QString &typedMailerId)
{
    SetupCheck c;
    const QString code = text::clip(ctx.tco.GCAPROVIDERCODE);
    if (ctx.tco.BOPTIONTOOVERRIDEMDUCID && code.isEmpty()) {
        c.refusal = SetupRefusal::LicenseCodeMissing;
        c.message = QStringLiteral("Please enter User License Code.");
        return c;
    }
    if (code.size() >= 1 && code.size() <= 3) {
        c.refusal = SetupRefusal::LicenseCodeLength;
        c.message = QStringLiteral("User License Code must be 4 characters long.");
        return c;
    }
    const MailerIdEntry m = CheckMailerIdEntry(typedMailerId, ctx.imb.PARTICIPATEINIMB != 0);
    if (!m.ok) {
        c.refusal = SetupRefusal::MailerId;
        c.message = m.message;
        return c;
    }
    c.mailerId = m.value;
    return c;
}

bool AcceptSetup(AppContext &ctx)
{
    if (!SaveSettings(ctx))
        return false;
    ctx.glo.CONTINUOUS_INSERT = ctx.tco.CONTINUOUS_INSERT;
    ctx.glo.PRINT_ON_ENTER = ctx.tco.PRINT_ON_ENTER;
    ctx.glo.PRINT_ACT = ctx.tco.PRINT_ACT;
    ctx.glo.ACT_ON_LABEL = ctx.tco.ACT_ON_LABEL;
    return true;
}

bool TakeMailDatFolder(tagsetup &tco, const QString &folder, QString *message)
{
    constexpr int kWidth = 260;   // TCO:MAILDAT_DIRECTORY
    if (folder.size() > kWidth) {
        if (message)
            *message = QStringLiteral("The folder %1 has a name longer than %2 characters. "
                                      "Please choose a folder with a shorter name.")
                           .arg(folder)
                           .arg(kWidth);
        return false;
    }
    tco.MAILDAT_DIRECTORY = folder;
    return true;
}

void TagDefaultCascade::fill(const tagsetup &tco)
{
    refill(Class, tco.DEF_CLASS);
    refill(PieceType, tco.DEF_PIECE);
    refill(PresortLevel, tco.DEF_PRESORT);
    refill(Preparation, tco.DEF_PREPARATION);
}

void TagDefaultCascade::select(int level, int index)
{
    if (level < 0 || level >= kLevels || index < 0 || index >= entries_[level].size())
        return;
    if (selected_[level] == index)
        return;
    selected_[level] = index;
    for (int below = level + 1; below < kLevels; ++below)
        refill(below, QString());
}

QString TagDefaultCascade::selectedText(int level) const
{
    const int i = selected_[level];
    return i >= 0 && i < entries_[level].size() ? entries_[level][i] : QString();
}

void TagDefaultCascade::refill(int level, const QString &current)
{
    QStringList rows;
    switch (level) {
    case Class: rows = lists_.classes(); break;
    case PieceType: rows = lists_.pieceTypes(selectedText(Class)); break;
    case PresortLevel: rows = lists_.presortLevels(selectedText(Class), selectedText(PieceType)); break;
    case Preparation:
        rows = lists_.preparations(selectedText(Class), selectedText(PieceType), selectedText(PresortLevel));
        break;
    default: return;
    }
    rows.sort(Qt::CaseInsensitive);
    entries_[level] = rows;
    const QString want = text::clip(current);
    int at = want.isEmpty() ? -1 : int(rows.indexOf(want));
    if (at < 0 && !rows.isEmpty())
        at = 0;
    selected_[level] = at;
}

void TagDefaultCascade::takeInto(tagsetup &tco) const
{
    QString *fields[kLevels] = {&tco.DEF_CLASS, &tco.DEF_PIECE, &tco.DEF_PRESORT, &tco.DEF_PREPARATION};
    for (int level = 0; level < kLevels; ++level)
        if (selected_[level] >= 0)
            *fields[level] = selectedText(level).left(40);
}

