#pragma once
#include "platform/LabelingListsRecords.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

struct AppContext;
struct mcont_label;
class LabelingLists;

// Where the lists come from: the folder "labeling-lists" of the data folder
// file by file where it has them (and its USPS list exports), else the set
// shipped with the program; the cache is "labelinglists.sqlite" in the
// data folder.
QString UserLabelingListFolder(const AppContext &ctx);
// The ACT codes the user changed: "labelinglists-act.txt" in the data
// folder, outside the list folders and the cache.
QString UserActCodeFile(const AppContext &ctx);
QString ShippedLabelingListFolder();
std::unique_ptr<LabelingLists> MakeLabelingLists(const AppContext &ctx);

// Loads the lists into ctx.lists (which the caller owns). A failure resets
// the library silently; its error stays for the later calls. Always 0.
uint8_t StartLabelingList(AppContext &ctx);

// Buttons of the expiration warning, as Messages::choose numbers them.
namespace ExpiryButton {
inline constexpr int UpdateNow = 1;   // "Update &Now"
inline constexpr int UpdateLater = 2; // "Update &Later"
inline constexpr int RequestCd = 3;   // "&Request CD"
} // namespace ExpiryButton

struct DestinationExpiryOptions {
    int32_t today = 0;                    // day number; 0: today
    QString updateAddress;                // blank: the address from GLO:WEBSITE
    std::function<void()> openUpdatePage; // "Update &Now"
    std::function<void()> requestCd;      // "&Request CD"
};

// The destination update page named in the messages.
QString DestinationUpdateAddress(const AppContext &ctx);

// Compares the earliest expiration of the lists with today: 1 to 15 days
// left warns (naming the dates of each list concerned), 0 or fewer sets
// restartNeeded to 1 (Main then ends). When the lists could not be loaded
// at all, says so with the library's error and where list files go, and
// lets the program go on; when a list file kept the previous lists in use,
// says which file and line.
void CheckDestinationFileExpiry(AppContext &ctx, uint8_t &restartNeeded,
                                const DestinationExpiryOptions &options = {});
// The hook form: true when the program must stop.
bool DestinationFilesRequireRestart(AppContext &ctx);

// The earliest expiration date of lists 1 to 3 as a day number (0 when
// there is none);
// buffer, when given, receives "Crateline Label File" cut to size.
int32_t LabelFilesExpiration(LabelingLists *lists, int32_t size = 0, QString *buffer = nullptr);

// MCL:ZIPTAG and MCL:ZEBRA of the label from its content identifier.
void LookupContainerCIN(mcont_label &mcl, LabelingLists *lists, int32_t today = 0);

// 1 when the lists hold a city/state/ZIP entry of the row's record type for zip.
uint8_t LookupCityStateZip(LabelingLists *lists, const TYPQQNCININFO &row, const QString &zip,
                           const QString &originZip, int32_t today = 0);

// Carried through one import so that a failing list library is reported
// once, not once per tag.
struct ActLookupState {
    bool warned = false;
};

// The ACT code of a 3-digit ZIP; blank when it has none, when it is "XXX"
// or one of TCO:NO_ACT_1..6. A ZIP without a code is a normal answer; only
// a failing lookup shows the library's error (once per state).
QString LookupActCode(AppContext &ctx, const QString &zip3, ActLookupState *state = nullptr);
