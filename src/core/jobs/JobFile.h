#pragma once
#include "core/dictionary/JobTables.h"
#include "platform/StorageTable.h"

#include <QString>
#include <cstdint>
#include <memory>

class Messages;
struct taglog;

// The current print job's file: queue/<TLG:FILENAME> in the data folder,
// holding the six job tables. The group order of every helper is
// mcont_summary, mheader, msegment, mcont_label, tagsegment, tagcontainer.
//
//   JobFile jf(ctx.glo.DATAPATH, *ctx.messages);
//   jf.SetJobTableNames(tlg);
//   if (!jf.OpenJobTables()) ...;
//   jf.MCL().insert(mcl);
//   jf.CloseJobTables();
class JobFile {
public:
    JobFile(const QString &dataPath, Messages &messages);
    ~JobFile();
    JobFile(const JobFile &) = delete;
    JobFile &operator=(const JobFile &) = delete;

    // "NNNNNNNN.tps" (eight digits) or "quicktag.tps": the only stored names
    // that are ever joined into a path.
    static bool isJobFileName(const QString &name);
    static QString fileNameFor(int32_t sysid);          // 12 -> "00000012.tps"
    static QString queueFolder(const QString &dataPath); // data folder + "queue"
    // Bytes a page of a new job file.
    static constexpr int kPageSize = 16384;

    // Points the six tables at the job's file; opens nothing. Closes the
    // tables of a previous job first. False (with a message) for a stored
    // name that is not a job file name.
    bool SetJobTableNames(const taglog &tlg);
    bool SetJobTableNames(const QString &fileName);
    // Points the six tables at the template "clcreatfil.tps" of the data
    // folder, opens and closes them (creating and upgrading its tables).
    bool UseTemplateJobTables();

    // Opens all six tables (each even when an earlier one failed); 1 only
    // when all opened.
    uint8_t OpenJobTables();
    void CloseJobTables();
    bool isOpen() const;

    // A long append pass: one transaction with the keys dropped, built again
    // at flush. FlushJobTables commits; it returns false (lastError set, a
    // DuplicateKey naming the key and values) when a unique key is broken.
    bool StreamJobTables();
    bool FlushJobTables();

    // Makes the current job's file new from the template, replacing any
    // file of that name. False, with the failure shown, when an old file
    // cannot be removed or the new one cannot be made; a new file that
    // could not be made whole is removed again.
    bool CreateJobQueueFile();

    // The queue folder; 0 with "Could not create storage subdirectory" when
    // it cannot be made.
    static uint8_t CreateQueueFolder(const QString &dataPath, Messages &messages);
    // Removes a job file from the queue folder; 1 when it is gone (or was
    // never there), 0 with a message for every failure.
    static uint8_t DeleteQueueFile(const QString &dataPath, const QString &name, Messages &messages);

    // Deletes a tag together with its tagcontainer record (same job,
    // segment, type and container ID), in one transaction. Deleting through
    // AMC() or MCL().remove() leaves tagcontainer alone.
    bool deleteTagRelated(int64_t row);

    const QString &fileName() const { return fileName_; }
    QString filePath() const;
    storage::DataFile *dataFile() { return file_.get(); }
    const storage::Error &lastError() const;

    storage::Table<mcont_summary> &MDC() { return *mdc_; }
    storage::Table<mheader> &MDH() { return *mdh_; }
    storage::Table<msegment> &MDS() { return *mds_; }
    storage::Table<mcont_label> &MCL() { return *mcl_; }
    storage::Table<mcont_label> &AMC() { return *amc_; }  // alias over mcont_label
    storage::Table<tagsegment> &TSE() { return *tse_; }
    storage::Table<tagcontainer> &TCN() { return *tcn_; }

private:
    void rebind(const QString &path);
    QString dataPath_;
    Messages &messages_;
    QString fileName_;
    QString path_;
    std::unique_ptr<storage::DataFile> file_;
    std::unique_ptr<storage::Table<mcont_summary>> mdc_;
    std::unique_ptr<storage::Table<mheader>> mdh_;
    std::unique_ptr<storage::Table<msegment>> mds_;
    std::unique_ptr<storage::Table<mcont_label>> mcl_;
    std::unique_ptr<storage::Table<mcont_label>> amc_;
    std::unique_ptr<storage::Table<tagsegment>> tse_;
    std::unique_ptr<storage::Table<tagcontainer>> tcn_;
    bool streaming_ = false;
};

// The tag's tagcontainer record with only its key (job, segment, type, ID).
tagcontainer TagContainerKey(const mcont_label &mcl);
