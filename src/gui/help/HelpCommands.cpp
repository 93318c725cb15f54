#include "gui/help/HelpCommands.h"

#include "gui/help/HelpWindow.h"

#include "core/AppContext.h"
#include "core/settings/SiteSettings.h"
#include "core/support/Messages.h"
#include "core/support/Vandrel.h"
#include "platform/ChmFile.h"
#include "platform/Folders.h"
#include "platform/Shell.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {
void tell(AppContext &ctx, const QString &text, const QString &title, Msg::Icon icon = Msg::Icon::Exclamation)
{
    if (ctx.messages)
        ctx.messages->show(text, title, icon, Msg::Ok, Msg::Ok);
}

void contactMessage(AppContext &ctx)
{
    tell(ctx, VandrelContactText(ctx.glo), ctx.glo.COMPANY.trimmed(), Msg::Icon::Information);
}

const QString kGuideTitle = QStringLiteral("Crateline User Guide");
} // namespace

QString UserGuideFolder() { return ShippedDataFolder() + QStringLiteral("/help"); }

HelpWindow *OpenUserGuide(AppContext &ctx, const QString &page, QWidget *parent)
{
    const QString file = UserGuideFolder() + QLatin1Char('/') + page;
    if (!QFileInfo(file).isFile()) {
        tell(ctx, QStringLiteral("The user guide page %1 is missing.|The program's data is not installed completely.")
                      .arg(file),
             kGuideTitle);
        return nullptr;
    }
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(file)))
        return nullptr;
    // no program for HTML pages: the guide opens here instead
    auto *w = new HelpWindow(kGuideTitle, parent);
    w->browser()->setSource(QUrl::fromLocalFile(file));
    w->show();
    return w;
}

void ConnectHelpButton(AppContext &ctx, QAbstractButton *button, const char *page)
{
    button->setEnabled(true);
    button->setToolTip(QString());
    QObject::connect(button, &QAbstractButton::clicked, button, [&ctx, button, page] {
        OpenUserGuide(ctx, QLatin1String(page), button->window());
    });
}

HelpWindow *ShowVandrelTopic(AppContext &ctx, const QString &argument, QWidget *parent)
{
    const VandrelState &v = Vandrel(ctx);
    const QString title = QStringLiteral("Vandrel");
    if (!v.helpFileFound || !QFileInfo(v.helpFile).isFile()) {
        contactMessage(ctx);
        return nullptr;
    }
    auto chm = std::make_unique<ChmFile>();
    if (!chm->open(v.helpFile)) {
        tell(ctx, QStringLiteral("The reference help file cannot be opened.|%1").arg(chm->errorText()), title);
        return nullptr;
    }
    const QString topic = VandrelTopic(argument);
    QString page;
    for (const QString &p : VandrelTopicPages(topic))
        if (chm->contains(p)) {
            page = p;
            break;
        }
    if (page.isEmpty()) {
        tell(ctx, QStringLiteral("The topic %1 is not in the reference help file %2.").arg(topic, v.helpFile), title);
        return nullptr;
    }
    auto *w = new HelpWindow(QStringLiteral("Vandrel - %1").arg(topic), parent);
    w->browser()->setHelpFile(std::move(chm));
    w->browser()->setSource(HelpBrowser::chmUrl(page), QTextDocument::HtmlResource);
    w->show();
    return w;
}

bool RunVandrel(AppContext &ctx)
{
    const VandrelState &v = Vandrel(ctx);
    const QString title = QStringLiteral("Run Vandrel");
    if (!v.referenceFolder.isEmpty() && v.programName.isEmpty()) {
        tell(ctx, QStringLiteral("The reference program's file name is not set up.|It is %1.")
                      .arg(SiteSettingPlace(ctx.folders, SiteKeys::VandrelProgram)),
             title);
        return false;
    }
    if (!v.programFound) {
        contactMessage(ctx);
        return false;
    }
    QString why;
    if (Shell::startProgramIn(v.programFile, v.referenceFolder, &why))
        return true;
    tell(ctx, QStringLiteral("The reference program %1 could not be started: %2.").arg(v.programFile, why), title);
    return false;
}

QString siteAddress(const AppContext &ctx, Site site)
{
    if (site == Site::Web)
        return ctx.glo.WEBSITE.trimmed();
    return LoadSiteSettings(ctx.folders).supportSite.trimmed();
}

