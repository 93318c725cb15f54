#include "app/Main.h"
#include "gui/support/WindowPlacement.h"

#include "core/AppContext.h"
#include "core/jobs/QuickTagFile.h"
#include "core/settings/Settings.h"
#include "core/support/Messages.h"
#include "core/support/ProgramVersion.h"
#include "platform/Shell.h"
#include "platform/SignalBridge.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QUrl>

namespace {
const QEvent::Type kSignalEventType = QEvent::Type(QEvent::User + Main::kSignalEvent);
const QString kMain = QStringLiteral("Main");

QIcon iconFor(const char *theme, const char *image, QStyle::StandardPixmap standard, QStyle *style)
{
    const QIcon themed = QIcon::fromTheme(QLatin1String(theme));
    if (!themed.isNull())
        return themed;
    const QString base = QFileInfo(QLatin1String(image)).completeBaseName().toLower();
    const QString file = QStringLiteral(":/crateline/icons/") + base + QStringLiteral(".png");
    if (QFileInfo::exists(file))
        return QIcon(file);
    return style->standardIcon(standard);
}
} // namespace

Main::Main(AppContext &ctx, StartupHooks hooks, SignalLayer &bridge, QWidget *parent)
    : QMainWindow(parent), ctx_(ctx), hooks_(std::move(hooks)), bridge_(bridge)
{
    setObjectName(kMain);
    setWindowTitle(QStringLiteral("Crateline"));
    buildMenus();
    buildToolBar();
    zone1_ = new QLabel(this);
    statusBar()->addWidget(zone1_, 1);
    loadingLists_ = new QLabel(QStringLiteral("Loading Labeling List tables, please wait..."), this);
    loadingLists_->setObjectName(QStringLiteral("LOADQNLLTEXT"));
    statusBar()->addPermanentWidget(loadingLists_);
    loadingLists_->hide();
    auto *background = new QLabel(this);
    background->setAlignment(Qt::AlignCenter);
    setCentralWidget(background);
    resize(800, 560);
    publishRunnableJobCommands();
}

Main::~Main() = default;

QAction *Main::addItem(QMenu *menu, int control, const char *text, const QKeySequence &key)
{
    auto *a = menu->addAction(QString::fromLatin1(text));
    a->setObjectName(QStringLiteral("control%1").arg(control));
    if (!key.isEmpty())
        a->setShortcut(key);
    connect(a, &QAction::triggered, this, [this, control] { press(control); });
    Command &c = commands_[control];
    c.action = a;
    updateEnabled(control);
    return a;
}

void Main::buildMenus()
{
    QMenuBar *bar = menuBar();
    QMenu *file = bar->addMenu(QStringLiteral("&File"));
    menus_[FILE] = file;
    addItem(file, FILENEWJOB, "&New Job", QKeySequence(Qt::CTRL | Qt::Key_Insert));
    addItem(file, FILEOPENJOB, "&Open Job", QKeySequence(Qt::CTRL | Qt::Key_Return))
        ->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
    addItem(file, FILECOPYJOB, "&Copy Job", QKeySequence(Qt::CTRL | Qt::Key_C));
    addItem(file, FILEDELETEJOB, "&Delete Job", QKeySequence(Qt::CTRL | Qt::Key_Delete));
    addItem(file, FILEPRINTJOB, "&Print Job", QKeySequence(Qt::CTRL | Qt::Key_P));
    addItem(file, FILEIMPORTMAILDATFILE, "&Import Mail.Dat File", QKeySequence(Qt::CTRL | Qt::Key_I));
    addItem(file, FILEJOBLISTING, "Job &Listing", {});
    addItem(file, FILEACTCODESLISTING, "&ACT Codes Listing", {});
    file->addSeparator();
    addItem(file, FILEPROGRAMSETUP, "Program &Setup", {});
    addItem(file, FILEMEDIASETUP, "&Media Setup", {});
    addItem(file, FILEPRINTERSETUP, "Pri&nter Setup", {});
    file->addSeparator();
    commands_[FILEEXIT].own = true;
    addItem(file, FILEEXIT, "E&xit", QKeySequence(Qt::CTRL | Qt::Key_X));

    QMenu *maint = bar->addMenu(QStringLiteral("&Maintenance"));
    menus_[MAINTENANCE] = maint;
    addItem(maint, MAINTENANCEREINDEXFILES, "&Reindex Files", {});
    addItem(maint, MAINTENANCEPURGEPRINTJOBS, "&Purge Jobs", {});
    addItem(maint, MAINTENANCECONVERTCLASSCODESTO001, "&Convert Class Codes to 00-1", {});
    addItem(maint, MAINTENANCEPOPULATEJOBNUMBERS, "P&opulate Job Numbers", {});
    addItem(maint, MAINTENANCERENUMBERCONTAINERIDS, "R&enumber Container ID's", {});
    maint->addSeparator();
    commands_[MAINTENANCEUPDATEFROMINTERNET].neverEnabled = true;
    addItem(maint, MAINTENANCEUPDATEFROMINTERNET, "&Update From Internet", {});
    commands_[MAINTENANCEORDERTAGSTOCK].own = true;
    addItem(maint, MAINTENANCEORDERTAGSTOCK, "&Order Tag Stock", {});

    QMenu *reports = bar->addMenu(QStringLiteral("&Reports"));
    menus_[REPORTS] = reports;
    addItem(reports, REPORTSPRINTEDTAGSREPORT, "&Printed Tags Report", {});
    addItem(reports, REPORTSMARKEDTAGSREPORT, "&Marked Tags Report", {});
    addItem(reports, REPORTSALLTAGSREPORT, "&All Tags Report", {});

    QMenu *utilities = bar->addMenu(QStringLiteral("&Utilities"));
    menus_[UTILITIES] = utilities;
    addItem(utilities, UTILITIESQUICKTAG, "&OneTag", {});
    utilities->addSeparator();
    commands_[UTILITIESQUENNELLWEBSITE].own = true;
    addItem(utilities, UTILITIESQUENNELLWEBSITE, "Quennell &Web Site", {});
}

