#pragma once
#include <QString>

// Texts of the report dialogs and progress windows, section
// "DISPLAY STRINGS 2.0" of a settings file.
struct ReportDisplayStrings {
    QString ProgWinTitlePrvw;
    QString ProgWinTitlePrnt;
    QString ProgWinPctText;
    QString ProgWinRecText;
    QString ProgWinUsrText;
    QString PrinterDlgTitle;
    QString AskPrvwDialogTitle;
    QString AskPrvwDialogText;
    QString CancelAreYouSureTitle;
    QString CancelAreYouSureText;
    QString CancelPrvwPartialTitle;
    QString CancelPrvwPartialText;
    QString NoDfltPrtrTitle;
    QString NoDfltPrtrText;
    QString NothingToPrvwTitle;
    QString NothingToPrvwText;
    QString NothingToPrntTitle;
    QString NothingToPrntText;
    QString AsciiOutTitle;
    QString AsciiOutMasks;
    QString DynLblErrTitle;
    QString DynLblErrText1;
    QString DynLblErrText2;
    QString ButtonYesNoCancel;
    QString ButtonYesNo;
    QString ButtonYes;
    QString ButtonYesNoIgnore;
    QString ButtonOk;
};

// Reads the texts from iniFile (the full path, never cut; a blank name or a
// missing file or section gives every default).
ReportDisplayStrings LoadReportDisplayStrings(const QString &iniFile, const QString &userText,
                                              const QString &previewTitle,
                                              const QString &previewQuestion);