QString siteMissingText(const AppContext &ctx, Site site)
{
    if (site == Site::Web)
        return QStringLiteral("Set the address of the maker's web site: ")
               + SiteSettingPlace(ctx.folders, SiteKeys::WebSite) + QLatin1Char('.');
    return QStringLiteral("Set the address of the maker's support site: ")
           + SiteSettingPlace(ctx.folders, SiteKeys::SupportSite) + QLatin1Char('.');
}

bool OpenSitePage(AppContext &ctx, Site site, const QString &path, const QString &title)
{
    const QString base = siteAddress(ctx, site);
    if (base.isEmpty()) {
        tell(ctx, QStringLiteral("No address is set up for this page.|") + siteMissingText(ctx, site), title);
        return false;
    }
    const QString address = SupportPages::pageAddress(base, path);
    if (Shell::openAddress(address))
        return true;
    tell(ctx, QStringLiteral("The page %1 could not be opened: no web browser took the address.").arg(address),
         title);
    return false;
}

bool ShowPreparedValues(const QString &title, const QString &intro, const std::vector<PreparedValue> &values,
                        QWidget *parent)
{
    QDialog d(parent);
    d.setObjectName(QStringLiteral("PreparedValues"));
    d.setWindowTitle(title);
    auto *layout = new QVBoxLayout(&d);
    auto *label = new QLabel(intro, &d);
    label->setWordWrap(true);
    layout->addWidget(label);
    auto *table = new QTableWidget(int(values.size()), 2, &d);
    table->setObjectName(QStringLiteral("values"));
    table->setHorizontalHeaderLabels({QStringLiteral("Field"), QStringLiteral("Value")});
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int i = 0; i < int(values.size()); ++i) {
        table->setItem(i, 0, new QTableWidgetItem(values[size_t(i)].label));
        table->setItem(i, 1, new QTableWidgetItem(values[size_t(i)].value));
    }
    table->resizeColumnToContents(0);
    layout->addWidget(table, 1);
    auto *buttons = new QDialogButtonBox(&d);
    QPushButton *copy = buttons->addButton(QStringLiteral("&Copy"), QDialogButtonBox::ActionRole);
    copy->setObjectName(QStringLiteral("copy"));
    QPushButton *open = buttons->addButton(QStringLiteral("&Open Page"), QDialogButtonBox::AcceptRole);
    open->setObjectName(QStringLiteral("open"));
    open->setDefault(true);
    QPushButton *cancel = buttons->addButton(QDialogButtonBox::Cancel);
    cancel->setObjectName(QStringLiteral("cancel"));
    const QString text = preparedText(values);
    QObject::connect(copy, &QPushButton::clicked, &d, [text] { QGuiApplication::clipboard()->setText(text); });
    QObject::connect(buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    layout->addWidget(buttons);
    d.resize(560, 440);
    return d.exec() == QDialog::Accepted;
}

namespace {
// Shows the values a site's form asks for, then opens the form's page.
void openPreparedForm(AppContext &ctx, QWidget *parent, Site site, const QString &title, const QString &intro,
                      std::vector<PreparedValue> (*valuesOf)(const AppContext &, const CustomerDetails &),
                      const char *page)
{
    if (siteAddress(ctx, site).isEmpty()) {
        tell(ctx, QStringLiteral("No address is set up for this page.|") + siteMissingText(ctx, site), title);
        return;
    }
    const auto values = valuesOf(ctx, LoadSiteSettings(ctx.folders).customer);
    if (ShowPreparedValues(title, intro, values, parent))
        OpenSitePage(ctx, site, QLatin1String(page), title);
}
} // namespace

void SubmitQuestion(AppContext &ctx, QWidget *parent)
{
    openPreparedForm(ctx, parent, Site::Support, QStringLiteral("Submit a Question"),
                     QStringLiteral("The question form asks for these values. Copy them, then fill them "
                                    "into the form that opens in your browser."),
                     QuestionFormValues, SupportPages::Question);
}

void OpenDestinationUpdatePage(AppContext &ctx)
{
    OpenSitePage(ctx, Site::Web, QLatin1String(SupportPages::DestinationUpdate),
                 QStringLiteral("Destination File Update"));
}

void RequestDestinationCD(AppContext &ctx, QWidget *parent)
{
    openPreparedForm(ctx, parent, Site::Web, QStringLiteral("Request CD"),
                     QStringLiteral("The CD request form asks for these values. Copy them, then fill them "
                                    "into the form that opens in your browser."),
                     CdRequestValues, SupportPages::DestinationCd);
}
