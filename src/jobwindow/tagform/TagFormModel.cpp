/*
 * Runs the form that adds, changes, views or deletes one tag, without drawing it. open() reserves
 * a row or finds the existing one and fills the lists, label lines and codes; user actions then
 * change mcl and mostly pass through destinationLookup and rebuildCodes. ok() checks first, writes
 * the tag and its counts in one transaction, then prints and may go on to the next tag. close()
 * must come last, because it gives back obtained serials that no saved tag holds. One-tag mode
 * differs: after a print the form stays open and later saves reuse the same row.
 */
#include "jobwindow/tagform/TagFormModel.h"

#include "core/AppContext.h"
#include "core/containers/ContainerTypes.h"
#include "core/containers/LabelLines.h"
#include "core/dictionary/GlobalFiles.h"
#include "core/jobs/Counters.h"
#include "core/jobs/JobFile.h"
#include "core/services/ImbSerials.h"
#include "core/services/LabelingListService.h"
#include "core/support/Messages.h"
#include "platform/BarcodeService.h"
#include "platform/DayNumbers.h"
#include "platform/LabelingLists.h"
#include "platform/StorageFile.h"
#include "platform/Text.h"
#include "printing/PrintCommands.h"
#include "printing/PrintTagLabels.h"

#include <algorithm>

namespace {

bool blank(const QString &s)
{
    return text::isBlank(s);
}

bool sameKey(const QString &a, const QString &b)
{
    return text::compareKey(text::clip(a), text::clip(b)) == 0;
}

// Can be called with or without a library; a null pointer yields the NotLoaded number with its own
// text.
QString libraryError(LabelingLists *lists)
{
    if (!lists)
        return QString::number(LabelingLists::NotLoaded) + QStringLiteral(" The labeling lists are not loaded.");
    return QString::number(lists->lastErrNo()) + QLatin1Char(' ') + lists->lastErrMsg();
}

constexpr const char *kWarning = "Warning...";

} // namespace

TagFormModel::TagFormModel(AppContext &ctx, JobFile &job, const taglog &tlg, int request, Mode mode)
    : ctx_(ctx), job_(job), tlg_(tlg), request_(request), mode_(mode)
{
    if (mode_ == Mode::OneTag) {
        // always a new tag, in a job of no number: serials and automatic
        // container IDs still need one
        request_ = Insert;
        if (tlg_.SYSID == 0)
            tlg_.SYSID = 1;
    }
    // Installs the default hooks, so serials can be requested and released even if the caller sets
    // none.
    setHooks({});
}

// Cancelling drops a row that is still reserved. Serials are not given back here; that takes a
// call to close().
TagFormModel::~TagFormModel()
{
    if (!closed_)
        cancel();
}

// Replaces the whole set, and fills in defaults for the serial and print hooks left empty. The ZIP
// chooser and labelAdded get no default, so their callers test them first. The defaults capture
// this, so a copy of them must not outlive the model.
void TagFormModel::setHooks(Hooks hooks)
{
    hooks_ = std::move(hooks);
    if (!hooks_.assignSerial)
        hooks_.assignSerial = [this](const ImbRequestItem &r) {
            std::vector<ImbResponseItem> answers;
            AssignIMbSerials(ctx_, {r}, answers);
            return answers;
        };
    if (!hooks_.releaseSerial)
        hooks_.releaseSerial = [this](const ImbReleaseRow &row, QString &exception) {
            // With no barcode service there is nobody to tell; returning true keeps close() from
            // reporting a failure.
            if (!ctx_.barcodes)
                return true;
            ImbmRequest req{};
            ImbmResponse resp{};
            req.CALLINGPROGRAMWILLMAKEKRDREQUEST = 0;
            req.WRITEXMLTOFILE = ctx_.tco.WRITEOUTKRDXMLFILES;
            req.DONOTCHECKFORCONNECTIONPROBLEMS = 0;
            req.ATTEMPTTORESTARTKRD = 1;
            req.REQUESTTYPE = QStringLiteral("Delete");
            KrdImbRequestRow r;
            r.MID = row.MID;
            r.IMBTYPE = row.IMBTYPE.left(4);
            r.CLASSOFMAIL = row.CLASSOFMAIL.left(1);
            r.SEQUENCENUMBER = row.IMBNUMBER;
            req.REQUESTQ.push_back(r);
            ctx_.barcodes->IMBM(req, resp);
            exception = resp.EXCEPTION;
            return resp.RESULT == 1;
        };
    if (!hooks_.printTag)
        hooks_.printTag = [this](mcont_label &m) { return PrintCurrentTagOfJob(ctx_, job_, m); };
}

// ---------------------------------------------------------------- opening

bool TagFormModel::open(const mcont_label &given)
{
    closed_ = false;
    // 2 means nothing was saved; ok() and cancel() change it to 1 once something was.
    response_ = 2;
    if (request_ == Insert) {
        // Taken before prime() refills mcl; they are put back right after it.
        const QString jobId = given.JOBID, segmentId = given.SEGMENTID;
        if (!job_.MCL().prime(mcl)) {
            failed(job_.lastError().summary());
            closed_ = true;
            return false;
        }
        // Tells cancel() that a reserved row has to be dropped.
        primed_ = true;
        row_ = job_.MCL().rowId();
        mcl.JOBID = jobId;
        mcl.SEGMENTID = segmentId;
        if (mode_ == Mode::OneTag && mcl.SYSID == 0)
            mcl.SYSID = 1;
        // Comes before prime(), which looks up the segment's facility and so needs the segment
        // chosen here.
        fillSegments();
        prime(false);
        if (mode_ == Mode::OneTag) {
            mcl.COPIES = 1;
            // The target field is one byte wide, so the setting is held to 0 through 255.
            if (ctx_.glo.COPIES == 0)
                ctx_.glo.COPIES = uint8_t(std::clamp<int>(ctx_.tco.COPIES, 0, 255));
        }
    } else {
        // The fetch finds the row number and proves the tag still exists; the values shown are
        // those the caller passed in.
        mcont_label key;
        key.SYSID = given.SYSID;
        if (!job_.MCL().fetch(mcont_label::SYSID_KEY, key)) {
            failed(job_.lastError().summary());
            closed_ = true;
            return false;
        }
        row_ = job_.MCL().rowId();
        mcl = given;
        fillSegments();
        // the presort word of the class and piece type
        const bool manualKind = (mcl.CLS == QLatin1String("First Class") || mcl.CLS == QLatin1String("Standard"))
                                && mcl.TYPE == QLatin1String("Letters");
        // "Manual" belongs to First Class and Standard letters. A Standard "Letters" tag stored as
        // "Nonautomated" becomes "Manual", and a Standard "Irregular" tag stored as "Manual" goes
        // back to "Nonautomated".
        if (mcl.SORTATION == QLatin1String("Nonautomated") && manualKind)
            mcl.SORTATION = QStringLiteral("Manual");
        else if (mcl.SORTATION == QLatin1String("Manual") && !manualKind)
            mcl.SORTATION = QStringLiteral("Nonautomated");
        mcl.CONTENTPRINT = BMCtoNDC(mcl.CONTENTPRINT);
    }
    copyToLocals();
    // Lets acceptZipCode tell a changed ZIP from one that was merely accepted again.
    lastZip_ = mcl.ZIPCODE;
    switch (LabelToPrint(mcl.CONTAINERTYPE, QStringLiteral("1"))) {
    case TagKindTray: containerType = QStringLiteral("T"); break;
    case TagKindSack: containerType = QStringLiteral("S"); break;
    case TagKindPallet: containerType = QStringLiteral("P"); break;
    case TagKindMotherPallet: containerType = QStringLiteral("M"); break;
    case TagKindOneFootTray: containerType = QStringLiteral("O"); break;
    default: containerType.clear();
    }

    enclosedMail.clear();
    if (ctx_.files) {
        auto cur = ctx_.files->QTE().inFileOrder();
        QTEnclosedMailMenu qte;
        while (cur.next(qte))
            enclosedMail.push_back(qte);
    }
    mailCodeDesc.clear();
    if (mcl.ENCLOSEDMAILCODE != 0)
        for (const QTEnclosedMailMenu &q : enclosedMail)
            if (q.MAILCODE == mcl.ENCLOSEDMAILCODE)
                mailCodeDesc = q.MAILCODEDESC;

    // Fills the lists from the class down and sets the record's fields to the rows found, so it
    // must run before cinLookup searches with those fields.
    fillLists(4);
    if (ctx_.tco.PIECES)
        loadPieces();
    cinLookup();
    controlRules();
    // A saved tag that has its barcode keeps the label lines it was saved with.
    if (request_ == Insert || blank(mcl.LABELBARCODECHAR10))
        destinationLookup();
    actCode();
    // The baseline for keyChanged, moveCounts and the removal of old pallet contents, so it holds
    // the key the tag had when opened.
    opening_ = mcl;
    openedAsMother_ = text::clip(mcl.CONTAINERTYPE) == QLatin1String("M");
    loadPalletContents();
    if (request_ == Change && blank(mcl.LABELBARCODECHAR10) && !blank(mcl.BARCODEPRINT))
        mcl.LABELBARCODECHAR10 = mcl.BARCODEPRINT;

    codes = TagCodes{};
    codes.barcode10 = text::clip(mcl.LABELBARCODECHAR10);
    codes.barcode24 = text::clip(mcl.LABELBARCODECHAR24);
    // The entries for overtyping exist for a new tag or where the settings allow stored codes to
    // be overwritten; setTrayPart refuses changes without them.
    codes.trayEntries = request_ == Insert || ctx_.imb.OVERWRITETRAYSACKSLABEL24;
    codes.palletEntries = request_ == Insert || ctx_.imb.OVERWRITEPALLETSWITHUCID;
    wasPallet_ = false;
    // Must precede the rebuild, because it moves a pallet's 10-digit barcode out of the way.
    layoutByType(false, pallet());
    rebuildCodes();
    printOnDemand_ = ctx_.glo.PRINT_ON_ENTER != 0;
    // Set after the first rebuild. Until then destinationLookup leaves the codes alone, so it
    // requests no serial before the state above is ready.
    windowOpen_ = true;
    if (mode_ == Mode::OneTag) {
        // nextOneTag starts each following tag from this copy.
        template_ = mcl;
        lastClass_.clear();
    }
    return true;
}

