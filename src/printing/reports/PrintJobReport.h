#pragma once
// The job report: every tag of a print job with its container, print
// status, class, piece type, presort level, preparation, destination,
// content and extraneous lines, in container ID order.
#include "printing/reports/ReportRun.h"

#include <QDateTime>
#include <QString>
#include <cstdint>

struct AppContext;
class JobFile;
struct taglog;

// "Job Report - 1234 / Spring mailing", from the job's record.
QString JobReportTitle(const taglog &tlg);

// The report of the job whose tables job names (its mcont_label is opened
// when it is not open yet). rows replaces the table's cursor (tests).
// 1 when the report was produced, 2 when not.
uint8_t rptPrintJob(AppContext &ctx, JobFile &job, const taglog &tlg, const ReportRowsSource &rows = {},
                    ReportFigures *figures = nullptr);

// The Print Job command: the user picks a job, then its report runs.
uint8_t PrintJobReport(AppContext &ctx);

// The pages of the job report.
class JobReportLayout : public ReportLayout {
public:
    JobReportLayout(const taglog &tlg, const QDateTime &run);
    void begin(ReportPages &pages) override;
    int headerHeight() const override { return 1000; }
    int detailHeight() const override { return 302; }
    void header(ReportPages &pages) override;
    void detail(ReportPages &pages, int top, mcont_label &mcl) override;
    int noteFont() const override { return bold_; }

private:
    QString title_;
    bool imported_;
    QDateTime run_;
    int body_ = 0;
    int bold_ = 0;
    int title14_ = 0;
};