void Main::addButton(int control, int target, const char *image, const char *tip, const char *theme)
{
    static const std::map<int, QStyle::StandardPixmap> kStandard = {
        {EXITBUTTON, QStyle::SP_DialogCloseButton},     {NEWJOBBUTTON, QStyle::SP_FileIcon},
        {OPENJOBBUTTON, QStyle::SP_DialogOpenButton},   {COPYJOBBUTTON, QStyle::SP_FileDialogContentsView},
        {DELETEJOBBUTTON, QStyle::SP_TrashIcon},        {IMPORTMAILDATBUTTON, QStyle::SP_ArrowDown},
        {ORDERBUTTON, QStyle::SP_DriveNetIcon},         {QNIWEBSITE, QStyle::SP_DriveNetIcon},
        {QUICKTAG, QStyle::SP_FileDialogDetailedView},
    };
    auto *a = toolBar_->addAction(iconFor(theme, image, kStandard.at(control), style()), QString());
    a->setObjectName(QStringLiteral("control%1").arg(control));
    a->setToolTip(QString::fromLatin1(tip));
    a->setStatusTip(QString::fromLatin1(tip));
    buttonTargets_[control] = target;
    Command &c = commands_[control];
    c.action = a;
    if (target == 0) {
        c.own = true;
        connect(a, &QAction::triggered, this, [this] { close(); });
    } else {
        connect(a, &QAction::triggered, this, [this, target] { post(target); });
    }
    updateEnabled(control);
}

void Main::buildToolBar()
{
    toolBar_ = addToolBar(QStringLiteral("Toolbar"));
    toolBar_->setObjectName(QStringLiteral("toolbar"));
    toolBar_->setMovable(false);
    addButton(EXITBUTTON, 0, "EXIT.GIF", "Exit program (Ctrl-X)", "application-exit");
    addButton(NEWJOBBUTTON, FILENEWJOB, "NEW.GIF", "Create a new tag print job (Ctrl-Insert)", "document-new");
    addButton(OPENJOBBUTTON, FILEOPENJOB, "open.gif", "Open an existing tag print job (Ctrl-Enter)", "document-open");
    addButton(COPYJOBBUTTON, FILECOPYJOB, "copy.gif", "Copy an existing tag print job (Ctrl-C)", "edit-copy");
    addButton(DELETEJOBBUTTON, FILEDELETEJOB, "delete.gif", "Delete an existing tag print job (Ctrl-Delete)", "edit-delete");
    addButton(IMPORTMAILDATBUTTON, FILEIMPORTMAILDATFILE, "IMPORT.GIF", "Import a Mail.Dat file (Ctrl-I)", "document-import");
    toolBar_->addSeparator();
    addButton(ORDERBUTTON, MAINTENANCEORDERTAGSTOCK, "STOCK2.GIF", "Order tag stock", "mail-send");
    commands_[ORDERBUTTON].action->setVisible(false);
    addButton(QNIWEBSITE, UTILITIESQUENNELLWEBSITE, "QNLOGOI.GIF", "Quennell web site", "applications-internet");
    addButton(QUICKTAG, UTILITIESQUICKTAG, "onetag1.gif", "Run OneTag", "document-print");
}