// A new tag: the defaults of the settings, the job and its segment.
void TagFormModel::takeHistory()
{
    // Copies the last saved tag's mailing details, but not its container ID, serials or codes. It
    // runs ahead of the settings' defaults, which mostly fill fields that are still blank.
    if (ctx_.tco.DISPLAY_PREV_LABEL && history_->saved) {
        const mcont_label &p = history_->last;
        mcl.CLS = p.CLS;
        mcl.TYPE = p.TYPE;
        mcl.SORTATION = p.SORTATION;
        mcl.CONTENTPRINT = p.CONTENTPRINT;
        mcl.SUBTYPE = p.SUBTYPE;
        mcl.ROUTETYPE = p.ROUTETYPE;
        mcl.ROUTENUMBER = p.ROUTENUMBER;
        mcl.ZIPCODE = p.ZIPCODE;
        mcl.ORIGIN_ZIP = p.ORIGIN_ZIP;
        mcl.MAILER = p.MAILER;
        mcl.DESTINATIONPRINT = p.DESTINATIONPRINT;
        mcl.DESTZIP = p.DESTZIP;
        mcl.ORIGINPRINT = p.ORIGINPRINT;
        mcl.EXTRANEOUSPRINT = p.EXTRANEOUSPRINT;
        mcl.CONTAINERTYPE = p.CONTAINERTYPE;
        mcl.DIGITS = p.DIGITS;
        mcl.ZEBRA = p.ZEBRA;
        mcl.SEGMENTID = p.SEGMENTID;
    }
}

// Gives a new tag its defaults: first the last tag's values, then the segment's, then the
// settings'. With windowOpen true, as in continuous insert, it also clears the old numbers and
// refreshes lists and label lines; open() does that work itself.
void TagFormModel::prime(bool windowOpen)
{
    tagsetup &tco = ctx_.tco;
    takeHistory();
    // The fallback is stored in the shared settings, so it stays in force after this tag.
    if (blank(tco.DEFAULT_TAG))
        tco.DEFAULT_TAG = QStringLiteral("Tray");
    mcl.JOBID = tlg_.JOB_ID;
    if (windowOpen) {
        mcl.UNIQUECONTAINERID.clear();
        mcl.IMTBUID = 0;
        codes.resetForNewTag();
    }
    if (blank(mcl.CONTAINERTYPE))
        mcl.CONTAINERTYPE = text::clip(tco.DEFAULT_TAG).left(1);
    containerType = mcl.CONTAINERTYPE;
    if (tco.AUTO_CONTAINER_ID) {
        if (mcl.SYSID > 999999) {
            ctx_.messages->show(QStringLiteral("The automatic container ID would pass 999999 and no longer fit its "
                                               "six digits.|Type the container ID of this tag."),
                                QString::fromLatin1(kWarning), Msg::Icon::Exclamation);
            mcl.CONTAINERID.clear();
            mcl.DISPLAYCONTAINERID.clear();
        } else {
            // A SYSID of 42 gives "000042"; the check above keeps the result at six digits.
            mcl.CONTAINERID = QStringLiteral("%1").arg(mcl.SYSID, 6, 10, QLatin1Char('0'));
            mcl.DISPLAYCONTAINERID = mcl.CONTAINERID;
        }
    }
    // In an imported job, the segment's verification facility supplies a blank origin ZIP and
    // origin line before the settings do.
    if (imported()) {
        msegment mds;
        mds.JOB_ID = mcl.JOBID;
        mds.SEGMENT_ID = mcl.SEGMENTID;
        if (job_.MDS().fetch(msegment::JOB_ID_KEY, mds)) {
            const QString zip = text::clip(mds.VERIFICATIONFACILITYZIP);
            if (blank(mcl.ORIGIN_ZIP))
                mcl.ORIGIN_ZIP = zip.left(5);
            if (blank(mcl.ORIGINPRINT) && !zip.isEmpty()) {
                const QString name = text::clip(mds.VERIFICATIONFACILITY);
                QString line = name + QLatin1Char(' ') + zip.left(5);
                // The ZIP+4 is added only where it fits: a 29-character name, a space, five
                // digits, a dash and four digits make exactly the 40 characters allowed.
                if (zip.size() == 9 && name.size() < 30)
                    line += QLatin1Char('-') + zip.mid(5, 4);
                mcl.ORIGINPRINT = line.left(40);
            }
        }
    }
    // One-tag mode takes the origin from the settings even when the last tag's origin was just
    // copied in.
    if (blank(mcl.ORIGIN_ZIP) || mode_ == Mode::OneTag)
        mcl.ORIGIN_ZIP = tco.ORIGIN_ZIP;
    if (blank(mcl.ORIGINPRINT) || mode_ == Mode::OneTag)
        mcl.ORIGINPRINT = tco.ORIGIN_CITY;
    originPrint = mcl.ORIGINPRINT;
    if (blank(mcl.MAILER))
        mcl.MAILER = tco.MAILER;
    mcl.TAG = tco.TAG_TO_PRINT;
    if (blank(mcl.CLS))
        mcl.CLS = tco.DEF_CLASS;
    if (blank(mcl.TYPE))
        mcl.TYPE = tco.DEF_PIECE;
    if (blank(mcl.SORTATION))
        mcl.SORTATION = BMCtoNDC(tco.DEF_PRESORT);
    if (blank(mcl.SUBTYPE))
        mcl.SUBTYPE = BMCtoNDC(tco.DEF_PREPARATION);
    if (windowOpen) {
        fillLists(2);
        cinLookup();
        copyToLocals();
        destinationLookup();
    }
}

