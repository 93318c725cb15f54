#pragma once
#include <QString>
#include <cstdint>

struct AppContext;

// An import under way marks its job with "NNNNNNNN.importing" in the queue
// folder, held under an OS lock for as long as the import runs. Until the
// mark is in place (the job number is known only once the job form saved
// the record) the import holds ".import.lock" of the data folder shared,
// as does every job form while it holds a reserved number.
// A mark that is left behind and free belongs to an import that died.
//
//   ImportMark m;
//   m.holdGate(dataPath);           // before the job form
//   m.mark(dataPath, tlg.SYSID);    // once the record is written
//   ... fill the job file ...
//   m.finish();                     // the job is whole (or removed again)
class ImportMark {
public:
    ImportMark() = default;
    ~ImportMark();   // unlocks; a mark not finished stays for the clean-up
    ImportMark(const ImportMark &) = delete;
    ImportMark &operator=(const ImportMark &) = delete;

    static QString markName(int32_t sysid); // 12 -> "00000012.importing"

    bool holdGate(const QString &dataPath);
    bool mark(const QString &dataPath, int32_t sysid);
    // Removes the mark and lets the gate go.
    void finish();
    void releaseGate();
    bool isMarked() const { return markFd_ >= 0; }

private:
    int gateFd_ = -1;
    int markFd_ = -1;
    QString markPath_;
};

// Start-up: removes the record and the file of every job whose import never
// finished and whose mark is free, and the record of an imported job that
// has neither mark nor file (killed between its record and its mark), and
// a number a job form reserved and never saved.
// Nothing while an import elsewhere has not yet marked its job. The number
// of jobs removed.
int RemoveUnfinishedImports(AppContext &ctx);
