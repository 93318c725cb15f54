/*
 * Builds a temporary data folder with open global files and writes a complete print job into it,
 * without going through the import. The constructor wires ctx to the fixture's own messages,
 * dialogs and devices and opens the storage, which the destructor closes. makeJob stores the job
 * list record first and then fills the job file named after its number; the read helpers look at
 * the same storage afterwards. The settings helpers change ctx and the settings file, so they
 * belong before the code under test runs.
 */
#include "JobFixture.h"

#include "core/containers/ContainerTypes.h"
#include "core/dictionary/GlobalFiles.h"
#include "core/jobs/JobFile.h"
#include "core/jobs/StorageSession.h"
#include "core/services/LabelingListService.h"
#include "core/settings/TagmediaSeed.h"
#include "platform/BarcodeService.h"
#include "platform/LabelingLists.h"
#include "platform/ProfileFile.h"

#include <QDir>
#include <QFile>
#include <map>
#include <stdexcept>

const QString JobFixture::jobId = QStringLiteral("JOB00001");

// devices takes its path from dir, which works because dir is declared before it in the class and
// so is constructed first.
JobFixture::JobFixture() : devices(QDir(dir.path()).absoluteFilePath(QStringLiteral("printed.pdf")))
{
    // A throw from the constructor skips the destructor, so closeStorage is not called for a
    // fixture that failed here or below.
    if (!dir.isValid())
        throw std::runtime_error("no temporary folder");
    ctx.messages = &messages;
    ctx.dialogs = &dialogs;
    ctx.devices = &devices;
    ctx.glo.DATAPATH = dataFolder();
    ctx.glo.SETTINGSFILE = ctx.glo.DATAPATH + QStringLiteral("tagtco.ini");
    ctx.glo.WINDOWSETTINGSFILE = ctx.glo.DATAPATH + QStringLiteral("crln.ini");
    ctx.glo.PROGRAM = QStringLiteral("Crateline");
    if (!openStorage(ctx))
        throw std::runtime_error("global data files not opened");
}

// The storage is closed in the body, while dir still exists; the folder is removed only when the
// members are destroyed after it.
JobFixture::~JobFixture()
{
    closeStorage(ctx);
}

QString JobFixture::dataFolder() const
{
    return QDir(dir.path()).absolutePath() + QLatin1Char('/');
}

std::vector<JobFixture::Tag> JobFixture::smallJob()
{
    // The two numbers are tag and then flag: "000004" with 2, 0 is printed with its flag clear.
    return {
        {"0001", "T", "000001", 0, 0}, {"0001", "T", "000002", 1, 1}, {"0001", "S", "000003", 0, 1},
        {"0001", "S", "000004", 2, 0}, {"0001", "P", "000005", 0, 0}, {"0001", "O", "000006", 1, 1},
        {"0002", "S", "000007", 1, 1}, {"0002", "S", "000008", 1, 0}, {"0002", "T", "000009", 2, 1},
        {"0002", "M", "000010", 0, 0},
    };
}

std::vector<JobFixture::Segment> JobFixture::smallJobSegments()
{
    return {{"0001", "Segment A"}, {"0002", "Segment B"}};
}

