#pragma once
#include <cstdint>

// The per-tag decisions of the mark commands, apart from any file.
// MCL:TAG is 0 not marked, 1 marked, 2 printed.
namespace MarkRules {

enum : uint8_t { Unmarked = 0, Marked = 1, Printed = 2 };

// Kind filter of a command: 0 every kind, 1 trays, 2 sacks, 3 pallets.
enum : uint8_t { AnyKind = 0, Trays = 1, Sacks = 2, Pallets = 3 };

struct Counts {
    int32_t tagged = 0; // MDS:PCS_TAGGED
    int32_t mailed = 0; // MDS:PCS_MAILED
};

// The single mark: 0 <-> 1 with the flag following, printed left alone.
// tagged (may be null) follows the mark, never below 0. True when changed.
bool toggle(uint8_t &tag, uint8_t &flag, int32_t *tagged);

// One tag of the segment walks. kindMatches is true when the command's
// filter is 0 or the tag is of the chosen kind. Each adds the tag to the
// counts as it stands after the step and returns true when the tag changed.
bool markAllStep(uint8_t &tag, uint8_t &flag, bool kindMatches, Counts &c);
bool unmarkAllStep(uint8_t &tag, uint8_t &flag, bool kindMatches, Counts &c);
bool resetPrintedStep(uint8_t &tag, bool kindMatches, Counts &c);
bool fromFlagsStep(uint8_t &tag, uint8_t &flag, Counts &c);

// Mark Segment: what a segment's unprinted tags become, by the segment's
// status before the command: marked for 0 to 2, unmarked for 3, left for 4.
// Returns true when the tag changed; counts as above (the flag is untouched).
bool markSegmentStep(uint8_t &tag, uint8_t statusBefore, Counts &c);

// Whether a tag of this kind takes part in a command with this filter.
bool kindMatches(uint8_t filter, uint8_t kindOfTag);

// Listing and tree icon of a tag: 1 blank, 2 check, 3 grey check.
int tagIcon(uint8_t tag);
// Tree icon of a segment by MDS:TAG: 1->4, 2->5, 3->2, 4->3, else 1.
int segmentIcon(uint8_t status);

} // namespace MarkRules
