/*
 * Prints a job's container tags as a table, one line for each tag. TagsReport() lets the user pick
 * the job, RunTagsReport() turns the kind of report into a range of marks and a title, and
 * RunReport() then drives the TagsReportLayout, which draws header, rows and footer. The layout's
 * begin() must come first, as the other methods use the font indexes it stores. Kind 3 adds a
 * status column and a legend for its check marks.
 */
#include "printing/reports/TagsReport.h"

#include "core/AppContext.h"
#include "core/containers/ContainerTypes.h"
#include "core/containers/LabelLines.h"
#include "core/dictionary/GlobalTables.h"
#include "core/jobs/JobFile.h"
#include "core/support/Dialogs.h"
#include "platform/Text.h"

namespace {

// Greys of the check marks, shared by the rows and the legend so that the two match.
constexpr int MarkedGrey = 0;
constexpr int PrintedGrey = 150;

} // namespace

QString TagsReportName(uint8_t kind)
{
    switch (kind) {
    case 1: return QStringLiteral("Printed Tags Report");
    case 2: return QStringLiteral("Marked Tags Report");
    default: return QStringLiteral("All Tags Report");
    }
}

// The job number comes first, or the job ID when the number is blank: "1234" and "Spring" give
// "1234 / Spring". With neither, the description stands alone. The result is cut to 80 characters.
QString TagsReportJobLine(const taglog &tlg)
{
    const QString number = text::clip(tlg.JOBNUMBER);
    const QString id = text::clip(tlg.JOB_ID);
    const QString description = text::clip(tlg.DESCRIPTION);
    const QString first = !number.isEmpty() ? number : id;
    if (!first.isEmpty())
        return (first + (description.isEmpty() ? QString() : QStringLiteral(" / ") + description)).left(80);
    return description.left(80);
}

// Cuts the printed line at the first place the ZIP occurs, since the ZIP has its own column:
// "DALLAS TX 75201" becomes "DALLAS TX". The test for a blank ZIP is needed because indexOf()
// finds an empty string at 0, which would drop the whole line.
QString TagsReportDestination(const mcont_label &mcl)
{
    const QString zip = text::clip(mcl.DESTZIP);
    const QString line = mcl.DESTINATIONPRINT;
    // a blank ZIP leaves the line as it is
    const int at = zip.isEmpty() ? -1 : line.indexOf(zip);
    return at < 0 ? text::clip(line) : text::clip(line.left(at));
}

// The time is passed in once, so every page shows the same moment even if the run takes minutes.
TagsReportLayout::TagsReportLayout(uint8_t kind, const taglog &tlg, const QDateTime &run)
    : kind_(kind), name_(TagsReportName(kind)), jobLine_(TagsReportJobLine(tlg)), run_(run)
{
}

void TagsReportLayout::begin(ReportPages &pages)
{
    body_ = pages.addFont(QStringLiteral("Arial"), 8);
    bold_ = pages.addFont(QStringLiteral("Arial"), 8, true);
    name14_ = pages.addFont(QStringLiteral("Arial"), 14, true);
    job10_ = pages.addFont(QStringLiteral("Arial"), 10, true);
}