// The list stays empty, with index -1, unless the job is imported and the tag is being added or
// changed. The index also stays -1 when the tag's segment is not in the list.
void TagFormModel::fillSegments()
{
    segments.clear();
    segmentIndex = -1;
    if (!imported() || (request_ != Insert && request_ != Change))
        return;
    auto cur = job_.MDS().inKeyOrder(msegment::JOB_ID_KEY);
    msegment mds;
    while (cur.next(mds))
        segments.push_back({text::clip(mds.SEGMENT_ID), text::clip(mds.SEGMENT_DESC)});
    std::stable_sort(segments.begin(), segments.end(),
                     [](const Segment &a, const Segment &b) { return text::compareKey(a.id, b.id) < 0; });
    if (segments.empty())
        return;
    // A new tag needs a segment for its counts, so it takes the first in sorted order when none
    // was given.
    if (request_ == Insert && blank(mcl.SEGMENTID))
        mcl.SEGMENTID = segments.front().id;
    for (size_t i = 0; i < segments.size(); ++i)
        if (sameKey(segments[i].id, mcl.SEGMENTID))
            segmentIndex = int(i);
}

// Refills the lists from the given level down: 4 is classes, 3 types, 2 sorts and 1 subtypes. Each
// list is looked up with the choices above it, so the order is fixed and a change at one level
// needs only the lists below it.
void TagFormModel::fillLists(int level)
{
    if (level < 1 || level > 4) {
        ctx_.messages->show(QStringLiteral("UpdateMcont_label.ResetSupportTables - Bad bResetLevel=")
                                + QString::number(level),
                            QStringLiteral("Process Error..."), Msg::Icon::Exclamation);
        return;
    }
    LabelingLists *lists = ctx_.lists;
    const uint8_t pal = IsPalletType(mcl.CONTAINERTYPE);
    auto noRows = [&] { errorLine = libraryError(lists); };
    if (!lists) {
        if (level >= 4)
            classes.clear();
        types.clear();
        sorts.clear();
        subtypes.clear();
        classIndex = typeIndex = sortIndex = subtypeIndex = -1;
        noRows();
        return;
    }
    if (level >= 4) {
        classes.clear();
        if (FillMailClassList(*lists, classes, mcl.CLS, false, &classIndex) == 0)
            noRows();
        // The chosen row's own value is copied back, so the next lookup uses a class the list
        // really holds.
        if (classIndex >= 0)
            mcl.CLS = classes[size_t(classIndex)].CLS;
    }
    if (level >= 3) {
        if (FillMailTypeList(*lists, types, mcl.TYPE, mcl.CLS, false, &typeIndex) == 0)
            noRows();
        if (typeIndex >= 0)
            mcl.TYPE = types[size_t(typeIndex)].TYPE;
    }
    if (level >= 2) {
        if (FillMailSortList(*lists, sorts, mcl.SORTATION, mcl.TYPE, mcl.CLS, false, pal, &sortIndex) == 0)
            noRows();
        if (sortIndex >= 0)
            mcl.SORTATION = sorts[size_t(sortIndex)].SORTATION;
    }
    if (FillMailSubTypeList(*lists, subtypes, mcl.SUBTYPE, mcl.SORTATION, mcl.TYPE, mcl.CLS, false, pal,
                            &subtypeIndex)
        == 0)
        noRows();
    if (subtypeIndex >= 0)
        mcl.SUBTYPE = subtypes[size_t(subtypeIndex)].SUBTYPE;
}

// Finds the labeling rows for the tag's current choices; the other methods work with the first
// one. It returns false with cins empty and errorLine set when nothing matches.
bool TagFormModel::cinLookup()
{
    errorLine.clear();
    cins.clear();
    LabelingLists *lists = ctx_.lists;
    if (!lists) {
        errorLine = libraryError(lists);
        return false;
    }
    const uint8_t pal = IsPalletType(mcl.CONTAINERTYPE);
    // The record holds the NDC wording while the lists are searched with the BMC wording.
    const QString sort = NDCtoBMC(mcl.SORTATION), sub = NDCtoBMC(mcl.SUBTYPE);
    if (lists->listCin(mcl.CLS, mcl.TYPE, sort, sub, mcl.ORIGIN_ZIP, mcl.ZIPCODE, QString(), 1, pal, cins) == 0
        || cins.empty()) {
        // Nothing matched with the destination ZIP, so the search is repeated without it; rows
        // left from the first try must not mix in.
        cins.clear();
        lists->listCin(mcl.CLS, mcl.TYPE, sort, sub, mcl.ORIGIN_ZIP, QString(), QString(), 1, pal, cins);
    }
    if (cins.empty()) {
        errorLine = libraryError(lists);
        return false;
    }
    return true;
}

// The common path after a choice changes: find the rows, apply the control rules, check the ZIP,
// fill the label lines and rebuild the codes. It can return early, leaving the old lines and codes
// in place.
void TagFormModel::destinationLookup(bool fromButton)
{
    if (acceptingAll_)
        return;
    if (!cinLookup()) {
        // Without a matching row the ZIP has nothing to belong to, so it is dropped.
        mcl.ZIPCODE.clear();
        controlRules();
        return;
    }
    controlRules();
    // A ZIP that does not fit the row sends the user to the chooser. After a press of the lookup
    // button the check is skipped, because the ZIP has just been chosen there.
    if (!blank(mcl.ZIPCODE) && !fromButton
        && !LookupCityStateZip(ctx_.lists, cins.front(), mcl.ZIPCODE, mcl.ORIGIN_ZIP)) {
        // A different ZIP can match different rows, so the search runs again before the lines are
        // filled.
        if (!chooseZip() || !cinLookup())
            return;
    }
    const LabelLineEnv env{ctx_.tco, tlg_, ctx_.glo.DELIVERYDAY};
    FillLabelLines(mcl, cins.front(), mode_ == Mode::OneTag ? 1 : 0, env);
    destinationPrint = mcl.DESTINATIONPRINT;
    contentPrint = mcl.CONTENTPRINT;
    // The 10-digit barcode is taken over for trays and sacks only, as the codes of a pallet are
    // not built from it.
    if (IsTrayType(mcl.CONTAINERTYPE) || IsSackType(mcl.CONTAINERTYPE))
        codes.barcode10 = text::clip(mcl.LABELBARCODECHAR10);
    actCode();
    if (windowOpen_)
        rebuildCodes();
}

// Clears values whose controls are hidden, so they cannot be saved unseen, and gives shown
// controls a default. The route type is settled first because the route number is visible only
// with a route type.
void TagFormModel::controlRules()
{
    if (routeVisible()) {
        if (blank(mcl.ROUTETYPE))
            mcl.ROUTETYPE = QStringLiteral("C");
    } else {
        mcl.ROUTETYPE.clear();
    }
    if (!routeNumberVisible())
        mcl.ROUTENUMBER.clear();
    const QString dmm = cins.empty() ? QString() : text::clip(cins.front().DMM);
    dmmItemText = dmm.isEmpty() || dmm == QLatin1String("RUMORS") ? QStringLiteral("&DMM")
                                                                 : QStringLiteral("&DMM - ") + dmm;
    if (!enclosedMailVisible()) {
        mcl.ENCLOSEDMAILCODE = 0;
        mailCodeDesc.clear();
    } else if (blank(mailCodeDesc) && !enclosedMail.empty()) {
        mailCodeDesc = enclosedMail.front().MAILCODEDESC;
        mcl.ENCLOSEDMAILCODE = enclosedMail.front().MAILCODE;
    }
}

