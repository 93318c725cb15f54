// A Mail.Dat job on any bytes: the input holds the header, segment,
// container summary and container label files, in that order, parted by
// lines "@@" (a file the input does not reach is missing). The files are
// opened as an import opens them, their record counts compared with the
// header (the container tree built on the way, as by a read of its own),
// and every record read through the column maps of its version.
#include "FuzzSupport.h"
#include "core/support/Messages.h"
#include "import/ContainerLabels.h"
#include "import/ContainerSummary.h"
#include "import/ContainerTree.h"
#include "import/HeaderImport.h"
#include "import/MailDatFiles.h"
#include "import/SegmentImport.h"

#include <string_view>
#include <vector>

namespace {

constexpr std::string_view kPart = "\n@@\n";

std::vector<std::string_view> parts(std::string_view bytes)
{
    std::vector<std::string_view> out;
    while (out.size() < 3) {
        const size_t at = bytes.find(kPart);
        if (at == std::string_view::npos)
            break;
        out.push_back(bytes.substr(0, at));
        bytes.remove_prefix(at + kPart.size());
    }
    out.push_back(bytes);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::vector<std::string_view> files =
        parts(std::string_view(reinterpret_cast<const char *>(data), size));
    fuzz::clearScratch();
    const char *names[] = {"JOB.HDR", "job.seg", "JOB.Csm", "JOB.CLR"};
    for (size_t i = 0; i < files.size(); ++i)
        fuzz::writeScratch(QString::fromLatin1(names[i]), files[i].data(), files[i].size());

    MailDatFiles job;
    job.SetMailDatFileNames(fuzz::scratch() + QStringLiteral("/JOB.HDR"));
    ScriptedMessages messages;
    if (!job.OpenMailDatFiles(messages)) {
        fuzz::check(messages.shown().size() == 1, "a failed opening without one message");
        return 0;
    }
    fuzz::check(messages.shown().empty(), "a message from an opening that went through");
    fuzz::check(job.headerVersion().size() == 4, "a header version that is not four characters");

    // Unanswered, the warning takes its default, Cancel. The container tree
    // is built on the count's read, as an import builds it.
    ContainerTreeFeed feed(job.lastHeaderRecord(), job.MailDatFileBytes(MailDatFile::CSM));
    MailDatFiles::RecordVisitor addToTree;
    if (feed.wanted())
        addToTree = [&feed](std::string_view record) { feed.add(record); };
    bool csmRead = false;
    const bool accepted = job.recordCountsAccepted(messages, addToTree, &csmRead);
    const std::shared_ptr<ContainerTreeQueue> counted = feed.finish(csmRead);
    if (counted) {
        // the tree the tree stage would build on a read of its own
        ContainerTreeQueue staged;
        MailDatReader csm;
        fuzz::check(csm.open(job.name(MailDatFile::CSM), mailDatRecordLength(MailDatFile::CSM)),
                    "a container summary read through by the count that does not open");
        while (csm.next()) {
            ++staged.recordsRead;
            BuildContainerTree(staged, counted->builtFrom, csm.record());
        }
        staged.keepMotherPallets();
        fuzz::check(!csm.failed(), "a container summary read through by the count that fails a read");
        fuzz::check(staged.recordsRead == counted->recordsRead && staged.size() == counted->size(),
                    "the tree built on the count differs from the tree stage's");
    }
    fuzz::check(accepted == messages.shown().empty(), "the record-count warning and its answer disagree");
    if (!accepted)
        fuzz::check(messages.shown().front().text.contains(job.name(MailDatFile::HDR)),
                    "the record-count warning does not name the header file");

    MailDatVersion version = MailDatVersion::Other;
    QString facility;
    MailDatReader &hdr = job.reader(MailDatFile::HDR);
    fuzz::check(hdr.rewind(), "the header file does not rewind");
    mheader mh;
    while (hdr.next()) {
        readHeaderRecord(hdr.record(), mh);
        const HeaderRecordCounts counts = headerRecordCounts(hdr.record());
        fuzz::check(counts.segment >= -1 && counts.containerSummary >= -1 && counts.containerLabel >= -1,
                    "a negative record count");
        version = mailDatVersionIndex(mdcol::cols(hdr.record(), 9, 12));
        facility = mh.MAILING_FACILITY;
    }
    msegment seg;
    for (MailDatReader &r = job.reader(MailDatFile::SEG); r.next();)
        readSegmentRecord(r.record(), version, facility, seg);
    mcont_summary summary;
    mcont_label label;
    for (MailDatReader &r = job.reader(MailDatFile::CSM); r.next();) {
        containerSummaryMap().apply(version, r.record(), summary);
        containerLabelCsmMap().apply(version, r.record(), label);
    }
    QString why;
    if (job.ensureOpen(MailDatFile::CLR, &why)) {
        MailDatReader &r = job.reader(MailDatFile::CLR);
        do
            containerLabelClrMap().apply(version, r.record(), label);
        while (r.next());
    } else {
        fuzz::check(!why.isEmpty(), "a label file that does not open, without a reason");
    }
    job.CloseMailDatFiles();
    return 0;
}
