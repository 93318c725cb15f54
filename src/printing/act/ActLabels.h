#pragma once
// ACT labels: the tray's ACT code, a label code of the code, the class
// letter and four random characters, and the label code's Code 39 barcode,
// on the page printer through the ACT tag media or on the ACT direct
// printer through its command file.
#include "printing/PageOutput.h"
#include "printing/PrintEnv.h"
#include "printing/TagWalkRun.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

class DirectPrinter;

// "F" First Class, "A" Standard, "B" Package Services, "2" Periodicals,
// "N" News, "P" Priority; blank for any other class.
QString ClassLetter(const QString &className);

// Four characters drawn from the capitals and digits.
QString RandomLabelChars(std::mt19937 &generator);
// The same from a generator of the process, seeded once at random.
QString RandomLabelChars();

struct ActLabel {
    QString act;          // 3, as stored
    QString classLetter;  // 1
    QString labelCode;    // 8
};
ActLabel ActLabelFor(const mcont_label &mcl, const QString &randomChars);

// The band of the ACT tag media, grown where it cannot hold the label.
TagSheet ActSheetFor(const tagmedia &tme);
// The label's texts, box and barcode.
TagLayout ActLabelLayout(const ActLabel &label, const TagSheet &sheet);

class ActRun : public TagWalkRun {
public:
    // allMarked 1: every marked tag of the job; 0: the tag in env.mcl. A
    // run that does not mark leaves that to its caller (the tray tag paths).
    ActRun(PrintEnv &env, uint8_t allMarked, bool markTags = true);
    ~ActRun() override;

    // The printer and the view; false when the run is over already.
    bool start();
    bool step(int count) override;
    Status runSlice(std::chrono::milliseconds budget) override;
    // Ends the output and marks the tags whose labels went out.
    void finish();

    // Every label of the run went out.
    bool complete() const { return finished_ && !failed_ && !cancelled_ && handled_ == printed_; }
    int printed() const { return printed_; }
    const std::vector<ActLabel> &labels() const { return labels_; }

private:
    struct Pending {
        int64_t row = 0;
        mcont_label mcl;
    };
    bool handle(int64_t row, mcont_label &mcl);
    bool mark(Pending &p);

    PrintEnv &env_;
    uint8_t all_;
    bool markTags_;
    bool direct_ = false;
    TagSheet sheet_;
    PrinterSetup setup_;
    std::unique_ptr<PageOutput> page_;
    std::unique_ptr<DirectPrinter> printer_;
    std::vector<int64_t> view_;
    size_t next_ = 0;
    std::vector<Pending> pending_;
    std::vector<ActLabel> labels_;
    int handled_ = 0;
    int printed_ = 0;
};

// allMarked 1: the ACT labels of every marked tag of the job behind the
// "Printing ACT Labels" window; 0: the label of the tag in env.mcl. Each
// tag whose label went out is marked printed.
void PrintACTLabels(PrintEnv &env, uint8_t allMarked);

// "Print Both": the ACT label of a tray whose tag the caller prints. True
// when the label went out; the caller marks the tag.
bool PrintActLabelOf(PrintEnv &env, const mcont_label &mcl);
