/*
 * Lays out and runs the job report, which prints a two-line block for each tag of one job.
 * PrintJobReport lets the user pick the job, rptPrintJob gathers the title, strings and row source
 * into a spec, and RunReport does the run with a JobReportLayout. The layout's fonts are
 * registered in begin, and header and detail then draw with the stored numbers, so begin has to
 * come first.
 */
#include "printing/reports/PrintJobReport.h"

#include "core/AppContext.h"
#include "core/containers/ContainerTypes.h"
#include "core/containers/LabelLines.h"
#include "core/dictionary/GlobalTables.h"
#include "core/jobs/JobFile.h"
#include "core/settings/Settings.h"
#include "core/support/Dialogs.h"
#include "platform/Text.h"

// The job number wins over the job ID, which is used only when the number is blank. With neither,
// a description "Spring" gives "Job Report - Spring", and with nothing at all the bare "Job
// Report" remains.
QString JobReportTitle(const taglog &tlg)
{
    const QString number = text::clip(tlg.JOBNUMBER);
    const QString id = text::clip(tlg.JOB_ID);
    const QString description = text::clip(tlg.DESCRIPTION);
    const QString head = QStringLiteral("Job Report - ");
    const QString first = !number.isEmpty() ? number : id;
    if (!first.isEmpty())
        return head + first + (description.isEmpty() ? QString() : QStringLiteral(" / ") + description);
    return description.isEmpty() ? QStringLiteral("Job Report") : head + description;
}

JobReportLayout::JobReportLayout(const taglog &tlg, const QDateTime &run)
    : title_(JobReportTitle(tlg)), imported_(tlg.IMPORTED != 0), run_(run)
{
}

void JobReportLayout::begin(ReportPages &pages)
{
    body_ = pages.addFont(QStringLiteral("Arial"), 8);
    bold_ = pages.addFont(QStringLiteral("Arial"), 8, true);
    title14_ = pages.addFont(QStringLiteral("Arial"), 14, true);
}

void JobReportLayout::header(ReportPages &pages)
{
    pages.text(240, 63, 7500, title14_, title_, ReportPages::AlignCenter);
    pages.text(7135, 365, 320, body_, QStringLiteral("Page:"));
    pages.pageNumber(7458, 365, 540, body_);
    pages.text(7135, 521, 320, body_, QStringLiteral("Run:"));
    pages.text(7458, 521, 540, body_, run_.date().toString(QStringLiteral("MM/dd/yyyy")));
    pages.text(7458, 677, 540, body_, run_.time().toString(QStringLiteral("hh:mm AP")));
    // The captions stand in two rows, at 677 and 844, in the same split as the two lines that
    // detail prints for a tag. A column moved here must be moved there too.
    const struct {
        int x, y;
        const char *caption;
    } captions[] = {{10, 677, "Container ID"},  {646, 677, "Container"},  {1844, 677, "Print Status"},
                    {2625, 677, "Class"},       {4073, 677, "Piece Type"}, {5323, 677, "Presort Level"},
                    {6615, 677, "Preparation"}, {302, 844, "Destination Code"}, {1125, 844, "Destination"},
                    {3073, 844, "Content"},     {5083, 844, "Extraneous"}};
    for (const auto &c : captions)
        pages.text(c.x, c.y, 0, body_, QString::fromLatin1(c.caption));
    // The rule at 948 has to stay within the 1000 units that headerHeight reserves, or it would
    // run into the first tag.
    pages.line(0, 948, ReportPages::Width, 948);
}

void JobReportLayout::detail(ReportPages &pages, int top, mcont_label &mcl)
{
    QString container;
    // Imported jobs show the name of their container type as it is. For other jobs the type is
    // first reduced to the kind of label it prints on, and the type's own name appears only when
    // that is neither tray, sack nor pallet.
    if (imported_) {
        container = ContainerTypeName(mcl.CONTAINERTYPE);
    } else {
        switch (LabelToPrint(mcl.CONTAINERTYPE, QStringLiteral("0"))) {
        case TagKindTray: container = QStringLiteral("Tray"); break;
        case TagKindSack: container = QStringLiteral("Sack"); break;
        case TagKindPallet: container = QStringLiteral("Pallet"); break;
        default: container = ContainerTypeName(mcl.CONTAINERTYPE); break;
        }
    }
    // Any status other than 1 or 2 prints as a blank.
    const QString status =
        mcl.TAG == 1 ? QStringLiteral("To Print") : mcl.TAG == 2 ? QStringLiteral("Printed") : QString();
    // These replace the text in the caller's row, not in a copy, so whatever reads mcl after this
    // call sees the converted values.
    mcl.SORTATION = BMCtoNDC(mcl.SORTATION);
    mcl.SUBTYPE = BMCtoNDC(mcl.SUBTYPE);
    mcl.CONTENTPRINT = BMCtoNDC(mcl.CONTENTPRINT);

    const int y1 = top + 10;
    pages.text(10, y1, 470, body_, text::clip(mcl.CONTAINERID));
    pages.text(490, y1, 1320, body_, text::clip(container.left(20)));
    pages.text(1823, y1, 720, body_, status.left(10));
    pages.text(2552, y1, 1490, body_, text::clip(mcl.CLS));
    pages.text(4052, y1, 1260, body_, text::clip(mcl.TYPE));
    pages.text(5323, y1, 1260, body_, text::clip(mcl.SORTATION));
    pages.text(6594, y1, 1400, body_, text::clip(mcl.SUBTYPE));
    // The second line starts at 146 and its box is 146 high, ending at 292, inside the 302 units
    // of detailHeight. The box is drawn first so that the texts lie on top of it.
    const int y2 = top + 146;
    pages.box(0, y2, ReportPages::Width, 146, 230);
    pages.text(490, y2, 490, body_, text::clip(mcl.DESTZIP));
    pages.text(990, y2, 2000, body_, text::clip(mcl.DESTINATIONPRINT));
    pages.text(3000, y2, 2030, body_, text::clip(mcl.CONTENTPRINT));
    pages.text(5042, y2, 2950, body_, text::clip(mcl.EXTRANEOUSPRINT));
}

uint8_t rptPrintJob(AppContext &ctx, JobFile &job, const taglog &tlg, const ReportRowsSource &rows,
                    ReportFigures *figures)
{
    ReportSpec spec;
    spec.name = QStringLiteral("rptPrintJob");
    spec.title = JobReportTitle(tlg);
    spec.printerDialog = true;
    spec.rows = rows;
    spec.figures = figures;
    spec.strings = LoadReportDisplayStrings(ctx.glo.WINDOWSETTINGSFILE.left(64), QString(), QStringLiteral("Preview"),
                                            QStringLiteral("Do you wish to PREVIEW this Report?"));
    // The time is taken once for the whole run, so every page shows the same date and time.
    JobReportLayout layout(tlg, QDateTime::currentDateTime());
    return RunReport(ctx, job, spec, layout);
}

uint8_t PrintJobReport(AppContext &ctx)
{
    LoadSettings(ctx);
    taglog tlg;
    // The message object is dereferenced here, so this command needs one, unlike the direct
    // printing code, which also runs without.
    JobFile job(ctx.glo.DATAPATH, *ctx.messages);
    // Without a picked job the result is 2, the same value as for a report that was not produced.
    if (!PickReportJob(ctx, tlg, job))
        return 2;
    return rptPrintJob(ctx, job, tlg);
}