void Main::setCommandHandler(int control, std::function<void()> handler)
{
    Command &c = commands_[control];
    c.handler = std::move(handler);
    updateEnabled(control);
    for (const auto &[button, target] : buttonTargets_)
        if (target == control)
            updateEnabled(button);
    publishRunnableJobCommands();
}

void Main::publishRunnableJobCommands()
{
    QList<int16_t> &runnable = ctx_.glo.CMD_RUNNABLE;
    runnable.clear();
    for (int control : {FILENEWJOB, FILEOPENJOB, FILECOPYJOB, FILEDELETEJOB, FILEIMPORTMAILDATFILE})
        if (hasCommandHandler(control))
            runnable << int16_t(control);
}

bool Main::hasCommandHandler(int control) const
{
    auto it = commands_.find(control);
    return it != commands_.end() && it->second.handler;
}

void Main::updateEnabled(int control)
{
    auto it = commands_.find(control);
    if (it == commands_.end() || !it->second.action)
        return;
    Command &c = it->second;
    bool on = !c.neverEnabled && (c.own || c.handler);
    if (control == MAINTENANCEORDERTAGSTOCK)
        on = !c.neverEnabled && Shell::canStart(orderProgram_);
    auto target = buttonTargets_.find(control);
    if (target != buttonTargets_.end() && target->second != 0) {
        const auto t = commands_.find(target->second);
        on = t != commands_.end() && t->second.action && t->second.action->isEnabled();
    }
    c.action->setEnabled(on);
}

QAction *Main::action(int control) const
{
    auto it = commands_.find(control);
    return it == commands_.end() ? nullptr : it->second.action;
}

QMenu *Main::menu(int control) const
{
    auto it = menus_.find(control);
    return it == menus_.end() ? nullptr : it->second;
}

void Main::setStatusText(const QString &text)
{
    zone1_->setText(text);
    zone1_->repaint();
}

QString Main::statusText() const { return zone1_->text(); }

