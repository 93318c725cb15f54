#include "import/ContainerSummaryIndex.h"

#include "core/dictionary/JobTables.h"

#include <algorithm>
#include <cstring>

namespace {

// Blank-padded key part.
void putKey(char *out, int width, const QString &v)
{
    std::memset(out, ' ', size_t(width));
    const qsizetype n = std::min<qsizetype>(v.size(), width);
    for (qsizetype i = 0; i < n; ++i)
        out[i] = char(v.at(i).toLatin1());
}

inline unsigned char folded(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 'a' + 'A') : static_cast<unsigned char>(c);
}

// Key bytes compared without case, as the table keys compare.
int compareFolded(const char *a, const char *b, size_t n)
{
    size_t i = 0;
    // equal blocks of bytes fold equal: skip them eight at a time
    for (uint64_t x, y; i + 8 <= n; i += 8) {
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        if (x != y)
            break;
    }
    for (; i < n; ++i) {
        const unsigned char x = folded(a[i]), y = folded(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

std::array<char, 19> segmentKey(const QString &job, const QString &segment, const QString &type,
                                const QString &id)
{
    std::array<char, 19> k;
    putKey(k.data(), 8, job);
    putKey(k.data() + 8, 4, segment);
    putKey(k.data() + 12, 1, type);
    putKey(k.data() + 13, 6, id);
    return k;
}

int compareKeys(const std::array<char, 19> &a, const std::array<char, 19> &b)
{
    return compareFolded(a.data(), b.data(), a.size());
}

// job + container part of a segment key
int compareByContainer(const std::array<char, 19> &a, const std::array<char, 19> &b)
{
    int c = compareFolded(a.data(), b.data(), 8);
    if (c == 0)
        c = compareFolded(a.data() + 13, b.data() + 13, 6);
    return c;
}

} // namespace

QString ContainerSummaryEntry::part(int from, int width) const
{
    while (width > 0 && key[size_t(from + width - 1)] == ' ')
        --width;
    return QString::fromLatin1(key.data() + from, width);
}

void ContainerSummaryEntry::toRecord(mcont_summary &mdc) const
{
    mdc.JOB_ID = JOB_ID();
    mdc.SEGMENT_ID = SEGMENT_ID();
    mdc.CONTAINER_TYPE = CONTAINER_TYPE();
    mdc.CONTAINER_ID = CONTAINER_ID();
    mdc.DISPLAYCONTAINERID = DISPLAYCONTAINERID.toString();
    mdc.CONTAINER_DEST_ZIP = CONTAINER_DEST_ZIP.toString();
    mdc.CONTAINER_LEVEL = CONTAINER_LEVEL.toString();
    mdc.ENTRY_POINT = ENTRY_POINT.toString();
    mdc.UNIQUE_CONTAINER_ID = UNIQUE_CONTAINER_ID.toString();
    mdc.UPGRADEABLE_MAILPIECE = UPGRADEABLE_MAILPIECE.toString();
    mdc.PIECES = PIECES;
}

void ContainerSummaryIndex::clear()
{
    entries_.clear();
    byContainer_.clear();
    byContainerSorted_ = false;
    sealed_ = false;
}

void ContainerSummaryIndex::add(const mcont_summary &mdc)
{
    ContainerSummaryEntry e;
    e.key = segmentKey(mdc.JOB_ID, mdc.SEGMENT_ID, mdc.CONTAINER_TYPE, mdc.CONTAINER_ID);
    e.order = uint32_t(entries_.size());
    e.DISPLAYCONTAINERID.set(mdc.DISPLAYCONTAINERID);
    e.CONTAINER_DEST_ZIP.set(mdc.CONTAINER_DEST_ZIP);
    e.CONTAINER_LEVEL.set(mdc.CONTAINER_LEVEL);
    e.ENTRY_POINT.set(mdc.ENTRY_POINT);
    e.UNIQUE_CONTAINER_ID.set(mdc.UNIQUE_CONTAINER_ID);
    e.UPGRADEABLE_MAILPIECE.set(mdc.UPGRADEABLE_MAILPIECE);
    e.PIECES = mdc.PIECES;
    entries_.push_back(e);
    sealed_ = false;
}

const ContainerSummaryEntry *ContainerSummaryIndex::seal(const ContainerSummaryEntry **first)
{
    const auto byKey = [](const ContainerSummaryEntry &a, const ContainerSummaryEntry &b) {
        const int c = compareKeys(a.key, b.key);
        return c != 0 ? c < 0 : a.order < b.order;
    };
    // a summary written in key order needs no sort
    if (!std::is_sorted(entries_.begin(), entries_.end(), byKey))
        std::sort(entries_.begin(), entries_.end(), byKey);
    byContainer_.clear();
    byContainerSorted_ = false;
    sealed_ = true;
    // the duplicate met first in file order
    const ContainerSummaryEntry *dupLater = nullptr;
    const ContainerSummaryEntry *dupFirst = nullptr;
    for (size_t i = 1; i < entries_.size(); ++i) {
        if (compareKeys(entries_[i].key, entries_[i - 1].key) == 0
            && (!dupLater || entries_[i].order < dupLater->order)) {
            dupLater = &entries_[i];
            dupFirst = &entries_[i - 1];
        }
    }
    if (first)
        *first = dupFirst;
    return dupLater;
}

const ContainerSummaryEntry *ContainerSummaryIndex::find(const QString &job, const QString &segment,
                                                          const QString &type, const QString &containerId) const
{
    if (!sealed_)
        return nullptr;
    const auto k = segmentKey(job, segment, type, containerId);
    auto it = std::lower_bound(entries_.begin(), entries_.end(), k, [](const ContainerSummaryEntry &e, const auto &key) {
        return compareKeys(e.key, key) < 0;
    });
    if (it == entries_.end() || compareKeys(it->key, k) != 0)
        return nullptr;
    return &*it;
}

const ContainerSummaryEntry *ContainerSummaryIndex::findByContainer(const QString &job,
                                                                     const QString &containerId) const
{
    if (!sealed_)
        return nullptr;
    if (!byContainerSorted_) {
        byContainer_.resize(entries_.size());
        for (size_t i = 0; i < entries_.size(); ++i)
            byContainer_[i] = uint32_t(i);
        std::sort(byContainer_.begin(), byContainer_.end(), [this](uint32_t a, uint32_t b) {
            const int c = compareByContainer(entries_[a].key, entries_[b].key);
            return c != 0 ? c < 0 : entries_[a].order < entries_[b].order;
        });
        byContainerSorted_ = true;
    }
    const auto k = segmentKey(job, QString(), QString(), containerId);
    auto it = std::lower_bound(byContainer_.begin(), byContainer_.end(), k, [this](uint32_t i, const auto &key) {
        return compareByContainer(entries_[i].key, key) < 0;
    });
    if (it == byContainer_.end() || compareByContainer(entries_[*it].key, k) != 0)
        return nullptr;
    return &entries_[*it];
}
