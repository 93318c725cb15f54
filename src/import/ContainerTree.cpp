#include "import/ContainerTree.h"

#include "core/containers/ContainerTypes.h"
#include "import/ColumnMap.h"
#include "import/HeaderImport.h"
#include "import/MailDatFiles.h"
#include "import/PresortLevels.h"
#include "platform/Text.h"

namespace {

// Columns of the container summary record that the tree reads.
struct TreeColumns {
    int type;          // first type column
    bool twoTypeColumns;
    int idFrom, displayFrom, zipFrom, levelFrom, parentFrom;
    bool levelMapping1;
};

constexpr TreeColumns kNewLayout{13, true, 15, 21, 36, 42, 70, false};
constexpr TreeColumns kLayout08{13, false, 14, 20, 35, 41, 68, false};
constexpr TreeColumns kLayout02{13, false, 14, 20, 35, 41, 60, false};
constexpr TreeColumns kLayout00{13, false, 14, 20, 35, 41, 60, true};

const TreeColumns *columnsFor(MailDatVersion v)
{
    using V = MailDatVersion;
    if (versionRange(V::V11_1, V::V26_1).contains(v))
        return &kNewLayout;
    if (versionRange(V::V08_1, V::V09_1).contains(v))
        return &kLayout08;
    if (versionRange(V::V02_1, V::V07_1).contains(v))
        return &kLayout02;
    if (v == V::V00_1)
        return &kLayout00;
    return nullptr;
}

std::string_view columns(std::string_view record, int from, int width, std::array<char, 16> &pad)
{
    const size_t start = size_t(from - 1);
    if (start + size_t(width) <= record.size())
        return record.substr(start, size_t(width));
    pad.fill(' ');
    if (start < record.size())
        std::memcpy(pad.data(), record.data() + start, record.size() - start);
    return std::string_view(pad.data(), size_t(width));
}

} // namespace

int containerLevelColumn(MailDatVersion version)
{
    const TreeColumns *cols = columnsFor(version);
    return cols ? cols->levelFrom : 0;
}

int containerParentColumn(MailDatVersion version)
{
    const TreeColumns *cols = columnsFor(version);
    return cols ? cols->parentFrom : 0;
}

ContainerTreeQueue::Key ContainerTreeQueue::makeKey(std::string_view jobId, std::string_view containerId)
{
    Key k;
    k.fill(' ');
    std::memcpy(k.data(), jobId.data(), std::min<size_t>(jobId.size(), 8));
    std::memcpy(k.data() + 8, containerId.data(), std::min<size_t>(containerId.size(), 6));
    return k;
}

size_t ContainerTreeQueue::KeyHash::operator()(const Key &k) const noexcept
{
    uint64_t h = 1469598103934665603ull;
    for (char c : k) {
        h ^= uint8_t(c);
        h *= 1099511628211ull;
    }
    return size_t(h);
}

const ContainerTreeEntry *ContainerTreeQueue::find(std::string_view jobId, std::string_view containerId) const
{
    auto it = entries_.find(makeKey(jobId, containerId));
    return it == entries_.end() ? nullptr : &it->second;
}

const ContainerTreeEntry *ContainerTreeQueue::find(const QString &jobId, const QString &containerId) const
{
    if (entries_.empty())
        return nullptr;
    // the key's Latin-1 bytes, as toLatin1() gives them, without a copy on the heap
    Key k;
    k.fill(' ');
    auto put = [](char *out, const QString &s, qsizetype width) {
        const qsizetype n = std::min(s.size(), width);
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t c = s[i].unicode();
            out[i] = c < 0x100 ? char(c) : '?';
        }
    };
    put(k.data(), jobId, 8);
    put(k.data() + 8, containerId, 6);
    auto it = entries_.find(k);
    return it == entries_.end() ? nullptr : &it->second;
}

ContainerTreeEntry &ContainerTreeQueue::entry(std::string_view jobId, std::string_view containerId, bool *added)
{
    const Key k = makeKey(jobId, containerId);
    auto [it, inserted] = entries_.try_emplace(k);
    if (inserted) {
        it->second.JOBID.set(std::string_view(k.data(), 8));
        it->second.CONTAINERID.set(std::string_view(k.data() + 8, 6));
    }
    if (added)
        *added = inserted;
    return it->second;
}

