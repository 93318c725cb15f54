/*
 * Drives a direct printer by playing a command file to its port, once for each tag, with the tag's
 * values filled in. A run fetches the printer record, opens the command file and then the port,
 * and sends tags until the work ends or a send fails. The one-pass path keeps an opened
 * DirectPrinter and sends to it, while the batch path stores the printer in the options and
 * DirectTagPrint later opens it and works through the queue. Failures are shown where they occur,
 * so callers only need to stop. Both setup functions return true for "stop", the opposite of open
 * and the send methods.
 */
#include "printing/direct/DirectTagPrint.h"

#include "core/AppContext.h"
#include "core/dictionary/GlobalFiles.h"
#include "core/support/BasicProcessType.h"
#include "core/support/Messages.h"
#include "platform/Folders.h"
#include "platform/Text.h"
#include "printing/TagLines.h"
#include "printing/direct/PortNames.h"

namespace {

void show(AppContext &ctx, const QString &text, const QString &title)
{
    if (ctx.messages)
        ctx.messages->show(text, title, Msg::Icon::Exclamation, Msg::Ok, Msg::Ok);
}

QString portLabel(const DirectPort &port)
{
    return QStringLiteral("%1 (%2)").arg(port.portName(), port.device());
}

} // namespace

// The prefix is joined straight to the data folder and the file's fixed ending, so anything that
// could lead to another folder is refused. A blank prefix passes and gives plain "tray.txt" or
// "sack.txt"; a name such as "a..b" is refused too.
bool CommandFilePrefixAllowed(const QString &prefix)
{
    return !prefix.contains(QLatin1Char('/')) && !prefix.contains(QLatin1Char('\\'))
           && !prefix.contains(QLatin1String(".."));
}

QString CommandFilePrefixRefusal(const tagprinters &tpr)
{
    return QStringLiteral("The command file prefix \"%1\" of the direct printer \"%2\" must name a file in the data "
                          "folder: it may not hold \"/\", \"\\\" or \"..\".")
        .arg(text::clip(tpr.FILEPREFIX), text::clip(tpr.PRINTERNAME));
}

// Only kind 2 takes the sack file; every other kind gets the tray file. The prefix "zeb" gives
// "zebsack.txt" for kind 2 and "zebtray.txt" for kind 1.
QString TagCommandFileName(const tagprinters &tpr, int kind)
{
    return text::clip(tpr.FILEPREFIX) + (kind == 2 ? QStringLiteral("sack.txt") : QStringLiteral("tray.txt"));
}

DirectPrinter::DirectPrinter(AppContext &ctx) : ctx_(ctx) {}

DirectPrinter::~DirectPrinter()
{
    close();
}

// The file comes before the port, so a missing command file is reported without the port being
// touched. The darkness always comes from the printer record and replaces whatever the caller put
// in run.
bool DirectPrinter::open(const tagprinters &tpr, const QString &commandFileName, const TagRun &run)
{
    run_ = run;
    run_.darkness = tpr.DARKNESS;
    return openCommandFile(tpr, commandFileName) && openPort();
}

bool DirectPrinter::openCommandFile(const tagprinters &tpr, const QString &commandFileName)
{
    // The record is kept because openPort, sendAct and the messages read it later. Clearing
    // stopped_ lets the same object start another run after a failed one.
    tpr_ = tpr;
    run_.darkness = tpr.DARKNESS;
    stopped_ = false;
    if (!CommandFilePrefixAllowed(tpr.FILEPREFIX)) {
        show(ctx_, CommandFilePrefixRefusal(tpr), QStringLiteral("Process Error"));
        return false;
    }
    const QString path = AppendBackslash(ctx_.glo.DATAPATH) + commandFileName;
    if (!file_.load(path)) {
        show(ctx_, QStringLiteral("Error - Could not open Direct Printer File:") + path, QStringLiteral("Error..."));
        return false;
    }
    fileOpen_ = true;
    return true;
}

