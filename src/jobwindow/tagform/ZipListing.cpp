#include "jobwindow/tagform/ZipListing.h"

#include "core/support/Messages.h"
#include "platform/DayNumbers.h"
#include "platform/LabelingLists.h"
#include "platform/Text.h"

#include <algorithm>

ZipListing::ZipListing(LabelingLists *lists, Messages *messages, TYPQQNCININFO &row, const QString &mailingZip,
                       bool writeBack, int32_t today)
    : lists_(lists), messages_(messages), row_(row), mailingZip_(mailingZip), writeBack_(writeBack),
      today_(today ? today : DayNumbers::today())
{
    const QString type = text::clip(row_.LLCSZRECORDTYPE);
    postOffice_ = type == QLatin1String("L201A") || type == QLatin1String("L201B");
}

QString ZipListing::tabCaption() const
{
    return postOffice_ ? QStringLiteral("PO of Mailing Zip: ") + mailingZip_ : QStringLiteral("State");
}

void ZipListing::open()
{
    if (postOffice_) {
        state_.clear();
        fillZips();
        return;
    }
    fillStates();
    state_ = text::clip(row_.STATEID);
    if (!text::isBlank(row_.ZIPKEY)) {
        fillZips();
        locator_ = text::clip(row_.ZIPKEY).left(5);
        locate();
    }
}

bool ZipListing::fillStates()
{
    states_.clear();
    std::vector<TYPQQNLLCSZSTATEIDINFO> rows;
    if (!lists_ || lists_->listLlcszStateId(rows) == 0) {
        if (messages_)
            messages_->show(lists_ ? QString::number(lists_->lastErrNo()) + QLatin1Char(' ') + lists_->lastErrMsg()
                                   : QStringLiteral("1 The labeling lists are not loaded."),
                            QStringLiteral("Error populating state list..."), Msg::Icon::Exclamation);
        return false;
    }
    for (const TYPQQNLLCSZSTATEIDINFO &r : rows)
        states_.push_back(text::clip(r.STATEID));
    return true;
}

bool ZipListing::fillZips()
{
    zips_.clear();
    current_ = -1;
    std::vector<TYPQQNLLCSZINFO> rows;
    const QString type = row_.LLCSZRECORDTYPE;
    const QString zipTag = text::clip(type).toUpper() == QLatin1String("CITY") ? QStringLiteral("U") : QString();
    const int32_t n = lists_ ? lists_->listLlcsz(type, QString(), QString(), state_, QString(), zipTag,
                                                 row_.CONDITION, row_.CLS, mailingZip_, rows, today_)
                             : 0;
    if (n == 0 || rows.empty()) {
        if (messages_) {
            const QString err = lists_ ? QString::number(lists_->lastErrNo()) + QLatin1Char(' ') + lists_->lastErrMsg()
                                       : QStringLiteral("1 The labeling lists are not loaded.");
            messages_->show(QStringLiteral("Error - No ZIPs found for the specified state, mail class, piece type, "
                                           "presort or preparation.  Select a different state or go back and "
                                           "change one of the other parameters to retry.||")
                                + err + QStringLiteral("|RecordType: ") + text::clip(type)
                                + QStringLiteral("|sCondition: ") + text::clip(row_.CONDITION),
                            QStringLiteral("Error No ZIPS found..."), Msg::Icon::Exclamation);
        }
        return false;
    }
    auto less = [](const TYPQQNLLCSZINFO &a, const TYPQQNLLCSZINFO &b) {
        const int c = text::compareKey(text::clip(a.RECORDTYPE), text::clip(b.RECORDTYPE));
        return c != 0 ? c < 0 : text::compareKey(text::clip(a.ZIPKEY), text::clip(b.ZIPKEY)) < 0;
    };
    for (const TYPQQNLLCSZINFO &r : rows) {
        const auto at = std::lower_bound(zips_.begin(), zips_.end(), r, less);
        if (at != zips_.end() && !less(r, *at))
            continue; // the pair is listed already
        zips_.insert(at, r);
    }
    if (!zips_.empty())
        current_ = 0;
    return true;
}

void ZipListing::chooseState(const QString &state)
{
    state_ = text::clip(state);
    fillZips();
}

void ZipListing::typeDigit(QChar digit)
{
    if (!digit.isDigit())
        return;
    if (locator_.size() < 5)
        locator_ += digit;
    locate();
}

void ZipListing::backspace()
{
    locator_.chop(1);
    locate();
}

// The first row whose ZIP key is not below the locator.
void ZipListing::locate()
{
    if (locator_.isEmpty() || zips_.empty())
        return;
    for (size_t i = 0; i < zips_.size(); ++i)
        if (text::compareKey(text::clip(zips_[i].ZIPKEY), locator_) >= 0) {
            current_ = int(i);
            return;
        }
    current_ = int(zips_.size()) - 1;
}

QString ZipListing::select()
{
    if (current_ < 0 || current_ >= int(zips_.size()))
        return {};
    const TYPQQNLLCSZINFO &r = zips_[size_t(current_)];
    if (writeBack_) {
        row_.CITY = r.CITY;
        row_.STATEID = r.STATEID;
        row_.ZIPCODE = r.ZIPCODE;
    }
    return text::clip(r.ZIPKEY).left(5);
}