const FixedText<2> &ContainerTreeQueue::motherLevel(std::string_view level, bool mapping1)
{
    const uint32_t key = (mapping1 ? 0x10000u : 0u) | uint32_t(uint8_t(level[0])) << 8 | uint8_t(level[1]);
    for (const auto &[k, mapped] : levels_)
        if (k == key)
            return mapped;
    const QString text = QString::fromLatin1(level.data(), 2);
    const QString mapped = mapping1 ? MailDatLevelToPresort(QStringLiteral("M"), text)
                                    : MailDatLevelToPresort2(QStringLiteral("M"), text);
    const QByteArray bytes = mapped.toLatin1();
    FixedText<2> f;
    f.set(std::string_view(bytes.constData(), size_t(bytes.size())));
    levels_.emplace_back(key, f);
    return levels_.back().second;
}

void ContainerTreeQueue::reserveForCsm(int64_t csmBytes)
{
    entries_.reserve(size_t(std::max<int64_t>(0, csmBytes) / (mailDatRecordLength(MailDatFile::CSM) + 1)));
}

void ContainerTreeQueue::keepMotherPallets()
{
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.ISMOTHERPALLET == 1)
            ++it;
        else
            it = entries_.erase(it);
    }
    entries_.rehash(0);
}

void CountChildContainer(char childType, ContainerTreeEntry &entry)
{
    switch (childType) {
    case 'S': case '1': case '4': case 'V': ++entry.SACKS1; break;
    case '2': ++entry.SACKS2; break;
    case '3': case '5': ++entry.SACKS3; break;
    case 'O': ++entry.HALFTRAYS; break;
    case 'T': ++entry.TRAYS; break;
    case 'E': ++entry.EMMTRAYS; break;
    case 'F': ++entry.FLATTRAYS; break;
    default: ++entry.OTHER; break;
    }
}

uint8_t BuildContainerTree(ContainerTreeQueue &tree, MailDatVersion version, std::string_view record)
{
    const TreeColumns *cols = columnsFor(version);
    if (!cols)
        return 0;

    std::array<char, 16> p1, p2, p3, p4, p5, p6, p7;
    const std::string_view job = columns(record, 1, 8, p1);
    char childType = ' ';
    if (cols->twoTypeColumns) {
        const std::string_view two = columns(record, cols->type, 2, p2);
        childType = two[0] != ' ' ? two[0] : two[1];
    } else {
        childType = columns(record, cols->type, 1, p2)[0];
    }
    const bool sack = childType && std::strchr("S123V45", childType);
    const char storedType = sack ? 'S' : childType;

    const std::string_view parent = columns(record, cols->parentFrom, 6, p3);
    bool added = false;
    if (!text::isBlank(parent)) {
        ContainerTreeEntry &e = tree.entry(job, parent, &added);
        e.ISMOTHERPALLET = 1;
        CountChildContainer(childType, e);
        return 0;
    }

    const std::string_view id = columns(record, cols->idFrom, 6, p4);
    const std::string_view zip = columns(record, cols->zipFrom, 6, p5);
    const std::string_view level = columns(record, cols->levelFrom, 2, p6);
    const std::string_view display = columns(record, cols->displayFrom, 6, p7);
    ContainerTreeEntry &e = tree.entry(job, id, &added);
    e.CONTAINERLEVEL = tree.motherLevel(level, cols->levelMapping1);
    e.CONTAINERTYPE.set(std::string_view(&storedType, 1));
    e.CONTAINERDESTZIP.set(zip);
    e.DISPLAYID.set(display);
    if (!added)
        e.ISMOTHERPALLET = 1;
    return 0;
}

ContainerTreeFeed::ContainerTreeFeed(std::string_view lastHeaderRecord, int64_t csmBytes)
{
    if (lastHeaderRecord.empty())
        return;
    // the version as the header stage takes it from the same record
    mheader h;
    readHeaderRecord(lastHeaderRecord, h);
    if (!MatchesLevelList(h.GCA_VERSION))
        return;
    version_ = mailDatVersionIndex(mdcol::cols(lastHeaderRecord, 9, 12));
    tree_ = std::make_shared<ContainerTreeQueue>();
    tree_->reserveForCsm(csmBytes);
}

void ContainerTreeFeed::add(std::string_view record)
{
    ++tree_->recordsRead;
    BuildContainerTree(*tree_, version_, record);
}

std::shared_ptr<ContainerTreeQueue> ContainerTreeFeed::finish(bool readThrough)
{
    if (!tree_ || !readThrough) {
        tree_.reset();
        return nullptr;
    }
    tree_->keepMotherPallets();
    tree_->builtFrom = version_;
    tree_->complete = true;
    return std::move(tree_);
}