bool Main::hasArgument(const QString &flag) const
{
    for (int i = 1; i < ctx_.arguments.size(); ++i)
        if (ctx_.arguments.at(i).trimmed().compare(flag, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

namespace {

// The maker's web site in the browser; says why when it cannot be shown.
void openWebSite(AppContext &ctx)
{
    const QString where = QStringLiteral("WebSite in section [Quennell] of ") + ctx.folders.installFile();
    const QString title = QStringLiteral("Quennell Web Site");
    if (ctx.glo.WEBSITE.trimmed().isEmpty()) {
        ctx.messages->show(QStringLiteral("No web site address is set up.|The address is the setting ") + where
                               + QStringLiteral("."),
                           title, Msg::Icon::Exclamation, Msg::Ok, Msg::Ok);
        return;
    }
    const QString address = Shell::webAddress(ctx.glo.WEBSITE);
    if (QDesktopServices::openUrl(QUrl(address, QUrl::TolerantMode)))
        return;
    ctx.messages->show(QStringLiteral("The web site %1 could not be opened: no web browser took the address.|"
                                      "The address is the setting %2.")
                           .arg(address, where),
                       title, Msg::Icon::Exclamation, Msg::Ok, Msg::Ok);
}

} // namespace

bool Main::Init()
{
    initDone_ = true;
    ctx_.request = WindowRequest();
    Glo &glo = ctx_.glo;
    glo.PROGRAM = QStringLiteral("Crateline");
    const QString install = ctx_.folders.installFile();
    glo.COMPANY = ProfileFile::read(install, QStringLiteral("Quennell"), QStringLiteral("Company"),
                                    QStringLiteral("Quennell")).left(45);
    glo.PHONE = ProfileFile::read(install, QStringLiteral("Quennell"), QStringLiteral("Phone")).left(16);
    // no address of our own: the installation sets it
    glo.WEBSITE = ProfileFile::read(install, QStringLiteral("Quennell"), QStringLiteral("WebSite")).left(50);
    // Only ever from the program folder, by its full name.
    orderProgram_ = AppendBackslash(ctx_.folders.ProgramFolderOf(1)) + QStringLiteral("ordtag.exe");
    if (!QFileInfo(orderProgram_).isAbsolute())
        orderProgram_.clear();

    const QString currentFolder = AppendBackslash(QDir::currentPath());
    if (hooks_.InitVandrel)
        hooks_.InitVandrel(ctx_);

    glo.DATAPATH = AppendBackslash(ctx_.folders.DataFolderOf(1));
    glo.WINDOWSETTINGSFILE = glo.DATAPATH + QStringLiteral("crln.ini");
    glo.SETTINGSFILE = glo.DATAPATH + QStringLiteral("tagtco.ini");
    if (!glo.DATAPATH.isEmpty()) {
        QDir().mkpath(glo.DATAPATH);
        if (QDir(currentFolder) != QDir(glo.DATAPATH))
            QDir::setCurrent(glo.DATAPATH);
        ctx_.trace.setTraceFile(glo.DATAPATH + QStringLiteral("crlntrace.log"));
    }

    glo.COPIES = 1;
    LoadSettings(ctx_);
    glo.CONTINUOUS_INSERT = ctx_.tco.CONTINUOUS_INSERT;
    glo.PRINT_ON_ENTER = ctx_.tco.PRINT_ON_ENTER;
    glo.ACT_ON_LABEL = ctx_.tco.ACT_ON_LABEL;

    if (glo.DATAPATH.isEmpty() || !hooks_.CreateQueueFolder || !hooks_.CreateQueueFolder(ctx_))
        return false;
    RemoveStaleQuickTagFile(ctx_);
    glo.DELIVERYDAY = QStringLiteral("0 - Sunday");

    setWindowIcon(iconFor("crateline", "Crln3.ico", QStyle::SP_FileDialogListView, style()));
    BridgeSignOn gbs;
    gbs.MYCOMPLETEEXEPATH = ctx_.folders.AppCompletePathName().left(250);
    gbs.MYAPPLICATIONCODE = glo.PRODUCTNUMBER;
    gbs.MYMAINWINDOWHANDLE = int32_t(winId());
    QPointer<Main> self(this);
    if (bridge_.SIGNON(gbs, [self] {
            if (self)
                QCoreApplication::postEvent(self, new QEvent(kSignalEventType));
        }) != 0)
        return false;

    glo.PROGRAM = QStringLiteral("Crateline ") + ProgramVersion(1);
    setWindowTitle(glo.PROGRAM.trimmed());
    updateEnabled(MAINTENANCEORDERTAGSTOCK);
    updateEnabled(ORDERBUTTON);

    glo.CMD_NEWJOB = FILENEWJOB;
    glo.CMD_OPENJOB = FILEOPENJOB;
    glo.CMD_COPYJOB = FILECOPYJOB;
    glo.CMD_DELETEJOB = FILEDELETEJOB;
    glo.CMD_IMPORT = FILEIMPORTMAILDATFILE;
    glo.PENDINGCOMMAND = 0;
    QFile::remove(QDir::current().filePath(QStringLiteral("diag.dmp")));
    restorePosition();
    return true;
}

void Main::run()
{
    if (!Init()) {
        Kill();
        return;
    }
    QEventLoop loop;
    connect(this, &Main::closed, &loop, &QEventLoop::quit);
    show();
    loop.exec();
}

void Main::showEvent(QShowEvent *e)
{
    QMainWindow::showEvent(e);
    if (opened_)
        return;
    opened_ = true;
    QMetaObject::invokeMethod(this, &Main::firstOpen, Qt::QueuedConnection);
}

void Main::stopStartUp(const QString &title, const QString &text)
{
    stopping_ = true;
    ctx_.messages->show(text, title, Msg::Icon::Exclamation, Msg::Ok, Msg::Ok);
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void Main::firstOpen()
{
    if (firstOpenDone_ || killed_)
        return;
    firstOpenDone_ = true;
    ++running_;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (hooks_.BuildHelpMenu)
        hooks_.BuildHelpMenu(ctx_, *this);

    setStatusText(QStringLiteral("Initializing KRD, please wait..."));
    if (hooks_.StartBarcodeService)
        hooks_.StartBarcodeService(ctx_);
    setStatusText(QString());

    loadingLists_->show();
    loadingLists_->repaint();
    if (hooks_.StartLabelingList)
        hooks_.StartLabelingList(ctx_);
    loadingLists_->hide();
    QApplication::restoreOverrideCursor();

    if (hooks_.CheckDestinationFileExpiry && hooks_.CheckDestinationFileExpiry(ctx_)) {
        stopStartUp(QStringLiteral("Re-start required..."),
                    QStringLiteral("This application will now terminate.||Please re-start after updating destination files"));
        --running_;
        return;
    }
    ctx_.glo.IMTBSERIAL = hooks_.OpenImtbCounter ? hooks_.OpenImtbCounter(ctx_) : 0;
    if (ctx_.glo.IMTBSERIAL == 0) {
        stopStartUp(QStringLiteral("Error"), QStringLiteral("The MDIMTBControl file initialization error."));
        --running_;
        return;
    }
    ctx_.glo.PALLETNUMBER = hooks_.OpenPalletCounter ? hooks_.OpenPalletCounter(ctx_).left(12) : QString();
    if (ctx_.glo.PALLETNUMBER.trimmed().isEmpty()) {
        stopStartUp(QStringLiteral("Error"), QStringLiteral("The MDUCFControl file initialization error."));
        --running_;
        return;
    }
    if (hasArgument(QStringLiteral("/Q"))) {
        if (hooks_.OneTag)
            hooks_.OneTag(ctx_);
        else if (hasCommandHandler(UTILITIESQUICKTAG))
            commands_[UTILITIESQUICKTAG].handler();
    } else if (ctx_.tco.STARTUP == 1 && hooks_.OpenLastJob) {
        hooks_.OpenLastJob(ctx_);
    }
    --running_;
    relayPending();
}

void Main::press(int control)
{
    auto it = commands_.find(control);
    if (it == commands_.end() || !it->second.action || !it->second.action->isEnabled() || stopping_ || killed_)
        return;
    auto button = buttonTargets_.find(control);
    if (button != buttonTargets_.end()) {
        if (button->second == 0)
            close();
        else
            press(button->second);
        return;
    }
    switch (control) {
    case FILEEXIT:
        close();
        return;
    case MAINTENANCEORDERTAGSTOCK:
        orderTagStock();
        return;
    case UTILITIESQUENNELLWEBSITE:
        openWebSite(ctx_);
        return;
    case FILENEWJOB:
        ctx_.glo.JOBMODE = 1;
        break;
    case FILEOPENJOB:
        ctx_.glo.JOBMODE = 2;
        break;
    case FILEIMPORTMAILDATFILE:
        ctx_.glo.JOBMODE = 3;
        break;
    default:
        break;
    }
    std::function<void()> handler = it->second.handler;
    if (!handler)
        return;
    ++running_;
    handler();
    --running_;
    relayPending();
}

void Main::post(int control)
{
    QMetaObject::invokeMethod(this, [this, control] { press(control); }, Qt::QueuedConnection);
}

void Main::relayPending()
{
    if (running_ > 0 || ctx_.glo.PENDINGCOMMAND == 0)
        return;
    const int control = ctx_.glo.PENDINGCOMMAND;
    ctx_.glo.PENDINGCOMMAND = 0;
    post(control);
}

void Main::orderTagStock()
{
    if (Shell::startProgram(orderProgram_)) {
        close();
        return;
    }
    ctx_.messages->show(QStringLiteral("Could not start ") + orderProgram_, QStringLiteral("Error ShellExecuteEx"),
                        Msg::Icon::Question, Msg::Ok, Msg::Ok);
}

void Main::fetchSignal()
{
    BridgeSignal msg1;
    if (!bridge_.GETNEXTSIGNAL(msg1))
        return;
    ++signalsFetched_;
    // 401 and 901 are known; no signal asks anything of this program.
    ctx_.trace.DebugTrace(QStringLiteral("Main signal=%1 %2").arg(msg1.SIGNALCODE).arg(msg1.TEXTMESSAGE));
}

bool Main::event(QEvent *e)
{
    if (e->type() == kSignalEventType) {
        fetchSignal();
        return true;
    }
    const bool r = QMainWindow::event(e);
    relayPending();
    return r;
}

void Main::closeEvent(QCloseEvent *e)
{
    if (running_ > 0 && !stopping_) {
        // A command's window is still open; it closes first.
        e->ignore();
        return;
    }
    QMainWindow::closeEvent(e);
    Kill();
}

void Main::Kill()
{
    if (killed_)
        return;
    killed_ = true;
    if (hooks_.CloseImtbCounter)
        hooks_.CloseImtbCounter(ctx_);
    if (hooks_.ClosePalletCounter)
        hooks_.ClosePalletCounter(ctx_);
    if (opened_)
        savePosition();
    emit closed();
}

// Window states as "Yes"/"No", the client area's geometry.
void Main::restorePosition()
{
    RestoreWindowPlacement(ctx_, *this, kMain, PlacementForm{PlacementForm::States::YesNo, true});
}

void Main::savePosition()
{
    SaveWindowPlacement(ctx_, *this, kMain, PlacementForm{PlacementForm::States::YesNo, true});
}
