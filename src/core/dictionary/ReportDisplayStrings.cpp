#include "core/dictionary/ReportDisplayStrings.h"

#include "platform/ProfileFile.h"

#include <QFileInfo>

ReportDisplayStrings LoadReportDisplayStrings(const QString &iniFile, const QString &userText,
                                              const QString &previewTitle, const QString &previewQuestion)
{
    const QString file = iniFile.trimmed();
    const bool readable = !file.isEmpty() && QFileInfo::exists(file);
    ProfileFile ini(readable ? file : QString());
    const QString section = QStringLiteral("DISPLAY STRINGS 2.0");
    auto get = [&](const char *key, const QString &def) {
        return readable ? ini.get(section, QString::fromLatin1(key), def) : def;
    };
    ReportDisplayStrings s;
    s.ProgWinTitlePrvw = get("ProgWinTitlePrvw", QStringLiteral("Generating Report"));
    s.ProgWinTitlePrnt = get("ProgWinTitlePrnt", QStringLiteral("Printing Report"));
    s.ProgWinPctText = get("ProgWinPctText", QStringLiteral("% Completed"));
    s.ProgWinRecText = get("ProgWinRecText", QStringLiteral("Records Read"));
    s.ProgWinUsrText = get("ProgWinUsrText", userText);
    s.PrinterDlgTitle = get("PrinterDlgTitle", QStringLiteral("Report Destination"));
    s.AskPrvwDialogTitle = get("AskPrvwDialogTitle", previewTitle);
    s.AskPrvwDialogText = get("AskPrvwDialogText", previewQuestion);
    s.CancelAreYouSureTitle = get("CancelAreYouSureTitle", QStringLiteral("Question"));
    s.CancelAreYouSureText = get("CancelAreYouSureText", QStringLiteral("Are you sure you want to CANCEL this Report?"));
    s.CancelPrvwPartialTitle = get("CancelPrvwPartialTitle", QStringLiteral("Question"));
    s.CancelPrvwPartialText = get("CancelPrvwPartialText",
                                  QStringLiteral("Report Cancellation Requested!||Preview Report generated so far?"));
    s.NoDfltPrtrTitle = get("NoDfltPrtrTitle", QStringLiteral("WARNING!"));
    s.NoDfltPrtrText = get("NoDfltPrtrText",
                           QStringLiteral("Warning:  No DEFAULT Printer Driver Found!||Printing may not occur correctly "
                                          "(or at all)|without a Default printer assigned.||Use CONTROL PANEL "
                                          "(PRINTERS) to set a|printer as your Default.||Continue with report anyway?"));
    s.NothingToPrvwTitle = get("NothingToPrvwTitle", QStringLiteral("NOTE..."));
    s.NothingToPrvwText = get("NothingToPrvwText", QStringLiteral("Nothing to Preview."));
    s.NothingToPrntTitle = get("NothingToPrntTitle", QStringLiteral("NOTE..."));
    s.NothingToPrntText = get("NothingToPrntText", QStringLiteral("Nothing to Print."));
    s.AsciiOutTitle = get("AsciiOutTitle", QStringLiteral("Save to what Filename?"));
    s.AsciiOutMasks = get("AsciiOutMasks", QStringLiteral("Text|*.TXT|All Files|*.*"));
    s.DynLblErrTitle = get("DynLblErrTitle", QStringLiteral("Problem!"));
    s.DynLblErrText1 = get("DynLblErrText1", QStringLiteral("Sorry!||"));
    s.DynLblErrText2 = get("DynLblErrText2", QStringLiteral("||Does not support paper type:"));
    s.ButtonYesNoCancel = get("ButtonYesNoCancel", QStringLiteral("&Yes|&No|&Cancel"));
    s.ButtonYesNo = get("ButtonYesNo", QStringLiteral("&Yes|&No"));
    s.ButtonYes = get("ButtonYes", QStringLiteral("&Yes"));
    s.ButtonYesNoIgnore = get("ButtonYesNoIgnore", QStringLiteral("&Yes|&No|&Ignore"));
    s.ButtonOk = get("ButtonOk", QStringLiteral("&Ok"));
    return s;
}