bool DirectPrinter::openPort()
{
    const QString port = text::clip(tpr_.PORT);
    if (CanonicalPortName(port).isEmpty()) {
        // The length is tested before at(3) is read, since the text may be just "COM". "COM" and
        // "COMX" get the short message, with a blank and with "X" as the digit, while "COM9" has a
        // digit there and gets the general one listing the valid names.
        if (IsSerialPortText(port) && (port.size() < 4 || !port.at(3).isDigit())) {
            const QString digit = port.size() >= 4 ? port.mid(3, 1) : QString();
            show(ctx_, QStringLiteral("Invalid COM port number: %1.").arg(digit), QStringLiteral("Error..."));
        } else {
            show(ctx_,
                 QStringLiteral("The port \"%1\" of the direct printer \"%2\" is not one of LPT1, LPT2, LPT3, COM1, "
                                "COM2, COM3 and COM4.")
                     .arg(port, text::clip(tpr_.PRINTERNAME)),
                 QStringLiteral("Error..."));
        }
        return false;
    }
    const QString device = PortDevice(ctx_.folders, port);
    if (!port_.open(tpr_, device)) {
        show(ctx_,
             QStringLiteral("Error Initializing direct printer.|The port %1 (%2) could not be opened: %3")
                 .arg(CanonicalPortName(port), device, port_.error()),
             QStringLiteral("Printer Error..."));
        return false;
    }
    return true;
}

bool DirectPrinter::send(const std::vector<QByteArray> &elements, int copies, bool zebraLines, bool act)
{
    // After a failure, or before both file and port are open, this returns false without a second
    // message.
    if (stopped_ || !fileOpen_ || !port_.isOpen())
        return false;
    // A copy count of zero or less still prints one copy. The lambda is the way out to the port:
    // each line handed to it is written with sendLine, whose result tells the player whether the
    // write worked.
    const bool ok = PlayCommandFile(file_, elements, std::max(1, copies), zebraLines, act,
                                    [this](const QByteArray &line) { return port_.sendLine(line); });
    if (!ok) {
        // The message is built before close(), while the port still holds the device and error it
        // names.
        show(ctx_,
             QStringLiteral("The direct printer stopped: a line could not be written to the port %1.|%2")
                 .arg(portLabel(port_), port_.error()),
             QStringLiteral("Printer Error..."));
        stopped_ = true;
        close();
    }
    return ok;
}

bool DirectPrinter::sendTag(const TagValues &values, int copies)
{
    // No elements means the printer data could not be prepared for this command file. That ends
    // the run just as a failed write does, because the next tag would use the same file.
    const auto elements = LoadPrinterData(file_.name(), values, run_);
    if (!elements) {
        show(ctx_, QStringLiteral("A valid default Direct printer must be selected in Program Setup before you can "
                                  "print tags."),
             QStringLiteral("Process Error"));
        stopped_ = true;
        close();
        return false;
    }
    // Zebra lines are asked for only when the tag carries the indicator and the run is for trays;
    // a sack with the indicator set goes out without them.
    return send(*elements, copies, values.zebra && run_.kind == 1, false);
}

bool DirectPrinter::sendAct(const ActValues &values, int copies)
{
    const auto elements = LoadACTPrinterData(file_.name(), values, tpr_.DARKNESS);
    if (!elements) {
        show(ctx_, QStringLiteral("A valid default ACT Direct printer must be selected in Program Setup before you "
                                  "can print tags."),
             QStringLiteral("Process Error"));
        stopped_ = true;
        close();
        return false;
    }
    return send(*elements, copies, false, true);
}

// Can run more than once for one printer: after a failed send or at the end of a batch, and again
// from the destructor. It leaves stopped_ alone, so a caller can still tell a failure from a
// normal end.
void DirectPrinter::close()
{
    port_.close();
    fileOpen_ = false;
}

bool FetchRunPrinter(AppContext &ctx, GlobalFiles &files, int kind, tagprinters &tpr)
{
    // The record is emptied first so that nothing of an earlier printer remains beside the key. A
    // number of 0 means that none is chosen and skips the lookup.
    tpr = tagprinters{};
    tpr.PRINTERNUMBER = kind == 2 ? ctx.tco.SACK_PRINTER_TYPE : ctx.tco.TRAY_PRINTER_TYPE;
    if (tpr.PRINTERNUMBER != 0 && files.TPR().fetch(tagprinters::NUMBERKEY, tpr))
        return true;
    show(ctx,
         kind == 2 ? QStringLiteral("A valid default sack printer must be selected in Program Setup before you can "
                                    "print tags.")
                   : QStringLiteral("A valid default tray printer must be selected in Program Setup before you can "
                                    "print tags."),
         QStringLiteral("Process Error"));
    return false;
}