void TagFormModel::actCode()
{
    // Looks up only when the code is blank, so whoever changes the ZIP clears ACT first to get a
    // new one.
    if (blank(mcl.ACT) && !blank(mcl.ZIPCODE)) {
        // a failing lookup is shown once per form
        ActLookupState state;
        state.warned = actWarned_;
        mcl.ACT = LookupActCode(ctx_, mcl.ZIPCODE, &state);
        actWarned_ = state.warned;
    }
    actItemText = blank(mcl.ACT) ? QStringLiteral("Print AC&T on Tray Tag")
                                 : QStringLiteral("Print AC&T on Tray Tag (") + text::clip(mcl.ACT) + QLatin1Char(')');
}

void TagFormModel::copyToLocals()
{
    destinationPrint = mcl.DESTINATIONPRINT;
    contentPrint = mcl.CONTENTPRINT;
    originPrint = mcl.ORIGINPRINT;
}

void TagFormModel::loadPieces()
{
    pieces = 0;
    if (request_ == Insert)
        return;
    mcont_summary mdc;
    if (FetchTagSummary(job_, mcl, mdc))
        pieces = mdc.PIECES;
}

// The positions in palletContents have to match those in loadPalletContents and the indexes given
// to setPalletContents; a new count must be added in step.
void TagFormModel::putPalletContents(tagcontainer &tcn) const
{
    const auto &p = palletContents;
    tcn.SACKS1 = p[0];
    tcn.SACKS2 = p[1];
    tcn.SACKS3 = p[2];
    tcn.HALFTRAYS = p[3];
    tcn.TRAYS = p[4];
    tcn.TRAYSCARDBOARD = p[5];
    tcn.EMMTRAYS = p[6];
    tcn.FLATTRAYS = p[7];
    tcn.OTHER = p[8];
}

void TagFormModel::loadPalletContents()
{
    // The counts stay zero for a tag that was not opened as a mother pallet or has no contents
    // record.
    palletContents.fill(0);
    if (!openedAsMother_)
        return;
    tagcontainer tcn = TagContainerKey(mcl);
    if (job_.TCN().fetch(tagcontainer::CONTAINERID_KEY, tcn))
        palletContents = {tcn.SACKS1, tcn.SACKS2, tcn.SACKS3, tcn.HALFTRAYS, tcn.TRAYS,
                          tcn.TRAYSCARDBOARD, tcn.EMMTRAYS, tcn.FLATTRAYS, tcn.OTHER};
}

// ---------------------------------------------------------------- barcodes

bool TagFormModel::pallet() const
{
    return IsPalletType(mcl.CONTAINERTYPE) != 0;
}

// Covers any type that is not a pallet, so trayMode and palletMode cannot both be true.
bool TagFormModel::trayMode() const
{
    return !pallet() && ctx_.imb.PRINTIMTB != 0;
}

bool TagFormModel::palletMode() const
{
    return pallet() && ctx_.imb.PRINTIMCB != 0;
}

// Moves the barcodes when the type changes between pallet and non-pallet. Going to a pallet sets
// the 10-digit barcode aside, and coming back restores it. A change between two pallet types moves
// nothing.
void TagFormModel::layoutByType(bool fromPallet, bool toPallet)
{
    if (toPallet) {
        if (!fromPallet && !blank(mcl.LABELBARCODECHAR10)) {
            stashed10_ = mcl.LABELBARCODECHAR10;
            mcl.LABELBARCODECHAR10.clear();
        }
        // While the form is still opening, a pallet keeps its stored 24-digit code; later it would
        // be a code left over from a tray.
        if (!fromPallet && windowOpen_) {
            codes.barcode24.clear();
            mcl.LABELBARCODECHAR24.clear();
        }
    } else if (fromPallet) {
        // A barcode entered in the meantime wins over the one set aside.
        if (blank(mcl.LABELBARCODECHAR10) && !blank(stashed10_))
            mcl.LABELBARCODECHAR10 = stashed10_;
        stashed10_.clear();
        codes.barcode10 = text::clip(mcl.LABELBARCODECHAR10);
        codes.barcode24.clear();
        mcl.LABELBARCODECHAR24.clear();
    }
    wasPallet_ = toPallet;
}

// Made anew for each rebuild, since the request, the class and the settings can change while the
// form is open.
TagCodeEnv TagFormModel::codeEnv()
{
    TagCodeEnv e;
    e.insert = request_ == Insert;
    e.oneTag = mode_ == Mode::OneTag;
    e.overwriteTraySacks = ctx_.imb.OVERWRITETRAYSACKSLABEL24 != 0;
    e.overwritePallets = ctx_.imb.OVERWRITEPALLETSWITHUCID != 0;
    e.settingsMailerId = ctx_.tco.MAILERID;
    e.jobSysId = tlg_.SYSID;
    e.today = DayNumbers::today();
    e.imtbSerial = ctx_.glo.IMTBSERIAL;
    e.classDigit = MailClassDigit(ctx_, mcl.CLS);
    e.assignSerial = hooks_.assignSerial;
    return e;
}

// Chooses among four forms of code: the pallet code, the plain pallet number, the tray code or the
// 10-digit barcode. Depending on the settings and edits, the two builders may request a serial on
// each call.
void TagFormModel::rebuildCodes()
{
    if (pallet()) {
        // one-tag mode: a pallet takes the number on offer at once
        if (mode_ == Mode::OneTag && blank(mcl.UNIQUECONTAINERID))
            mcl.UNIQUECONTAINERID = text::clip(ctx_.glo.PALLETNUMBER).left(12);
        if (palletMode()) {
            BuildPalletCode(codes, mcl, codeEnv());
        } else {
            if (blank(mcl.UNIQUECONTAINERID))
                mcl.UNIQUECONTAINERID = text::clip(ctx_.glo.PALLETNUMBER).left(12);
            codes.humanReadable2 = text::clip(mcl.UNIQUECONTAINERID).toUpper();
        }
    } else if (trayMode()) {
        BuildTrayCode(codes, mcl, codeEnv());
    } else {
        codes.humanReadable2 = text::clip(mcl.LABELBARCODECHAR10);
    }
}

QString TagFormModel::shownCode() const
{
    if (trayMode() || palletMode())
        return text::clip(codes.barcode24);
    if (pallet())
        return text::clip(codes.humanReadable2);
    return text::clip(mcl.LABELBARCODECHAR10);
}

// ---------------------------------------------------------------- rules shown

QString TagFormModel::title() const
{
    if (mode_ == Mode::OneTag)
        return QStringLiteral("Adding OneTag...");
    switch (request_) {
    case View: return QStringLiteral("View Record");
    case Insert: return QStringLiteral("Adding Tag to Job");
    case Change: return QStringLiteral("Changing Tag Information");
    default: return QStringLiteral("Tag Job Maintenance");
    }
}

// A missing row counts as zero digits and gets the general "Code" wording.
QString TagFormModel::destinationPrompt() const
{
    const int digits = cins.empty() ? 0 : cins.front().DIGITS;
    if (digits == 3)
        return QStringLiteral("&Destination 3D Zip:");
    if (digits >= 5)
        return QStringLiteral("&Destination 5D Zip:");
    return QStringLiteral("&Destination Code:");
}

bool TagFormModel::routeVisible() const
{
    const QString s = mcl.SUBTYPE.toUpper();
    return s.contains(QLatin1String("CARRIER ROUTE")) || s.contains(QLatin1String("SATURATION"))
           || s.contains(QLatin1String("HIGH DENSITY"));
}

bool TagFormModel::routeNumberVisible() const
{
    return !blank(mcl.ROUTETYPE);
}

