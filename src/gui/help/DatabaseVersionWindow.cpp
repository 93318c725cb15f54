#include "gui/help/DatabaseVersionWindow.h"

#include "core/AppContext.h"
#include "core/support/DatabaseVersion.h"
#include "gui/support/WindowPlacement.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
const QString kSection = QStringLiteral("DatabaseVersionWindow");
const QString kTab = QStringLiteral("Tab 1");
} // namespace

DatabaseVersionWindow::DatabaseVersionWindow(AppContext &ctx, QWidget *parent) : QDialog(parent), ctx_(ctx)
{
    setObjectName(kSection);
    QString program = ctx.glo.PROGRAM.trimmed();
    if (program.isEmpty())
        program = QStringLiteral("Crateline");
    setWindowTitle(program + QStringLiteral(" More About..."));
    auto *layout = new QVBoxLayout(this);
    sheet_ = new QTabWidget(this);
    sheet_->setObjectName(QStringLiteral("SHEET1"));
    sheet_->setStyleSheet(QStringLiteral("QTabBar::tab:selected { font-weight: bold; }"));
    auto *tab = new QWidget(sheet_);
    tab->setObjectName(QStringLiteral("TAB1"));
    auto *tl = new QVBoxLayout(tab);
    heading_ = new QLabel(DatabaseVersionHeading().trimmed(), tab);
    heading_->setObjectName(QStringLiteral("MESSAGETITLE"));
    heading_->setAlignment(Qt::AlignCenter);
    QFont f = heading_->font();
    f.setBold(true);
    heading_->setFont(f);
    info_ = new QPlainTextEdit(tab);
    info_->setObjectName(QStringLiteral("INFORMATIONMSG"));
    info_->setReadOnly(true);
    info_->setTabStopDistance(QFontMetricsF(info_->font()).horizontalAdvance(QLatin1Char(' ')) * 10);
    QString text = DatabaseVersionInformation(ctx.lists);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    info_->setPlainText(text);
    tl->addWidget(heading_);
    tl->addWidget(info_, 1);
    sheet_->addTab(tab, kTab);
    layout->addWidget(sheet_, 1);
    auto *close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("CANCELBUTTON"));
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(close);
    layout->addLayout(row);
    connect(sheet_, &QTabWidget::currentChanged, this, [this] { highlightTab(); });
    highlightTab();
    resize(480, 420);
    RestoreWindowPlacement(ctx_, *this, kSection);
}

QString DatabaseVersionWindow::heading() const { return heading_->text(); }
QString DatabaseVersionWindow::information() const { return info_->toPlainText(); }

void DatabaseVersionWindow::highlightTab()
{
    QTabBar *bar = sheet_->tabBar();
    if (highlighted_ >= 0 && highlighted_ < bar->count()) {
        bar->setTabTextColor(highlighted_, previousColor_);
        QString t = bar->tabText(highlighted_);
        while (t.endsWith(QLatin1Char(' ')))
            t.chop(1);
        bar->setTabText(highlighted_, t);
    }
    highlighted_ = sheet_->currentIndex();
    if (highlighted_ < 0)
        return;
    previousColor_ = bar->tabTextColor(highlighted_);
    bar->setTabTextColor(highlighted_, Qt::blue);
    bar->setTabText(highlighted_, bar->tabText(highlighted_) + QStringLiteral("   "));
}

void DatabaseVersionWindow::done(int r)
{
    SaveWindowPlacement(ctx_, *this, kSection);
    QDialog::done(r);
}

void RunDatabaseVersionWindow(AppContext &ctx, QWidget *parent)
{
    DatabaseVersionWindow w(ctx, parent);
    w.exec();
}
