#pragma once
// Mail.Dat version codes (columns 9-12 of a header record).
//
// How to use: classify a code once with mailDatVersionIndex(code) and pass
// the index to the column maps; a code outside the list gives
// MailDatVersion::Other, whose rows are the "any other code" rows.
// VersionSet names the versions of one map row:
//     versionRange(MailDatVersion::V02_1, MailDatVersion::V14_1)
//     | versionSet({MailDatVersion::V00_1}) | otherVersions()
// Ranges follow the list order below, oldest first.
// IsOldMailDatVersion / MatchesLevelList take the 4-character code itself.
#include <QString>
#include <cstdint>
#include <initializer_list>
#include <string_view>

enum class MailDatVersion : uint8_t {
    V98_1, V98_2, V00_1, V02_1, V02_2, V05_1, V05_2, V07_1, V08_1, V08_2,
    V09_1, V11_1, V11_2, V12_1, V12_2, V13_1, V14_1, V14_2, V15_1, V17_1,
    V17_2, V18_1, V19_1, V21_1, V22_1, V23_1, V24_1, V25_1, V26_1,
    Other, // blank or a code outside the list
};

inline constexpr int kMailDatVersionCount = 30; // the 29 codes and Other

// The code of a known version ("98-1"), blank for Other.
std::string_view mailDatVersionCode(MailDatVersion v);

// Exact four-character comparison; anything else is Other.
MailDatVersion mailDatVersionIndex(std::string_view code);
MailDatVersion mailDatVersionIndex(const QString &code);

// True for one of the 29 known codes.
bool isKnownMailDatVersion(std::string_view code);

// 1 for "98-1", "98-2", "00-1", "02-1", "02-2" and a blank code: their labels
// come from the CLR file.
bool IsOldMailDatVersion(std::string_view code);
bool IsOldMailDatVersion(const QString &code);

// 1 for the 27 codes "00-1" to "26-1" (every known code but "98-1", "98-2").
bool MatchesLevelList(std::string_view code);
bool MatchesLevelList(const QString &code);

class VersionSet {
public:
    constexpr VersionSet() = default;
    constexpr explicit VersionSet(uint32_t bits) : bits_(bits) {}
    constexpr bool contains(MailDatVersion v) const { return bits_ & bit(v); }
    constexpr VersionSet operator|(VersionSet o) const { return VersionSet(bits_ | o.bits_); }
    constexpr bool operator==(const VersionSet &) const = default;
    constexpr bool empty() const { return bits_ == 0; }
    static constexpr uint32_t bit(MailDatVersion v) { return 1u << static_cast<unsigned>(v); }

private:
    uint32_t bits_ = 0;
};

constexpr VersionSet versionSet(std::initializer_list<MailDatVersion> vs)
{
    uint32_t b = 0;
    for (MailDatVersion v : vs)
        b |= VersionSet::bit(v);
    return VersionSet(b);
}

// Every version from first to last inclusive, in list order.
constexpr VersionSet versionRange(MailDatVersion first, MailDatVersion last)
{
    uint32_t b = 0;
    for (unsigned i = static_cast<unsigned>(first); i <= static_cast<unsigned>(last); ++i)
        b |= 1u << i;
    return VersionSet(b);
}

constexpr VersionSet otherVersions() { return versionSet({MailDatVersion::Other}); }

// "98-1", "98-2", "00-1", "02-1", "02-2" (a blank code is old too, but is Other).
constexpr VersionSet oldVersions() { return versionRange(MailDatVersion::V98_1, MailDatVersion::V02_2); }

// The 27 codes of MatchesLevelList.
constexpr VersionSet levelListVersions() { return versionRange(MailDatVersion::V00_1, MailDatVersion::V26_1); }