bool TagFormModel::enclosedMailVisible() const
{
    const QString s = text::clip(mcl.SORTATION).toUpper();
    return s == QLatin1String("PRIORITY DROP SHIPMENT") || s == QLatin1String("EXPRESS DROP SHIPMENT");
}

bool TagFormModel::zipTagVisible() const
{
    // A blank ZIPTAG passes. A capital "S" at the start hides the control, as does "OFF" anywhere
    // in either case.
    return mcl.CLS == QLatin1String("Standard") && mcl.TYPE == QLatin1String("Irregular")
           && mcl.SORTATION == QLatin1String("Nonautomated") && mcl.SUBTYPE == QLatin1String("ADC")
           && !mcl.ZIPTAG.startsWith(QLatin1Char('S')) && !mcl.ZIPTAG.toUpper().contains(QLatin1String("OFF"));
}

bool TagFormModel::segmentVisible() const
{
    return imported();
}

bool TagFormModel::piecesVisible() const
{
    return ctx_.tco.PIECES != 0;
}

bool TagFormModel::packagesVisible() const
{
    return ctx_.tco.PACKAGES != 0;
}

bool TagFormModel::extraneousTabVisible() const
{
    return !(ctx_.tco.EXTRANEOUSOVERRIDE && imported());
}

bool TagFormModel::overridesLocked() const
{
    return ctx_.tco.NO_OVER_RIDES != 0;
}

bool TagFormModel::printDefault() const
{
    return request_ == Insert && printOnDemand_;
}

QString TagFormModel::userPrompt(int i) const
{
    const QString p = i == 1 ? ctx_.tco.USER_PROMPT1 : i == 2 ? ctx_.tco.USER_PROMPT2 : ctx_.tco.USER_PROMPT3;
    if (!blank(p))
        return text::clip(p);
    return QStringLiteral("User &%1:").arg(i);
}

// ---------------------------------------------------------------- user actions

template <class Row>
void TagFormModel::selectMailRow(const std::vector<Row> &rows, int index, int &chosen, QString &field,
                                 QString Row::*value, int level)
{
    // An index outside the list, such as -1 for no selection, changes nothing.
    if (index < 0 || index >= int(rows.size()))
        return;
    chosen = index;
    // Must be set before fillLists, which reads the field to fill the lists below. The level
    // passed in is one under the changed list, so the rows being read here are not refilled.
    field = rows[size_t(index)].*value;
    if (level > 0)
        fillLists(level);
    destinationLookup();
}

void TagFormModel::selectClass(int index)
{
    selectMailRow(classes, index, classIndex, mcl.CLS, &QRESULTMAILCLASS::CLS, 3);
}

void TagFormModel::selectType(int index)
{
    selectMailRow(types, index, typeIndex, mcl.TYPE, &QRESULTMAILTYPE::TYPE, 2);
}

void TagFormModel::selectSort(int index)
{
    selectMailRow(sorts, index, sortIndex, mcl.SORTATION, &QRESULTMAILSORT::SORTATION, 1);
}

void TagFormModel::selectSubtype(int index)
{
    selectMailRow(subtypes, index, subtypeIndex, mcl.SUBTYPE, &QRESULTMAILSUBTYPE::SUBTYPE, 0);
}

void TagFormModel::selectSegment(int index)
{
    if (index < 0 || index >= int(segments.size()))
        return;
    segmentIndex = index;
    mcl.SEGMENTID = segments[size_t(index)].id;
}

void TagFormModel::selectEnclosedMail(int index)
{
    if (index < 0 || index >= int(enclosedMail.size()))
        return;
    mailCodeDesc = enclosedMail[size_t(index)].MAILCODEDESC;
    mcl.ENCLOSEDMAILCODE = enclosedMail[size_t(index)].MAILCODE;
    destinationLookup();
}

void TagFormModel::setContainerType(const QString &option)
{
    QString type = text::clip(option).left(1);
    // A "3-Digit" destination whose row has condition "N" may not go on a pallet; the choice is
    // turned into "O" after the message.
    if ((type == QLatin1String("P") || type == QLatin1String("M")) && mcl.SUBTYPE == QLatin1String("3-Digit")
        && !cins.empty() && text::clip(cins.front().CONDITION) == QLatin1String("N")) {
        ctx_.messages->show(QStringLiteral("Container Type cannot be Pallet or Mother pallet for this "
                                           "destination.||Container Type is set to 1' Tray."),
                            QStringLiteral("Pallets not allowed..."), Msg::Icon::Exclamation);
        type = QStringLiteral("O");
    }
    // Has to be read before CONTAINERTYPE changes, since pallet() looks at that field.
    const bool fromPallet = pallet();
    containerType = type;
    mcl.CONTAINERTYPE = type;
    layoutByType(fromPallet, pallet());
    // Whether the container is a pallet affects the sort and subtype lists, so those two are
    // refilled before the lookup.
    fillLists(2);
    destinationLookup();
    // destinationLookup may have returned early without a rebuild, and the new type needs its
    // codes either way.
    rebuildCodes();
}

void TagFormModel::acceptZipCode(const QString &code)
{
    mcl.ZIPCODE = text::clip(code).left(5);
    // The same or a blank ZIP refreshes the lines but keeps the present ACT code.
    if (blank(mcl.ZIPCODE) || mcl.ZIPCODE == lastZip_) {
        destinationLookup();
        return;
    }
    lastZip_ = mcl.ZIPCODE;
    const int digits = cins.empty() ? 0 : cins.front().DIGITS;
    const int length = int(text::clip(mcl.ZIPCODE).size());
    // Waits for enough characters: "12" is too short for a 3-digit row, and "1234" for a 5-digit
    // one.
    if ((digits == 3 && length < 3) || (digits >= 5 && length < 5))
        return;
    // The ACT code belongs to the old ZIP; clearing it makes actCode look it up again.
    mcl.ACT.clear();
    destinationLookup();
}

// Needs at least one row in cins, which callers check first. False means no chooser is set or
// nothing was picked, and the ZIP is then unchanged.
bool TagFormModel::chooseZip()
{
    if (!hooks_.selectZip)
        return false;
    const QString zip = hooks_.selectZip(cins.front(), mcl.ORIGIN_ZIP, true);
    if (blank(zip))
        return false;
    mcl.ZIPCODE = zip;
    lastZip_ = zip;
    return true;
}

void TagFormModel::zipLookupButton()
{
    cinLookup();
    if (cins.empty() || !chooseZip())
        return;
    mcl.ACT.clear();
    destinationLookup(true);
}

void TagFormModel::originLookupButton()
{
    if (!hooks_.selectZip)
        return;
    TYPQQNCININFO row;
    row.LLCSZRECORDTYPE = QStringLiteral("CITY");
    const QString zip = hooks_.selectZip(row, mcl.ORIGIN_ZIP, true);
    if (blank(zip) || zip == text::clip(mcl.ORIGIN_ZIP))
        return;
    mcl.ORIGIN_ZIP = zip;
    // The chooser fills in the row it was given, so city, state and ZIP are read from it after the
    // call.
    originPrint = (text::clip(row.CITY) + QLatin1Char(' ') + text::clip(row.STATEID) + QLatin1Char(' ') + row.ZIPCODE)
                      .left(40);
    mcl.ORIGINPRINT = originPrint;
}

void TagFormModel::setRouteType(const QString &type)
{
    mcl.ROUTETYPE = text::clip(type).left(1);
    destinationLookup();
}

void TagFormModel::setRouteNumber(const QString &number)
{
    mcl.ROUTENUMBER = text::clip(number).left(3);
    destinationLookup();
}

void TagFormModel::setContainerId(const QString &id)
{
    mcl.CONTAINERID = text::clip(id).left(6);
    mcl.DISPLAYCONTAINERID = mcl.CONTAINERID;
    destinationLookup();
}