// Throws at the first record that cannot be written, so a returned record means the whole job is
// stored. A job that is not imported gets tags only: segments passed for it are not written.
taglog JobFixture::makeJob(const std::vector<Tag> &tags, bool imported, uint8_t saved,
                           const std::vector<Segment> &segmentsIn)
{
    GlobalFiles &globals = *ctx.files;
    taglog tlg;
    // The number has to be reserved before the record is filled, because FILENAME is derived from
    // SYSID; insertPrimed then stores the record under that number.
    if (!globals.TLG().prime(tlg))
        throw std::runtime_error("taglog: no number");
    tlg.JOB_ID = imported ? jobId : QStringLiteral("MYJOB");
    tlg.JOBNUMBER = QStringLiteral("1234");
    tlg.DESCRIPTION = QStringLiteral("Test job");
    tlg.FILENAME = JobFile::fileNameFor(tlg.SYSID);
    tlg.IMPORTED = imported ? 1 : 0;
    tlg.SAVED = saved;
    tlg.CREATION_DATE = 80000;
    tlg.CREATION_TIME = 1;
    if (!globals.TLG().insertPrimed(tlg))
        throw std::runtime_error("taglog: not written");

    JobFile jf(ctx.glo.DATAPATH, messages);
    if (!jf.SetJobTableNames(tlg) || !jf.OpenJobTables())
        throw std::runtime_error("job tables not opened");
    // One transaction spans the tags, header, segments and counts, and is committed only after the
    // last of them.
    storage::Transaction tx(*jf.dataFile());

    std::vector<Segment> segments = segmentsIn;
    // Without given segments, one is made for each distinct segment of the tags, in order of first
    // appearance: smallJob gives "0001" with "Segment 0001", then "0002" with "Segment 0002".
    if (segments.empty() && imported) {
        for (const Tag &t : tags) {
            bool known = false;
            for (const Segment &s : segments)
                known = known || s.id == t.segment;
            if (!known)
                segments.push_back({t.segment, QStringLiteral("Segment ") + t.segment});
        }
    }

    int n = 0;
    for (const Tag &t : tags) {
        mcont_label mcl;
        mcl.JOBID = imported ? jobId : QString();
        mcl.SEGMENTID = t.segment;
        mcl.CONTAINERTYPE = t.type;
        mcl.CONTAINERID = t.containerId;
        mcl.DISPLAYCONTAINERID = t.containerId;
        mcl.TAG = t.tag;
        mcl.FLAG = t.flag;
        // The running number keeps the tags apart: the third tag has n = 2 and gets ZIP "10002",
        // "DEST 3" and "BMC CONTENT 3".
        mcl.DESTZIP = QStringLiteral("%1").arg(10000 + n, 5, 10, QLatin1Char('0'));
        mcl.ZIPCODE = mcl.DESTZIP;
        mcl.DESTINATIONPRINT = QStringLiteral("DEST %1").arg(n + 1);
        mcl.CONTENTPRINT = QStringLiteral("BMC CONTENT %1").arg(n + 1);
        mcl.SORTATION = QStringLiteral("BMC Machinable");
        mcl.SUBTYPE = QStringLiteral("Mixed BMC");
        mcl.CLS = QStringLiteral("STD");
        mcl.TYPE = QStringLiteral("LTR");
        mcl.COPIES = 1;
        if (!jf.MCL().insert(mcl))
            throw std::runtime_error("tag not written");
        ++n;
    }

    if (imported) {
        mheader mdh;
        mdh.JOB_ID = jobId;
        mdh.ORIG_JOB_NO = QStringLiteral("ORIG1");
        mdh.JOB_NAME = QStringLiteral("Test Mailing");
        if (!jf.MDH().insert(mdh))
            throw std::runtime_error("header not written");
        for (const Segment &s : segments) {
            msegment mds;
            mds.JOB_ID = jobId;
            mds.SEGMENT_ID = s.id;
            mds.SEGMENT_DESC = s.description;
            // Each tag counts as one piece of its segment. For segment 0001 of smallJob this gives
            // TOTAL_PCS 6, PCS_TAGGED 2 and PCS_MAILED 1; unmarked tags count in the total only. A
            // tag whose segment is not in the list is in no segment record.
            for (const Tag &t : tags) {
                if (t.segment != s.id)
                    continue;
                ++mds.TOTAL_PCS;
                if (t.tag == 1)
                    ++mds.PCS_TAGGED;
                else if (t.tag == 2)
                    ++mds.PCS_MAILED;
            }
            // Called once the counts are final and before the insert, so that the stored record
            // has what it sets.
            UpdateSegmentTagStatus(mds);
            if (!jf.MDS().insert(mds))
                throw std::runtime_error("segment not written");
        }
        // Counts tags per segment and container type, whatever their mark. smallJob gives seven
        // records, such as 0001/S with 2 and 0002/M with 1; the map hands them over sorted by
        // segment, then type.
        std::map<std::pair<QString, QString>, int> counts;
        for (const Tag &t : tags)
            ++counts[{t.segment, t.type}];
        for (const auto &[k, count] : counts) {
            tagsegment tse;
            tse.JOBID = jobId;
            tse.SEGMENTID = k.first;
            tse.CONTAINERTYPE = k.second;
            tse.COUNT = count;
            if (!jf.TSE().insert(tse))
                throw std::runtime_error("tagsegment not written");
        }
    }
    if (!tx.commit())
        throw std::runtime_error("job not committed");
    // Closed only after the commit; the caller opens the job again through its own JobFile.
    jf.CloseJobTables();
    return tlg;
}

