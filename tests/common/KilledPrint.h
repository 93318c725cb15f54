#pragma once
#include "common/PrintRig.h"

#include "core/dictionary/JobTables.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <vector>

// A print run in a child process, killed part way. The test's executable
// starts itself again with "-print-child"; the child's first line names
// the data folder, the job file and the file the run writes to.
namespace killed_print {

// In the child: names the rig's folder, job file and output, then prints
// its tags as trays (the first choice). The folder is left behind. 0 when
// the run ended with its tags printed, 3 otherwise.
int printTrays(PrintRig &rig, const QString &output);

// In the test: starts the child and kills it once output has grown to
// killAt bytes (never when killAt is 0), then reads the job file back.
// The child's data folder goes with the object.
struct Run {
    explicit Run(qint64 killAt);
    ~Run();
    Run(const Run &) = delete;
    Run &operator=(const Run &) = delete;

    bool killed = false;
    QString output;               // empty when the child named none
    QString integrity;            // the job file's integrity check
    std::vector<mcont_label> tags;
    QStringList printed;          // tags marked printed, in file order
    int mailed = 0, tagged = 0;   // segment 0001's counts

private:
    QString folder_;
};

} // namespace killed_print