void TagFormModel::setCopies(int32_t copies)
{
    mcl.COPIES = copies;
}

void TagFormModel::setMailer(const QString &mailer)
{
    mcl.MAILER = mailer.left(40);
}

void TagFormModel::setOriginZip(const QString &zip)
{
    mcl.ORIGIN_ZIP = text::clip(zip).left(5);
}

void TagFormModel::acceptDestination(const QString &line)
{
    destinationPrint = line.left(30);
    mcl.DESTINATIONPRINT = destinationPrint;
}

void TagFormModel::acceptContent(const QString &line)
{
    contentPrint = line.left(30);
    mcl.CONTENTPRINT = contentPrint;
}

void TagFormModel::acceptOrigin(const QString &line)
{
    if (acceptingAll_)
        return;
    originPrint = line.left(40);
    mcl.ORIGINPRINT = originPrint;
}

void TagFormModel::acceptPieces(int32_t count)
{
    pieces = count;
    BuildExtraneousLine(mcl, pieces, mode_ == Mode::OneTag ? 1 : 0, LabelLineEnv{ctx_.tco, tlg_, ctx_.glo.DELIVERYDAY});
}

void TagFormModel::setPalletContents(int index, int32_t count)
{
    if (index >= 0 && index < int(palletContents.size()))
        palletContents[size_t(index)] = count;
}

// Returns false and keeps the old code when the length is wrong in tray mode. Eight characters are
// enough because BuildTrayCode adds the last two; an empty code is accepted and empties the
// 24-digit code too.
bool TagFormModel::acceptBarcode10(const QString &code)
{
    const QString c = text::clip(code);
    if (trayMode() && !acceptingAll_ && !c.isEmpty() && c.size() != 8 && c.size() != 10) {
        ctx_.messages->show(QStringLiteral("10-Digit Barcode must be 8 or 10 characters long only."),
                            QString::fromLatin1(kWarning), Msg::Icon::Exclamation);
        return false;
    }
    mcl.LABELBARCODECHAR10 = c.left(10);
    codes.barcode10 = mcl.LABELBARCODECHAR10;
    rebuildCodes();
    return true;
}

void TagFormModel::setTrayPart(int part, int64_t value)
{
    if (part < 0 || part >= TagCodes::Parts || !codes.trayEntries)
        return;
    // An entry left without a change must not cause a rebuild, which could request another serial.
    if (value == codes.part[part] && codes.edited[part] == (value != codes.calc[part]))
        return;
    codes.part[part] = value;
    // Typing the computed value back in counts as no edit, so the part follows the computed value
    // again.
    codes.edited[part] = value != codes.calc[part];
    rebuildCodes();
}

void TagFormModel::restoreTrayPart(int part)
{
    if (part < 0 || part >= TagCodes::Parts)
        return;
    codes.edited[part] = false;
    // With the flag off, the rebuild writes the computed value back into the part.
    rebuildCodes();
}

void TagFormModel::setPalletMailerId(int64_t value)
{
    codes.palletMid = value;
    codes.palletMidEdited = value != codes.palletMidCalc;
    rebuildCodes();
}

void TagFormModel::setPalletSerial(const QString &value)
{
    codes.palletSerial = value;
    codes.palletSerialEdited = text::clip(value) != text::clip(codes.palletSerialCalc);
    rebuildCodes();
}

// Part 0 is the Mailer ID and other values mean the serial. A serial that is no longer overtyped
// is requested again in the rebuild.
void TagFormModel::restorePalletPart(int part)
{
    if (part == 0)
        codes.palletMidEdited = false;
    else
        codes.palletSerialEdited = false;
    rebuildCodes();
}

void TagFormModel::setPrintOnDemand(bool on)
{
    printOnDemand_ = on;
    // Kept in the shared globals, so the next form opens with the same choice.
    ctx_.glo.PRINT_ON_ENTER = on ? 1 : 0;
}

void TagFormModel::setActOnLabel(bool on)
{
    ctx_.glo.ACT_ON_LABEL = on ? 1 : 0;
    destinationLookup();
}

void TagFormModel::viewTagShown()
{
    if (mode_ != Mode::OneTag)
        return;
    classChangeRule();
    // Updated after the rule, which compares the class shown last with the current one.
    lastClass_ = mcl.CLS;
}

// One-tag mode: a tag of another class than the last one loses the tray
// serial or pallet number taken for it, and gets a new one.
void TagFormModel::classChangeRule()
{
    // Nothing happens before a first class is known or while the class stays the same.
    if (mode_ != Mode::OneTag || blank(lastClass_) || sameKey(lastClass_, mcl.CLS))
        return;
    if (pallet()) {
        if (blank(mcl.UNIQUECONTAINERID))
            return;
        mcl.UNIQUECONTAINERID.clear();
    } else {
        if (mcl.IMTBUID == 0)
            return;
        mcl.IMTBUID = 0;
        // BuildTrayCode puts a nonzero traySerial back into the record, so clearing IMTBUID alone
        // would bring the old serial back.
        codes.traySerial = 0;
    }
    // A blank code is what makes the rebuild request a new tray serial.
    mcl.LABELBARCODECHAR24.clear();
    codes.barcode24.clear();
    rebuildCodes();
}

// One-tag mode, before a print: false (with its message) when the tag
// cannot print; it is then saved without printing.
bool TagFormModel::oneTagPrintChecks()
{
    if (cins.empty()) {
        ctx_.messages->show(QStringLiteral("CIN record was not found, check parameters and retry printing."),
                            QStringLiteral("Record not found..."), Msg::Icon::Exclamation);
        return false;
    }
    if (blank(mcl.DESTINATIONPRINT)) {
        ctx_.messages->show(QStringLiteral("Destination Line cannot be blank, check parameters and retry printing."),
                            QStringLiteral("Missing data..."), Msg::Icon::Exclamation);
        return false;
    }
    return true;
}

// One-tag mode: the next tag overwrites the scratch record, so a printed
// tag's serial is no longer given back at close; it is on a container.
void TagFormModel::keepPrintedSerials()
{
    const QString tray = mcl.IMTBUID != 0 ? QString::number(mcl.IMTBUID) : QString();
    const QString pallet = text::clip(mcl.UNIQUECONTAINERID);
    // Each row is compared with the number of its own kind: "IMCL" with the pallet number, others
    // with the tray serial. A blank or zero number on the tag removes no row.
    std::erase_if(codes.release, [&](const ImbReleaseRow &row) {
        const QString number = text::clip(row.IMBNUMBER);
        return row.IMBTYPE == QLatin1String("IMCL") ? !pallet.isEmpty() && number == pallet
                                                    : !tray.isEmpty() && number == tray;
    });
}

// One-tag mode after a print: the form stays open on the primed tag again;
// the next container always gets a new tray serial (or pallet number) and
// code. Later saves change the same scratch record.
void TagFormModel::nextOneTag()
{
    // The printed tag is copied first because the template overwrites mcl; its container ID and
    // class are needed below.
    const mcont_label printed = mcl;
    // The row now exists, so later saves are changes and ok() does not treat them as inserts.
    request_ = Change;
    mcl = template_;
    // Applied over the template, so with that setting on, the tag just saved supplies the mailing
    // details.
    takeHistory();
    mcl.IMTBUID = 0;
    mcl.UNIQUECONTAINERID.clear();
    mcl.LABELBARCODECHAR24.clear();
    codes.barcode24.clear();
    codes.traySerial = 0;
    codes.serialRequested = false;
    codes.palletSerial.clear();
    bool ok = false;
    // "000041" is followed by "000042", and "999999" by "000000", since only the last six digits
    // are kept. An ID that is not a number does not count up, and the template's ID stays.
    const int next = text::clip(printed.CONTAINERID).toInt(&ok) + 1;
    if (ok) {
        mcl.CONTAINERID = QStringLiteral("%1").arg(next, 6, 10, QLatin1Char('0')).right(6);
        mcl.DISPLAYCONTAINERID = mcl.CONTAINERID;
    }
    lastClass_ = printed.CLS;
    copyToLocals();
    containerType = mcl.CONTAINERTYPE;
    lastZip_ = mcl.ZIPCODE;
    fillLists(4);
    cinLookup();
    controlRules();
    destinationLookup();
    codes.barcode10 = text::clip(mcl.LABELBARCODECHAR10);
    // Overtyped parts belong to the printed tag; if the flags stayed on, the next code would keep
    // them.
    for (int i = 0; i < TagCodes::Parts; ++i)
        codes.edited[i] = false;
    codes.palletMidEdited = codes.palletSerialEdited = false;
    layoutByType(false, pallet());
    rebuildCodes();
    opening_ = mcl;
    closed_ = false;
    response_ = 1;
}