taglog JobFixture::readTaglog(int32_t sysid)
{
    taglog tlg;
    tlg.SYSID = sysid;
    // A failed fetch returns a fresh record, so the number asked for is not mistaken for one that
    // was found.
    if (!ctx.files->TLG().fetch(taglog::SYSID_KEY, tlg))
        return taglog();
    return tlg;
}

bool JobFixture::taglogExists(int32_t sysid)
{
    // The test for 0 is needed because a missing record also comes back with SYSID 0, which would
    // match a question for number 0.
    return readTaglog(sysid).SYSID == sysid && sysid != 0;
}

bool JobFixture::jobFileExists(const taglog &tlg) const
{
    return QFile::exists(JobFile::queueFolder(ctx.glo.DATAPATH) + QLatin1Char('/') + tlg.FILENAME);
}

std::unique_ptr<JobFile> JobFixture::openJob(const taglog &tlg)
{
    auto job = std::make_unique<JobFile>(ctx.glo.DATAPATH, messages);
    job->SetJobTableNames(tlg);
    job->OpenJobTables();
    return job;
}

void JobFixture::trayLetterDefaults()
{
    ctx.tco.DEF_CLASS = QStringLiteral("First Class");
    ctx.tco.DEF_PIECE = QStringLiteral("Letters");
    ctx.tco.DEF_PRESORT = QStringLiteral("Automated");
    ctx.tco.DEF_PREPARATION = QStringLiteral("3-Digit");
    ctx.tco.DEFAULT_TAG = QStringLiteral("Tray");
    ctx.tco.AUTO_CONTAINER_ID = 1;
    ctx.tco.ORIGIN_ZIP = QStringLiteral("60601");
    ctx.tco.MAILERID = 123456;
    ctx.glo.DELIVERYDAY = QStringLiteral("0");
}

void JobFixture::trayPrintSettings()
{
    SeedTagmediaIfNew(ctx.files->TME());
    ctx.tco.TRAY_NAME = QStringLiteral("TRAY");
    ctx.tco.SACK_NAME = QStringLiteral("SACK");
    ctx.tco.PALLET_NAME = QStringLiteral("PALLET");
    ctx.tco.LTRAYPRINTERRESOLUTION = 203;
    ctx.tco.RIMTL_XDIM = 14.778;
    // This choice is written to the settings file, while the names and sizes above are held in
    // ctx.tco only.
    ProfileFile::write(ctx.glo.SETTINGSFILE, QStringLiteral("Crateline Setup"), QStringLiteral("NewTagPrint"),
                       QStringLiteral("0"));
}

std::unique_ptr<BarcodeService> JobFixture::startBarcodes()
{
    BarcodeService::Options o;
    o.dataFolder = ctx.glo.DATAPATH;
    o.tempRoot = dir.path();
    auto service = std::make_unique<BarcodeService>(o);
    ctx.barcodes = service.get();
    return service;
}

std::unique_ptr<LabelingLists> startLabelingLists(AppContext &ctx)
{
    std::unique_ptr<LabelingLists> lists = MakeLabelingLists(ctx);
    // Set before the start, because StartLabelingList is given nothing but ctx.
    ctx.lists = lists.get();
    StartLabelingList(ctx);
    return lists;
}

msegment fetchSegment(JobFile &job, const QString &segmentId)
{
    msegment mds;
    // The key is filled in before the fetch and uses the fixed job ID, so this finds segments of
    // imported jobs only.
    mds.JOB_ID = JobFixture::jobId;
    mds.SEGMENT_ID = segmentId;
    job.MDS().fetch(msegment::JOB_ID_KEY, mds);
    return mds;
}