void TagsReportLayout::header(ReportPages &pages)
{
    pages.text(115, 52, 270, body_, QStringLiteral("Run:"));
    pages.text(396, 52, 590, body_, run_.date().toString(QStringLiteral("MM/dd/yyyy")));
    pages.text(1000, 52, 600, body_, run_.time().toString(QStringLiteral("hh:mm AP")));
    pages.text(6219, 52, 330, body_, QStringLiteral("Page:"));
    pages.pageNumber(6552, 52, 270, body_);
    pages.text(6833, 52, 140, body_, QStringLiteral("of"));
    pages.pageCount(6979, 52, 600, body_);
    pages.text(1542, 219, 4781, name14_, name_, ReportPages::AlignCenter);
    pages.text(427, 458, 7000, job10_, jobLine_, ReportPages::AlignCenter);
    // Width 0 lets a column title run to the right edge. The titles from Destination to ID No
    // start at the same x as their values in detail(), so a column has to be moved in both places.
    pages.text(198, 771, 0, bold_, QStringLiteral("ZipCode"));
    pages.text(698, 771, 0, bold_, QStringLiteral("Destination"));
    pages.text(2729, 771, 0, bold_, QStringLiteral("Description"));
    pages.text(4979, 771, 0, bold_, QStringLiteral("Container"));
    pages.text(6156, 771, 0, bold_, QStringLiteral("ID No"));
    if (kind_ == 3)
        pages.text(6604, 771, 0, bold_, QStringLiteral("Status"));
    pages.line(83, 938, 83 + 7156, 938);
}

// The rule and legend are placed from top, which the run works out from footerHeight(); what is
// drawn here has to fit in that height.
void TagsReportLayout::footer(ReportPages &pages, int top)
{
    pages.line(83, top + 20, 83 + 7156, top + 20);
    if (kind_ != 3)
        return;
    pages.check(396, top + 90, 120, MarkedGrey);
    pages.text(604, top + 90, 800, body_, QStringLiteral("Marked"));
    pages.check(1521, top + 90, 120, PrintedGrey);
    pages.text(1729, top + 90, 800, body_, QStringLiteral("Printed"));
}

void TagsReportLayout::detail(ReportPages &pages, int top, mcont_label &mcl)
{
    // Changes the run's own record, which the next read fills again.
    mcl.CONTENTPRINT = BMCtoNDC(mcl.CONTENTPRINT);
    const int y = top + 20;
    pages.text(250, y, 440, body_, text::clip(mcl.DESTZIP));
    pages.text(698, y, 2020, body_, TagsReportDestination(mcl));
    pages.text(2729, y, 2240, body_, text::clip(mcl.CONTENTPRINT));
    pages.text(4979, y, 1170, body_, text::clip(ContainerTypeName(mcl.CONTAINERTYPE).left(16)));
    pages.text(6156, y, 440, body_, text::clip(mcl.CONTAINERID));
    // A mark of 0 leaves the status column empty.
    if (kind_ == 3 && (mcl.TAG == 1 || mcl.TAG == 2))
        pages.check(6677, y, 120, mcl.TAG == 1 ? MarkedGrey : PrintedGrey);
}

uint8_t RunTagsReport(AppContext &ctx, JobFile &job, const taglog &tlg, uint8_t kind, const ReportRowsSource &rows,
                      ReportFigures *figures)
{
    ReportSpec spec;
    spec.name = QStringLiteral("TagsReport");
    spec.title = TagsReportName(kind);
    spec.percentText = true;
    // Kinds and marks run crosswise: kind 1, the printed tags, takes mark 2, and kind 2, the
    // marked tags, takes mark 1. Any other kind takes 0 to 2.
    spec.tagLow = kind == 1 ? 2 : kind == 2 ? 1 : 0;
    spec.tagHigh = kind == 1 ? 2 : kind == 2 ? 1 : 2;
    spec.rows = rows;
    spec.figures = figures;
    spec.strings = LoadReportDisplayStrings(QString(), QString(), QStringLiteral("Preview"),
                                            QStringLiteral("Do you wish to PREVIEW this Report?"));
    TagsReportLayout layout(kind, tlg, QDateTime::currentDateTime());
    return RunReport(ctx, job, spec, layout);
}

uint8_t TagsReport(AppContext &ctx, uint8_t kind)
{
    taglog tlg;
    JobFile job(ctx.glo.DATAPATH, *ctx.messages);
    if (!PickReportJob(ctx, tlg, job))
        return 2;
    // The empty row source makes RunReport() read the job's own table.
    return RunTagsReport(ctx, job, tlg, kind, {});
}
