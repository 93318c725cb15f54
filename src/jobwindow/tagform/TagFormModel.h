#pragma once
// The container tag form without its window: the record buffer and the
// form's own values, the drop lists from the labeling lists, the
// destination and origin lookups, the barcodes, the checks and the save.
// The window (gui) shows what this holds and passes each user action on;
// tests drive it directly.
//
//   TagFormModel f(ctx, job, tlg, WindowRequest::InsertRecord);
//   f.open(mcl);
//   f.acceptZipCode("606");
//   if (f.ok()) ...   // saved
//   f.close();
#include "core/dictionary/GlobalTables.h"
#include "core/dictionary/JobTables.h"
#include "jobwindow/tagform/MailListFillers.h"
#include "jobwindow/tagform/TagCodes.h"
#include "platform/LabelingListsRecords.h"

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

struct AppContext;
class JobFile;

// The last tag a form saved, kept by its caller from one form to the next
// ("display previous").
struct TagHistory {
    bool saved = false;
    mcont_label last;
};

class TagFormModel {
public:
    enum Request { Insert = 1, Change = 2, Delete = 3, View = 6 };
    // The one-tag mode (its own job file, its own steps) reuses this form.
    enum class Mode { Job, OneTag };

    struct Segment {
        QString id;
        QString description;
    };

    // What the form calls outside itself. Unset: the program's own (serials
    // through AssignIMbSerials, release through the barcode service,
    // printing through PrintCurrentTag); selectZip and labelAdded do
    // nothing when unset.
    struct Hooks {
        // The ZIP listing over a CIN row: the ZIP picked, blank when cancelled.
        std::function<QString(TYPQQNCININFO &row, const QString &mailingZip, bool writeBack)> selectZip;
        std::function<uint8_t(mcont_label &)> printTag;
        std::function<void()> labelAdded;
        std::function<std::vector<ImbResponseItem>(const ImbRequestItem &)> assignSerial;
        // Gives one serial back; false with the service's exception text.
        std::function<bool(const ImbReleaseRow &, QString &exception)> releaseSerial;
    };

    TagFormModel(AppContext &ctx, JobFile &job, const taglog &tlg, int request, Mode mode = Mode::Job);
    ~TagFormModel();
    TagFormModel(const TagFormModel &) = delete;
    TagFormModel &operator=(const TagFormModel &) = delete;

    void setHooks(Hooks hooks);
    // Where the last saved tag is kept between forms; read when a new tag
    // is primed, written at each save.
    void setHistory(TagHistory *history) { history_ = history; }

    // Opening: for an insert a new tag is primed (keeping a job and segment
    // given), otherwise the given tag (as read) is edited. False when the
    // tag cannot be primed or found.
    bool open(const mcont_label &given);
    // "&OK": checks, then the save. True when the tag was written (the form
    // closes, or with continuous insert stays open on a new tag), or for a
    // view. print: "&Print", the tag is printed after it is saved.
    bool ok(bool print = false);
    // "&Cancel": the primed number goes back; nothing was written.
    void cancel();
    // Closing: gives back the serials no saved tag holds.
    void close();
    bool closed() const { return closed_; }
    bool stayOpen() const { return !closed_; }
    int response() const { return response_; }   // 1 completed, 2 cancelled
    int request() const { return request_; }
    Mode mode() const { return mode_; }
    int savedCount() const { return saved_; }

    // ------------------------------------------------------------ user actions
    void selectClass(int index);
    void selectType(int index);
    void selectSort(int index);
    void selectSubtype(int index);
    void selectSegment(int index);
    void selectEnclosedMail(int index);
    // "&Tag to Print": "O", "T", "S", "P", "M".
    void setContainerType(const QString &option);
    void acceptZipCode(const QString &code);
    void zipLookupButton();     // "..." beside the destination code
    void originLookupButton();  // "..." beside the origin ZIP
    void setRouteType(const QString &type);
    void setRouteNumber(const QString &number);
    void setContainerId(const QString &id);
    void setCopies(int32_t copies);
    void setMailer(const QString &mailer);
    void setOriginZip(const QString &zip);
    void acceptDestination(const QString &line);
    void acceptContent(const QString &line);
    void acceptOrigin(const QString &line);
    void acceptPieces(int32_t pieces);
    void setPalletContents(int index, int32_t count);    // 0..8
    // The 10-character barcode typed on the tag view; false with the length
    // warning (Intelligent Mail tray mode).
    bool acceptBarcode10(const QString &code);
    // A tray part typed over (0..3); Ctrl+Z gives the computed one back.
    void setTrayPart(int part, int64_t value);
    void restoreTrayPart(int part);
    void setPalletMailerId(int64_t value);
    void setPalletSerial(const QString &value);
    void restorePalletPart(int part);   // 0 Mailer ID, 1 serial
    void setPrintOnDemand(bool on);
    void setActOnLabel(bool on);
    // One-tag mode: the "Vie&w Tag" tab was selected (the class change rule).
    void viewTagShown();

