#pragma once
#include <QString>
#include <memory>

class JobFile;
class QLockFile;
struct AppContext;
struct taglog;

// One-tag mode's scratch job file, "quicktag.tps" in the queue folder. One
// running program at a time works in it: a lock file beside it
// ("quicktag.tps.lock") names the program that holds it, and a second one
// is told so and opens nothing.
class QuickTagFile {
public:
    explicit QuickTagFile(AppContext &ctx);
    ~QuickTagFile(); // lets the file go; it stays until the next start
    QuickTagFile(const QuickTagFile &) = delete;
    QuickTagFile &operator=(const QuickTagFile &) = delete;

    static QString fileName() { return QStringLiteral("quicktag.tps"); }

    enum class Open { Ready, InUse, Failed };
    // Makes the scratch file afresh with its six tables and leaves them
    // open in jf; tlg becomes the cleared buffer naming it. InUse: another
    // program holds it ("OneTag In Use..." shown). Failed: "Error creating
    // mcont_label: " with the code and text shown, no file left behind.
    Open open(JobFile &jf, taglog &tlg);
    bool isHeld() const;

private:
    AppContext &ctx_;
    std::unique_ptr<QLockFile> lock_;
};

// At start-up: removes the previous run's scratch file, unless a running
// program holds it. True when no stale file is left.
bool RemoveStaleQuickTagFile(AppContext &ctx);
