#include "jobwindow/ActCodes.h"

#include "core/AppContext.h"
#include "core/support/Messages.h"
#include "core/support/WaitCursor.h"
#include "platform/LabelingLists.h"

#include <algorithm>

namespace {

// ZIP order: "021" (021xx) after "00021", a prefix before its own ZIPs.
bool zipBefore(const QString &a, const QString &b)
{
    const QString pa = a.leftJustified(5, QLatin1Char('0'));
    const QString pb = b.leftJustified(5, QLatin1Char('0'));
    if (pa != pb)
        return pa < pb;
    return a.size() < b.size();
}

template <class Row>
void sortByZip(std::vector<Row> &rows)
{
    std::stable_sort(rows.begin(), rows.end(),
                     [](const Row &a, const Row &b) { return zipBefore(a.ZIPTEXT, b.ZIPTEXT); });
}

void showError(AppContext &ctx, const QString &title = {}, Msg::Icon icon = Msg::Icon::None)
{
    if (ctx.messages)
        ctx.messages->show(LabelingListErrorText(ctx), title, icon, Msg::Ok, Msg::Ok);
}

// Every ACT code of the lists, read under the wait cursor; false, and the
// lists' error shown, when there is none.
bool readActCodes(AppContext &ctx, std::vector<TYPQQNMAILACTINFO> &queue)
{
    int32_t count = 0;
    {
        WaitCursor wait;
        if (ctx.lists)
            count = ctx.lists->listMailAct(QString(), QString(), queue);
    }
    if (count == 0) {
        showError(ctx);
        return false;
    }
    return true;
}

} // namespace

QString LabelingListErrorText(const AppContext &ctx)
{
    if (!ctx.lists)
        return QStringLiteral("%1 The labeling lists are not loaded.").arg(int(LabelingLists::NotLoaded));
    return QString::number(ctx.lists->lastErrNo()) + QLatin1Char(' ') + ctx.lists->lastErrMsg();
}

bool ActCodeListing::fill()
{
    rows_.clear();
    std::vector<TYPQQNMAILACTINFO> queue;
    if (!readActCodes(ctx_, queue))
        return false;
    for (TYPQQNMAILACTINFO &r : queue)
        if (r.CODE.trimmed().toUpper() != QLatin1String("XXX"))
            rows_.push_back(std::move(r));
    sortByZip(rows_);
    return true;
}

int ActCodeListing::locate() const
{
    if (rows_.empty())
        return -1;
    if (locator_.isEmpty())
        return 0;
    // The first row at or after the typed digits, read as the start of a ZIP.
    const QString want = locator_.leftJustified(5, QLatin1Char('0'));
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].ZIPTEXT.leftJustified(5, QLatin1Char('0')) >= want)
            return int(i);
    return -1;
}

int ActCodeListing::typeDigit(QChar digit)
{
    if (digit.isDigit() && locator_.size() < 4)
        locator_ += digit;
    return locate();
}

int ActCodeListing::backspace()
{
    locator_.chop(1);
    return locate();
}

QString ActCodeListing::codeAt(int row) const
{
    if (row < 0 || size_t(row) >= rows_.size())
        return {};
    return rows_[size_t(row)].CODE;
}

ActCodeListing::Change ActCodeListing::change(int row,
                                              const std::function<QString(const QString &, const QString &)> &newCode)
{
    if (row < 0 || size_t(row) >= rows_.size())
        return Change::NoRow;
    TYPQQNMAILACTINFO &r = rows_[size_t(row)];
    const QString code = newCode ? newCode(r.CODE, r.ZIPTEXT).trimmed() : QString();
    if (code.isEmpty())
        return Change::Unchanged;
    if (!ctx_.lists || !ctx_.lists->updMailAct(r.ZIPTEXT, code)) {
        showError(ctx_, QStringLiteral("Update ACT code failed..."), Msg::Icon::Exclamation);
        return Change::Refused;
    }
    r.CODE = code.toUpper();
    return Change::Stored;
}

bool SettingsActListing::fill()
{
    rows_.clear();
    std::vector<TYPQQNMAILACTINFO> queue;
    if (!readActCodes(ctx_, queue))
        return false;
    for (const TYPQQNMAILACTINFO &r : queue)
        rows_.push_back({r.MAILACTID, r.ZIP, r.CODE, r.ZIPTEXT});
    sortByZip(rows_);
    return true;
}

UpdMailActStart PrepareUpdMailAct(AppContext &ctx, const QString &zip)
{
    UpdMailActStart start;
    if (zip.trimmed().isEmpty())
        return start;
    start.zip = zip.trimmed();
    std::vector<TYPQQNMAILACTINFO> queue;
    const int32_t count = ctx.lists ? ctx.lists->listMailAct(start.zip, QString(), queue) : 0;
    if (count > 0 && !queue.empty()) {
        start.open = true;
        start.zip = queue.front().ZIPTEXT;
        start.code = queue.front().CODE;
        return start;
    }
    if (ctx.lists && ctx.lists->lastErrNo() == LabelingLists::NothingFound) {
        // The library answered, without a row.
        if (ctx.messages)
            ctx.messages->show(QStringLiteral("Something Bad Happened and the Queue isn't filled"), QString(),
                               Msg::Icon::None, Msg::Ok, Msg::Ok);
        return start;
    }
    showError(ctx);
    start.open = true;
    return start;
}

int32_t StoreUpdMailAct(AppContext &ctx, const QString &zip, const QString &code)
{
    const int32_t r = ctx.lists ? ctx.lists->updMailAct(zip.trimmed(), code) : 0;
    if (r == 0)
        showError(ctx);
    return r;
}