    // ------------------------------------------------------------ what shows
    mcont_label mcl;                 // the record buffer
    QString destinationPrint, contentPrint, originPrint;   // LOC: lines
    QString containerType;           // LOC:CONTAINERTYPE, the option
    QString mailCodeDesc;
    int32_t pieces = 0;
    std::array<int32_t, 9> palletContents{};   // LOC:SACKS1 .. LOC:OTHER
    void putPalletContents(tagcontainer &tcn) const;   // into its counts
    QString crrtPrint;
    QString errorLine;               // SZERRORMSG
    QString actItemText;
    QString dmmItemText = QStringLiteral("&DMM");

    std::vector<QRESULTMAILCLASS> classes;
    std::vector<QRESULTMAILTYPE> types;
    std::vector<QRESULTMAILSORT> sorts;
    std::vector<QRESULTMAILSUBTYPE> subtypes;
    int classIndex = -1, typeIndex = -1, sortIndex = -1, subtypeIndex = -1;
    std::vector<Segment> segments;
    int segmentIndex = -1;
    std::vector<QTEnclosedMailMenu> enclosedMail;
    std::vector<TYPQQNCININFO> cins;
    TagCodes codes;

    bool imported() const { return tlg_.IMPORTED == 1; }
    bool pallet() const;
    bool trayMode() const;    // Intelligent Mail tray mode
    bool palletMode() const;  // Intelligent Mail pallet mode
    QString title() const;
    QString destinationPrompt() const;
    bool routeVisible() const;
    bool routeNumberVisible() const;
    bool enclosedMailVisible() const;
    bool zipTagVisible() const;
    bool segmentVisible() const;
    bool palletTabVisible() const { return mcl.CONTAINERTYPE == QLatin1String("M"); }
    bool piecesVisible() const;
    bool packagesVisible() const;
    bool extraneousTabVisible() const;
    bool overridesLocked() const;   // TCO:NO_OVER_RIDES
    bool printDefault() const;      // "&Print" is the default button
    bool printOnDemandEnabled() const { return request_ == Insert; }
    QString userPrompt(int i) const;  // 1..3
    // The code the tag prints with (24 digits, "99M" code or 10 characters).
    QString shownCode() const;
    const taglog &job() const { return tlg_; }
    JobFile &jobFile() { return job_; }
    AppContext &context() { return ctx_; }

private:
    void prime(bool windowOpen);
    void takeHistory();
    void classChangeRule();
    bool oneTagPrintChecks();
    void keepPrintedSerials();
    void nextOneTag();
    void fillSegments();
    void fillLists(int level);     // 4 all, 3 from piece types, 2 from presort, 1 preparations
    // The row at index as the list's choice, its value into the tag; the
    // lists below refilled from level (0: none below) and the destination
    // looked up again.
    template <class Row>
    void selectMailRow(const std::vector<Row> &rows, int index, int &chosen, QString &field, QString Row::*value,
                       int level);
    void takeSelections();
    bool cinLookup();
    void destinationLookup(bool fromButton = false);
    bool chooseZip();   // the destination ZIP picked from the lists; false when none
    void controlRules();
    void actCode();
    void layoutByType(bool fromPallet, bool toPallet);
    void rebuildCodes();
    void copyToLocals();
    void loadPieces();
    void loadPalletContents();
    bool duplicate();
    bool writeTag();
    bool countNewTag();
    bool moveCounts(const mcont_label &before);
    bool segmentCount(const QString &jobId, const QString &segmentId, const QString &type, uint8_t tag, int delta);
    bool savePieces();
    bool savePalletContents();
    bool heldBySavedTag(const ImbReleaseRow &row);
    TagCodeEnv codeEnv();
    bool keyChanged() const;
    void failed(const QString &text);

    AppContext &ctx_;
    JobFile &job_;
    taglog tlg_;
    int request_;
    Mode mode_;
    Hooks hooks_;
    int64_t row_ = 0;            // the tag's row (an insert: the primed reservation)
    int64_t lastSavedRow_ = 0;   // continuous insert: the tag saved last
    bool primed_ = false;
    bool windowOpen_ = false;
    bool closed_ = false;
    bool acceptingAll_ = false;
    int response_ = 2;
    int saved_ = 0;
    mcont_label opening_;        // the tag as it opened (its key and counts)
    bool openedAsMother_ = false;
    TagHistory ownHistory_;
    TagHistory *history_ = &ownHistory_;
    QString lastZip_;
    bool wasPallet_ = false;
    QString stashed10_;
    bool printOnDemand_ = false;
    bool actWarned_ = false;
    // one-tag mode: the primed tag each print returns to, and the class the
    // tray serial or pallet number was taken for
    mcont_label template_;
    QString lastClass_;
};
