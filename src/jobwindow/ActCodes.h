#pragma once
#include "platform/LabelingListsRecords.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

struct AppContext;

// The ACT code windows' rules, without a window. ZIPs travel as the text
// the lists hold them in (3 or 5 digits), never through a number.

// The library's last error as the windows show it: number, a blank, text.
QString LabelingListErrorText(const AppContext &ctx);

// "ACT Listing...": every ACT row but "XXX", by ZIP, with a four-digit
// locator.
class ActCodeListing {
public:
    explicit ActCodeListing(AppContext &ctx) : ctx_(ctx) {}

    // Fills the list afresh; false (the list empty, the library's error
    // shown) when the library gives nothing.
    bool fill();
    const std::vector<TYPQQNMAILACTINFO> &rows() const { return rows_; }

    // The locator: digits append (four at most), Backspace takes the last
    // one off. Each gives the row to select, or -1.
    int typeDigit(QChar digit);
    int backspace();
    QString locator() const { return locator_; }

    // Change of the row's code: newCode(current code, ZIP text) asks for it
    // and answers blank to leave it. A code the library refuses is shown
    // ("Update ACT code failed...") and the row keeps its code.
    enum class Change { NoRow, Unchanged, Stored, Refused };
    Change change(int row, const std::function<QString(const QString &, const QString &)> &newCode);

    // The code of a row; blank for no row.
    QString codeAt(int row) const;

private:
    int locate() const;
    AppContext &ctx_;
    std::vector<TYPQQNMAILACTINFO> rows_;
    QString locator_;
};

// The row of the settings' ACT listing.
struct QRESULTMAILACT {
    int32_t MAILACTID = 0;
    int32_t ZIP = 0;
    QString CODE;    // 3
    QString ZIPTEXT; // the ZIP as listed
};

// "Act Listing..." of the settings: every ACT entry by ZIP.
class SettingsActListing {
public:
    explicit SettingsActListing(AppContext &ctx) : ctx_(ctx) {}
    // Empties the list and fills it; when the library does not answer, its
    // error is shown and the list stays empty.
    bool fill();
    const std::vector<QRESULTMAILACT> &rows() const { return rows_; }

private:
    AppContext &ctx_;
    std::vector<QRESULTMAILACT> rows_;
};

// "qnll UpdMailAct": what the window opens on for a ZIP text.
struct UpdMailActStart {
    bool open = false; // false: the window closes at once with 0
    QString zip;       // the listed ZIP that answers
    QString code;      // its code; blank when the library did not answer
};
UpdMailActStart PrepareUpdMailAct(AppContext &ctx, const QString &zip);
// "&Ok": stores the code; 0 with the library's error shown.
int32_t StoreUpdMailAct(AppContext &ctx, const QString &zip, const QString &code);