bool SetupDirectPrinter(AppContext &ctx, GlobalFiles &files, TagPrintOptions &options)
{
    tagprinters tpr;
    // The options are filled only once a printer is found; on a stop they stay as they were.
    if (!FetchRunPrinter(ctx, files, options.CONTAINERTYPE, tpr))
        return true;
    options.TAGPRINTERSRECORD = tpr;
    options.DIRECTPRINTERNAME = TagCommandFileName(tpr, options.CONTAINERTYPE);
    options.DIRECTPRINTERINUSE = 1;
    return false;
}

bool SetupDirectPrinter(AppContext &ctx, GlobalFiles &files, int kind, DirectPrinter &printer)
{
    tagprinters tpr;
    if (!FetchRunPrinter(ctx, files, kind, tpr))
        return true;
    TagRun run;
    run.kind = kind;
    run.path = PrintPath::OnePass;
    // Both conditions are needed: the setting may be on during a tray run, which must not be
    // treated as a two-inch sack run.
    run.twoInchSack = kind == 2 && ctx.tco.BDIRECTPRINTISTWOINCHSACK != 0;
    return !printer.open(tpr, TagCommandFileName(tpr, kind), run);
}

TagValues OnePassTagValues(const TagLines &loc, const mcont_label &mcl)
{
    TagValues v;
    v.destination = loc.DESTINATIONPRINT;
    v.content = loc.CONTENTPRINT;
    v.barcode10 = loc.LABELBARCODECHAR10;
    // One-pass tags take at most 50 characters of this line, whereas QueueTagValues allows 100.
    v.extraneous = loc.EXTRANEOUSPRINT.left(50);
    v.act = loc.ACT;
    v.origin = mcl.ORIGINPRINT;
    v.destZip = mcl.DESTZIP;
    v.zipTag = loc.ZIPTAG;
    v.zebra = mcl.ZEBRA != 0;
    return v;
}

TagValues QueueTagValues(const TagLabelQueueRow &row)
{
    TagValues v;
    v.destination = row.DESTINATIONPRINT;
    v.content = row.CONTENTPRINT;
    v.barcode10 = row.LABELBARCODECHAR10;
    v.extraneous = row.EXTRANEOUSPRINT.left(100);
    v.act = row.ACT;
    // Takes the tag record's own origin, not the row's ORIGINPRINT, which matches what
    // OnePassTagValues reads from mcl.
    v.origin = row.MCLORIGINPRINT;
    v.destZip = row.DESTZIP;
    v.zipTag = row.ZIPTAG;
    v.zebra = row.ZEBRASTRIPINDICATOR != 0;
    return v;
}

DirectRunResult DirectTagPrint(AppContext &ctx, const TagPrintOptions &options, const TagLabelQueue &labels,
                               const std::function<void(size_t index)> &sent)
{
    DirectRunResult result;
    // An empty queue returns before the printer is opened, with nothing sent and neither flag set.
    if (labels.empty())
        return result;
    DirectPrinter printer(ctx);
    TagRun run;
    run.kind = options.CONTAINERTYPE;
    run.twoInchSack = options.ISTWOINCHSACK != 0;
    run.path = PrintPath::Batch;
    if (!printer.open(options.TAGPRINTERSRECORD, options.DIRECTPRINTERNAME, run)) {
        result.failed = true;
        return result;
    }
    // Without a message object there is no progress window, and so no way to cancel the run.
    std::unique_ptr<BasicProcessType> progress;
    if (ctx.messages) {
        progress = std::make_unique<BasicProcessType>(*ctx.messages, ctx.dialogs);
        progress->Init(QStringLiteral("Processing Records"), QStringLiteral("Direct Tag Printing"), true, 10,
                       static_cast<int>(labels.size()));
    }
    for (size_t i = 0; i < labels.size(); ++i) {
        // Cancelling is checked before a label is sent, so no label is cut short. If it comes on
        // the third pass, sent is 2 and the callback has been told of indexes 0 and 1.
        if (progress && progress->LoopStep(1) == 0) {
            result.cancelled = true;
            break;
        }
        const TagLabelQueueRow &row = labels[i];
        if (!printer.sendTag(QueueTagValues(row), row.COPIES)) {
            result.failed = true;
            break;
        }
        // Reached only after every copy of the label went out, so the callback may treat row i as
        // printed even if a later one fails.
        ++result.sent;
        if (sent)
            sent(i);
    }
    if (progress)
        progress->Kill();
    printer.close();
    return result;
}
