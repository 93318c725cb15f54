#pragma once
#include "core/AppContext.h"
#include "core/dictionary/GlobalTables.h"
#include "core/dictionary/JobTables.h"
#include "core/support/Dialogs.h"
#include "core/support/Messages.h"
#include "core/support/OutputDevices.h"

#include <QString>
#include <QTemporaryDir>
#include <cstdint>
#include <memory>
#include <vector>

class BarcodeService;
class JobFile;
class LabelingLists;

// A temporary data folder with the global data files open (ctx.files), and
// a small print job in it, written straight through
// the storage layer: the taglog record, its job file with the header, the
// segments with their counts, the tags and the tagsegment counts.
//
//   JobFixture fx;
//   taglog tlg = fx.makeJob(JobFixture::smallJob(), true);
//   JobFile jf(fx.ctx.glo.DATAPATH, fx.messages); jf.SetJobTableNames(tlg); ...
class JobFixture {
public:
    struct Tag {
        QString segment;        // MCL:SEGMENTID (and its msegment record)
        QString type;           // MCL:CONTAINERTYPE
        QString containerId;    // MCL:CONTAINERID and MCL:DISPLAYCONTAINERID
        uint8_t tag = 0;        // 0 unmarked, 1 marked, 2 printed
        uint8_t flag = 0;
    };

    struct Segment {
        QString id;
        QString description;
    };

    JobFixture();
    ~JobFixture();

    // The job: a new taglog record (saved as asked), its job file with the
    // tags; an imported job also gets its mheader, msegment records with
    // counts matching the tags, and the tagsegment counts.
    taglog makeJob(const std::vector<Tag> &tags, bool imported, uint8_t saved = 0,
                   const std::vector<Segment> &segments = {});

    // Trays, sacks and pallets, marked, unmarked and printed, in two segments:
    //   0001: T 000001 -, T 000002 marked, S 000003 - (flag set), S 000004 printed,
    //         P 000005 -, O 000006 marked
    //   0002: S 000007 marked, S 000008 marked (flag clear), T 000009 printed
    //         (flag set), M 000010 -
    // Every other tag's flag follows its mark.
    static std::vector<Tag> smallJob();
    static std::vector<Segment> smallJobSegments();

    static const QString jobId;   // "JOB00001"

    QString dataFolder() const;  // with a trailing "/"
    // The stored job list record of that number (SYSID 0 when missing).
    taglog readTaglog(int32_t sysid);
    bool taglogExists(int32_t sysid);
    bool jobFileExists(const taglog &tlg) const;
    // The job's file, its tables open.
    std::unique_ptr<JobFile> openJob(const taglog &tlg);

    // Tag form defaults: a First-Class automated 3-digit letter tray from
    // 60601, mailer ID 123456, container IDs given in turn, delivery day 0.
    void trayLetterDefaults();
    // The tags printed as the program prints them: the seeded tag stocks,
    // the classic print, trays at 203 dpi with 14.778 mil bars.
    void trayPrintSettings();
    // The program's barcode service on the data folder, its temporary files
    // in the fixture's folder; ctx.barcodes points at it while the caller
    // keeps it.
    std::unique_ptr<BarcodeService> startBarcodes();

    QTemporaryDir dir;
    ScriptedMessages messages;
    ScriptedDialogs dialogs;
    PdfOutputDevices devices;   // every printer writes "printed.pdf" in the data folder
    AppContext ctx;
};

// The labeling lists of ctx's data folder, started; ctx.lists points at
// them while the caller keeps them.
std::unique_ptr<LabelingLists> startLabelingLists(AppContext &ctx);

// The job's msegment record of that segment (only its key when missing).
msegment fetchSegment(JobFile &job, const QString &segmentId);