// ---------------------------------------------------------------- checks and saving

bool TagFormModel::keyChanged() const
{
    // These four fields identify a tag, so a change in one of them calls for a new duplicate
    // check.
    return !sameKey(mcl.JOBID, opening_.JOBID) || !sameKey(mcl.SEGMENTID, opening_.SEGMENTID)
           || !sameKey(mcl.CONTAINERTYPE, opening_.CONTAINERTYPE) || !sameKey(mcl.CONTAINERID, opening_.CONTAINERID);
}

bool TagFormModel::duplicate()
{
    mcont_label k;
    k.JOBID = mcl.JOBID;
    k.SEGMENTID = mcl.SEGMENTID;
    k.CONTAINERTYPE = mcl.CONTAINERTYPE;
    k.CONTAINERID = mcl.CONTAINERID;
    // Walks the rows whose four key fields match and skips the tag's own row, which is a match too
    // once it is stored.
    auto cur = job_.AMC().inKeyOrder(mcont_label::CONTAINERID_KEY, &k, 4);
    mcont_label other;
    while (cur.next(other)) {
        if (cur.rowId() == row_)
            continue;
        ctx_.messages->show(QStringLiteral("Saving now will create Duplicate record.|Please check SegmentID, "
                                           "ContainerID and ContainerType values."),
                            QStringLiteral("Duplicate Error Warning..."), Msg::Icon::Exclamation);
        return true;
    }
    return false;
}

bool TagFormModel::savePieces()
{
    mcont_summary mdc;
    const bool found = FetchTagSummary(job_, mcl, mdc);
    // A missing summary is normal and leads to an insert; another error stops the save before it
    // could add a second record.
    if (!found && job_.lastError() && job_.lastError().code != storage::ErrorCode::RecordNotFound)
        return false;
    mdc.PIECES = pieces;
    mdc.DISPLAYCONTAINERID = mcl.DISPLAYCONTAINERID;
    return found ? job_.MDC().update(mdc) : job_.MDC().insert(mdc);
}

// Saves the counts of a mother pallet. If the tag is no longer one, or its key changed, the record
// under the opening key is removed so that it is not left without a tag.
bool TagFormModel::savePalletContents()
{
    auto removeOpening = [this] {
        tagcontainer old = TagContainerKey(opening_);
        if (job_.TCN().fetch(tagcontainer::CONTAINERID_KEY, old))
            return job_.TCN().remove();
        // A record that was not there counts as removed; only a real read error fails the save.
        return !job_.lastError() || job_.lastError().code == storage::ErrorCode::RecordNotFound;
    };
    const bool mother = text::clip(mcl.CONTAINERTYPE) == QLatin1String("M");
    if (!mother)
        return !(openedAsMother_ && request_ == Change) || removeOpening();
    tagcontainer tcn = TagContainerKey(mcl);
    const bool found = job_.TCN().fetch(tagcontainer::CONTAINERID_KEY, tcn);
    if (!found && job_.lastError() && job_.lastError().code != storage::ErrorCode::RecordNotFound)
        return false;
    putPalletContents(tcn);
    if (found)
        return job_.TCN().update(tcn);
    if (!job_.TCN().insert(tcn))
        return false;
    if (openedAsMother_ && request_ == Change && keyChanged())
        return removeOpening();
    return true;
}

// One tag more (delta 1) or less (-1) in a segment and its tagsegment count.
bool TagFormModel::segmentCount(const QString &jobId, const QString &segmentId, const QString &type, uint8_t tag,
                                int delta)
{
    auto notFoundOnly = [this] {
        return !job_.lastError() || job_.lastError().code == storage::ErrorCode::RecordNotFound;
    };
    // Counts stop at zero, so taking a tag from a count that is already 0 leaves it at 0.
    auto move = [delta](int32_t &n) { n = std::max(0, n + delta); };
    msegment mds;
    mds.JOB_ID = jobId;
    mds.SEGMENT_ID = segmentId;
    if (job_.MDS().fetch(msegment::JOB_ID_KEY, mds)) {
        move(mds.TOTAL_PCS);
        // A mark of 1 counts as tagged and 2 as mailed; other marks move the total alone.
        if (tag == 1)
            move(mds.PCS_TAGGED);
        else if (tag == 2)
            move(mds.PCS_MAILED);
        UpdateSegmentTagStatus(mds);
        if (!job_.MDS().update(mds))
            return false;
    } else if (!notFoundOnly()) {
        return false;
    }
    tagsegment tse;
    tse.JOBID = jobId;
    tse.SEGMENTID = segmentId;
    tse.CONTAINERTYPE = type;
    if (job_.TSE().fetch(tagsegment::JOBID_KEY, tse)) {
        move(tse.COUNT);
        // A count that reaches zero loses its record instead of staying as an empty one.
        return tse.COUNT == 0 ? job_.TSE().remove() : job_.TSE().update(tse);
    }
    if (!notFoundOnly())
        return false;
    // There is no record to take from, so nothing is left to do.
    if (delta < 0)
        return true;
    tse.COUNT = delta;
    return job_.TSE().insert(tse);
}

bool TagFormModel::countNewTag()
{
    // a new tag counts once as a tag; only its mark of 1 counts it tagged
    return segmentCount(mcl.JOBID, mcl.SEGMENTID, mcl.CONTAINERTYPE, mcl.TAG == 1 ? 1 : 0, 1);
}

bool TagFormModel::moveCounts(const mcont_label &before)
{
    if (sameKey(before.JOBID, mcl.JOBID) && sameKey(before.SEGMENTID, mcl.SEGMENTID)
        && sameKey(before.CONTAINERTYPE, mcl.CONTAINERTYPE))
        return true;
    // Takes the tag out of its old segment and type under its old mark, and adds it to the new one
    // under the present mark.
    return segmentCount(before.JOBID, before.SEGMENTID, before.CONTAINERTYPE, before.TAG, -1)
           && segmentCount(mcl.JOBID, mcl.SEGMENTID, mcl.CONTAINERTYPE, mcl.TAG, 1);
}

bool TagFormModel::writeTag()
{
    // The tag, pieces, pallet contents and segment counts go into one transaction; commit is
    // reached only after every write has succeeded.
    storage::Transaction tx(*job_.dataFile());
    if (!tx.ok())
        return false;
    // an insert writes over its reservation, which stays reserved until the
    // transaction lands
    if (!job_.MCL().updateRow(row_, mcl))
        return false;
    if (ctx_.tco.PIECES && !savePieces())
        return false;
    if (!savePalletContents())
        return false;
    if (imported() && mode_ == Mode::Job) {
        if (request_ == Insert ? !countNewTag() : !moveCounts(opening_))
            return false;
    }
    return tx.commit();
}

