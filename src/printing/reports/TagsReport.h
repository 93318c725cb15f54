#pragma once
// The tags report: the printed tags (kind 1), the marked tags (kind 2) or
// every tag with its status mark (kind 3) of a print job the user picks,
// with "Page: x of y" on every page.
#include "printing/reports/ReportRun.h"

#include <QDateTime>
#include <QString>
#include <cstdint>

struct AppContext;
class JobFile;
struct taglog;

// "Printed Tags Report", "Marked Tags Report", "All Tags Report".
QString TagsReportName(uint8_t kind);
// The job line: "1234 / Spring mailing", the job number alone, the same
// with the job ID, the description alone, or blank.
QString TagsReportJobLine(const taglog &tlg);
// The destination line without the destination ZIP and what follows it.
QString TagsReportDestination(const mcont_label &mcl);

// The report of the job whose tables job names. rows replaces the
// table's cursor (tests). 1 when the report was produced, 2 when not.
uint8_t RunTagsReport(AppContext &ctx, JobFile &job, const taglog &tlg, uint8_t kind,
                      const ReportRowsSource &rows = {}, ReportFigures *figures = nullptr);

// The Reports menu's command: the user picks a job, then its report runs.
uint8_t TagsReport(AppContext &ctx, uint8_t kind);

class TagsReportLayout : public ReportLayout {
public:
    TagsReportLayout(uint8_t kind, const taglog &tlg, const QDateTime &run);
    void begin(ReportPages &pages) override;
    int headerHeight() const override { return 990; }
    int detailHeight() const override { return 170; }
    int footerHeight() const override { return 260; }
    void header(ReportPages &pages) override;
    void footer(ReportPages &pages, int top) override;
    void detail(ReportPages &pages, int top, mcont_label &mcl) override;
    int noteFont() const override { return bold_; }

private:
    uint8_t kind_;
    QString name_;
    QString jobLine_;
    QDateTime run_;
    int body_ = 0;
    int bold_ = 0;
    int name14_ = 0;
    int job10_ = 0;
};
