#pragma once
// The rules of the ZIP listing pick window: which states and ZIPs it lists
// for a content-identifier row, the typed locator, and the pick.
#include "platform/LabelingListsRecords.h"

#include <QString>
#include <cstdint>
#include <vector>

class LabelingLists;
class Messages;

class ZipListing {
public:
    // row: the caller's row (record type, class, condition, state and ZIP
    // to start from); it receives the pick when writeBack is set.
    ZipListing(LabelingLists *lists, Messages *messages, TYPQQNCININFO &row, const QString &mailingZip,
               bool writeBack, int32_t today = 0);

    // "L201A" and "L201B" (as stored) list the post office of the mailing
    // ZIP: no state choice.
    bool postOfficeList() const { return postOffice_; }
    QString tabCaption() const;

    // Opening: the state list and, when the row names a ZIP, the ZIP list
    // positioned on it.
    void open();
    bool fillStates();
    bool fillZips();
    void chooseState(const QString &state);

    // Keys typed in the list: digits append to the locator (five at most),
    // Backspace removes the last one; the list follows.
    void typeDigit(QChar digit);
    void backspace();

    // The ZIP of the current row (written back into the caller's row when
    // asked); blank without a current row.
    QString select();

    const std::vector<QString> &states() const { return states_; }
    const std::vector<TYPQQNLLCSZINFO> &zips() const { return zips_; }
    QString selectedState() const { return state_; }
    QString locator() const { return locator_; }
    int current() const { return current_; }
    void setCurrent(int row) { current_ = row; }

private:
    void locate();

    LabelingLists *lists_;
    Messages *messages_;
    TYPQQNCININFO &row_;
    QString mailingZip_;
    bool writeBack_;
    int32_t today_;
    bool postOffice_ = false;
    std::vector<QString> states_;
    std::vector<TYPQQNLLCSZINFO> zips_;
    QString state_;
    QString locator_;
    int current_ = -1;
};