// True means the request was carried out, although a print may still have failed. False leaves the
// form as it was, except when it was already closed, so the user can correct the tag and try
// again.
bool TagFormModel::ok(bool print)
{
    if (closed_)
        return false;
    if (request_ == View) {
        closed_ = true;
        response_ = 1;
        return true;
    }
    if (request_ == Delete) {
        if (!job_.deleteTagRelated(row_)) {
            failed(job_.lastError().summary());
            return false;
        }
        closed_ = true;
        response_ = 1;
        return true;
    }
    // Every check before anything is written.
    if (mode_ == Mode::Job && (request_ == Insert || keyChanged()) && duplicate())
        return false;
    // The rule applies to an overtyped Mailer ID only; one taken from the settings passes through.
    if (!blank(mcl.LABELBARCODECHAR24)) {
        const char rule = MailerIdRule(mcl.LABELBARCODECHAR24, trayMode(), codes.edited[1], palletMode(),
                                       codes.palletMidEdited);
        if (rule) {
            ctx_.messages->show(MailerIdRuleText(rule), QString::fromLatin1(kWarning), Msg::Icon::Exclamation);
            return false;
        }
    }
    // The class rule comes before the write, so the saved tag already has its new serial. If the
    // print checks fail, the tag is still saved.
    if (mode_ == Mode::OneTag && print) {
        classChangeRule();
        print = oneTagPrintChecks();
    }
    // The counters' numbers on offer are taken once the tag holds them.
    const bool takesImtb = codes.serialRequested && mcl.IMTBUID != 0 && mcl.IMTBUID == ctx_.glo.IMTBSERIAL;
    // The tag turned into another kind after the number was taken, so it gives the number up and
    // the counter stays where it is.
    if (takesImtb && !trayMode())
        mcl.IMTBUID = 0;
    const bool takesPallet = !blank(mcl.UNIQUECONTAINERID)
                             && text::clip(mcl.UNIQUECONTAINERID) == text::clip(ctx_.glo.PALLETNUMBER);
    if (takesPallet && !pallet())
        mcl.UNIQUECONTAINERID.clear();
    // The mark makes the builders bring back the overtyped code when the tag is opened again,
    // instead of a computed one.
    if ((trayMode() && codes.anyTrayEdit()) || (palletMode() && (codes.palletMidEdited || codes.palletSerialEdited)))
        mcl.RESERVED = QStringLiteral("E");
    mcl.BARCODEPRINT = mcl.LABELBARCODECHAR10;
    mcl.CONTBARCODE = mcl.LABELBARCODECHAR10;

    // The reservation is still held at this point, so an insert can be tried again or cancelled.
    if (!writeTag()) {
        failed(job_.lastError().summary());
        return false;
    }
    if (request_ == Insert) {
        // Cleared now that the row is a real tag; otherwise cancel() would treat it as a
        // reservation to drop.
        primed_ = false;
        job_.MCL().insertPrimed(mcl); // the reservation is the tag now
        job_.MCL().setRowId(row_);
    }
    ++saved_;
    // The counters move on only after the tag is written, so a failed save uses up no number. A
    // zero or empty answer keeps the number on offer.
    if (ctx_.counters) {
        if (takesImtb && trayMode())
            if (const int32_t next = ctx_.counters->NextImtbSerial())
                ctx_.glo.IMTBSERIAL = next;
        if (takesPallet && pallet())
            if (const QString next = ctx_.counters->NextPalletNumber(); !next.isEmpty())
                ctx_.glo.PALLETNUMBER = next;
    }
    // Printing changes mcl further down; takeHistory uses the tag as it was saved here.
    history_->last = mcl;
    history_->saved = true;
    response_ = 1;

    if (print && hooks_.printTag) {
        // The hook works on a copy: a one-tag print shows "000000" as its container ID, and the
        // real one is put back before the copy replaces mcl.
        mcont_label printed = mcl;
        if (mode_ == Mode::OneTag)
            printed.DISPLAYCONTAINERID = QStringLiteral("000000");
        job_.MCL().setRowId(row_);
        if (hooks_.printTag(printed)) {
            printed.DISPLAYCONTAINERID = mcl.DISPLAYCONTAINERID;
            mcl = printed;
            // Stores what printing changed in the record. The tag itself is already saved, so a
            // failure here only shows a message.
            if (!job_.MCL().updateRow(row_, mcl))
                failed(job_.lastError().summary());
            if (mode_ == Mode::OneTag)
                keepPrintedSerials();
        }
        // The print may have moved the file's position, so it is set back to this tag.
        job_.MCL().setRowId(row_);
    }

    if (mode_ == Mode::OneTag && print) {
        nextOneTag();
        return true;
    }
    if (request_ == Insert && ctx_.glo.CONTINUOUS_INSERT && mode_ == Mode::Job) {
        if (hooks_.labelAdded)
            hooks_.labelAdded();
        // Copied because prime() refills mcl, and the next tag stays in the same job and segment.
        const mcont_label previous = mcl;
        if (!job_.MCL().prime(mcl)) {
            failed(job_.lastError().summary());
            // The tag just added is saved, so the form closes on it and reports success even
            // though no next row could be reserved.
            job_.MCL().setRowId(row_);
            closed_ = true;
            return true;
        }
        primed_ = true;
        // If the user cancels the next tag, cancel() returns to this saved row.
        lastSavedRow_ = row_;
        row_ = job_.MCL().rowId();
        mcl.JOBID = previous.JOBID;
        mcl.SEGMENTID = previous.SEGMENTID;
        prime(true);
        // The new tag gets its own baseline; the old one would make its key look changed against
        // the previous tag.
        opening_ = mcl;
        return true;
    }
    closed_ = true;
    return true;
}

void TagFormModel::cancel()
{
    if (primed_) {
        job_.MCL().cancelPrime();
        primed_ = false;
    }
    if (saved_ > 0 && lastSavedRow_ > 0)
        job_.MCL().setRowId(lastSavedRow_);
    // Cancelling after earlier saves, as in continuous insert, still reports 1, because tags were
    // added.
    response_ = saved_ > 0 ? 1 : 2;
    closed_ = true;
}

// Looks for a saved tag of this job that holds the serial: by container ID for "IMCL", by tray
// serial otherwise. A number that cannot be read counts as not held.
bool TagFormModel::heldBySavedTag(const ImbReleaseRow &row)
{
    bool ok = false;
    const int64_t number = row.IMBNUMBER.toLongLong(&ok);
    if (!ok)
        return false;
    auto cur = row.IMBTYPE == QLatin1String("IMCL")
                   ? job_.MCL().where(QStringLiteral("UNIQUECONTAINERID = ?"), {row.IMBNUMBER})
                   : job_.MCL().where(QStringLiteral("IMTBUID = ?"), {qlonglong(number)});
    mcont_label held;
    return cur.next(held);
}

void TagFormModel::close()
{
    if (!closed_)
        cancel();
    // The searches in heldBySavedTag use the same file, so the position is noted here and set
    // again at the end.
    const int64_t current = job_.MCL().rowId();
    for (const ImbReleaseRow &row : codes.release) {
        // A serial on a saved tag is in use and must not be given back.
        if (heldBySavedTag(row))
            continue;
        QString exception;
        if (!hooks_.releaseSerial(row, exception))
            ctx_.messages->show(QStringLiteral("The call of QNKRD:IMBM function has been failed.|Exception: ")
                                    + text::clip(exception),
                                QString(), Msg::Icon::None);
    }
    // The list is emptied even where a release failed, so a second close() does not repeat the
    // calls or messages.
    codes.release.clear();
    job_.MCL().setRowId(current);
}

void TagFormModel::failed(const QString &text)
{
    if (ctx_.messages)
        ctx_.messages->show(text, QStringLiteral("Process Error..."), Msg::Icon::Exclamation);
}
