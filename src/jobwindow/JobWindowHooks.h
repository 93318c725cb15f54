#pragma once
#include <QString>
#include <cstdint>
#include <functional>

struct AppContext;
class JobFile;
struct mcont_label;

// What the print job window starts in layers that are built elsewhere or
// above it. The application sets the ones it has; a command whose hook is
// empty stays disabled.
struct JobWindowHooks {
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
