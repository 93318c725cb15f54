#include "gui/help/HelpMenu.h"

#include "gui/help/DatabaseVersionWindow.h"
#include "gui/help/HelpCommands.h"

#include "core/AppContext.h"
#include "core/support/Messages.h"
#include "core/support/ProgramVersion.h"
#include "core/support/SupportLinks.h"
#include "platform/LabelingLists.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QMenuBar>

HelpMenu::HelpMenu(AppContext &ctx, QMenuBar *bar, QWidget *owner) : QObject(owner), ctx_(ctx), owner_(owner)
{
    menu_ = bar->addMenu(QStringLiteral("&Help"));
    menu_->setObjectName(QStringLiteral("HELP"));
    menu_->setToolTipsVisible(true);

    QAction *guide = add(menu_, "HELPUSERGUIDE", QStringLiteral("&User Guide\tF1"), &HelpMenu::userGuide);
    guide->setShortcut(QKeySequence(Qt::Key_F1));
    guide->setShortcutContext(Qt::WindowShortcut);
    QAction *updates = add(menu_, "HELPCHECKFORUPDATES", QStringLiteral("&Check For Updates"), &HelpMenu::checkForUpdates);
    if (siteAddress(ctx_, Site::Web).isEmpty()) {
        updates->setEnabled(false);
        updates->setToolTip(siteMissingText(ctx_, Site::Web));
    }

    QMenu *program = menu_->addMenu(QStringLiteral("&Update Program"));
    program->setObjectName(QStringLiteral("UPDATEPROGRAM"));
    program->setToolTipsVisible(true);
    // the maker's updater is not part of this program
    add(program, "UPDATEPROGRAMCHANGESONLY", QStringLiteral("&Changes Only"), nullptr)->setEnabled(false);
    addSitePage(program, "UPDATEPROGRAMFULLDOWNLOAD", QStringLiteral("&Full Program Download"), int(Site::Web),
                QLatin1String(SupportPages::FullDownload));
    add(program, "UPDATEPROGRAMLABELINGLISTS", QStringLiteral("&Update Labeling List Only Files Only"),
        &HelpMenu::updateLabelingLists);

    QMenu *support = menu_->addMenu(QStringLiteral("Get &Support for Crateline"));
    support->setObjectName(QStringLiteral("GETSUPPORT"));
    support->setToolTipsVisible(true);
    QAction *kb = add(support, "GETSUPPORTKNOWLEDGEBASE", QStringLiteral("Search &Knowledge Base"), &HelpMenu::knowledgeBase);
    QAction *question = add(support, "GETSUPPORTQUESTION", QStringLiteral("Submit a &Question"), &HelpMenu::submitQuestion);
    if (siteAddress(ctx_, Site::Support).isEmpty())
        for (QAction *a : {kb, question}) {
            a->setEnabled(false);
            a->setToolTip(siteMissingText(ctx_, Site::Support));
        }
    addSitePage(support, "GETSUPPORTSESSION", QStringLiteral("&Join a Support Session"), int(Site::Web),
                QLatin1String(SupportPages::SupportSession));

    addSitePage(menu_, "HELPLEARNINGCENTER", QStringLiteral("&Online Learning Center"), int(Site::Web),
                QLatin1String(SupportPages::Learning));
    menu_->addSeparator();
    QMenu *info = menu_->addMenu(QStringLiteral("Product &Information"));
    info->setObjectName(QStringLiteral("PRODUCTINFORMATION"));
    info->setToolTipsVisible(true);
    addSitePage(info, "PRODUCTINFOHOMEPAGE", QStringLiteral("&Quennell's Home Page"), int(Site::Web), QString());
    addSitePage(menu_, "HELPSUGGESTION", QStringLiteral("&Make a Suggestion"), int(Site::Web),
                QLatin1String(SupportPages::Suggestions));
    add(menu_, "HELPABOUT", QStringLiteral("&About Crateline"), &HelpMenu::about);
}

HelpMenu::~HelpMenu() = default;

QAction *HelpMenu::item(const QString &name) const
{
    auto it = items_.find(name);
    return it == items_.end() ? nullptr : it->second;
}

QAction *HelpMenu::add(QMenu *into, const char *name, const QString &text, void (HelpMenu::*slot)())
{
    QAction *a = into->addAction(text);
    a->setObjectName(QLatin1String(name));
    if (slot)
        connect(a, &QAction::triggered, this, slot);
    items_[a->objectName()] = a;
    return a;
}

QAction *HelpMenu::addSitePage(QMenu *into, const char *name, const QString &text, int site, const QString &path)
{
    QAction *a = add(into, name, text, nullptr);
    const Site s = Site(site);
    const QString title = QString(text).remove(QLatin1Char('&'));
    connect(a, &QAction::triggered, this, [this, s, path, title] { OpenSitePage(ctx_, s, path, title); });
    if (siteAddress(ctx_, s).isEmpty()) {
        a->setEnabled(false);
        a->setToolTip(siteMissingText(ctx_, s));
    }
    return a;
}

void HelpMenu::userGuide() { OpenUserGuide(ctx_, QLatin1String(GuidePage::Index), owner_); }

void HelpMenu::checkForUpdates()
{
    OpenSitePage(ctx_, Site::Web, SupportPages::latestVersionPath(ProgramVersion(1)),
                 QStringLiteral("Check For Updates"));
}

void HelpMenu::updateLabelingLists()
{
    const QString title = QStringLiteral("Update Labeling Lists");
    if (!ctx_.lists) {
        ctx_.messages->show(QStringLiteral("The labeling lists are not loaded yet."), title, Msg::Icon::Exclamation);
        return;
    }
    if (ctx_.lists->requestOnDemandDownload(ctx_.glo.BFORCEMANUALQNLLDATAUPDATE, 1))
        ctx_.messages->show(QStringLiteral("The labeling lists were loaded again from %1.")
                                .arg(QDir::toNativeSeparators(ctx_.lists->folderInUse())),
                            title, Msg::Icon::Information);
    else
        ctx_.messages->show(QStringLiteral("The labeling lists could not be loaded.||%1 %2")
                                .arg(ctx_.lists->lastErrNo())
                                .arg(ctx_.lists->lastErrMsg()),
                            title, Msg::Icon::Exclamation);
}

void HelpMenu::knowledgeBase()
{
    OpenSitePage(ctx_, Site::Support, QLatin1String(SupportPages::KnowledgeBase),
                 QStringLiteral("Search Knowledge Base"));
}

void HelpMenu::submitQuestion() { SubmitQuestion(ctx_, owner_); }

void HelpMenu::about() { RunDatabaseVersionWindow(ctx_, owner_); }
