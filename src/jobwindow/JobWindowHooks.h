#pragma once
#include "core/jobs/JobList.h"

#include <QString>
#include <cstdint>
#include <functional>

struct AppContext;
class JobFile;
class QWidget;
struct mcont_label;
struct taglog;

// What the print job window starts in layers that are built elsewhere or
// above it. The application sets the ones it has; a command whose hook is
// empty stays disabled.
struct JobWindowHooks {
    // The Mail.Dat import (launch mode 3) in place of ImportMailDat: 0 when
    // it failed or was cancelled, else 1 with the new job's record in tlg.
    std::function<uint8_t(AppContext &, taglog &tlg, QWidget *parent)> importMailDat;
    // Drives the job form and the job picker instead of exec() (tests).
    DialogDriver jobDialogs;
    // Prints the tag in the buffer (the caller writes it back afterwards).
    std::function<void(AppContext &, JobFile &, mcont_label &)> printCurrentTag;
    // Prints the job's marked tags and marks them printed.
    std::function<void(AppContext &, JobFile &)> printContainerTags;
    // The tag form: request 1 insert, 2 change, 3 delete on the tag in the
    // buffer; returns 1 completed or 2 cancelled.
    std::function<int(AppContext &, JobFile &, int request, mcont_label &)> updateMcont_label;
    // The job report of the open job.
    std::function<void(AppContext &)> printJobReport;
    std::function<void(AppContext &)> programSetup;
    std::function<void(AppContext &)> mediaSetup;
    std::function<void(AppContext &)> runVandrel;
    std::function<void(AppContext &, const QString &dmm)> showVandrelTopic;
    // The DMM reference of a tag's first content-identifier row; empty when
    // there is none.
    std::function<QString(AppContext &, const mcont_label &)> dmmLookup;
    // The search procedure; returns its response (10 change, 11 marks
    // from flags, anything else refresh).
    std::function<int(AppContext &, JobFile &)> searchMcont_label;
};
