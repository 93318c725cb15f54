#pragma once
// The frame window: menu bar, toolbar, status bar.
//
// Wiring a command: every menu item and toolbar button exists from the
// start, with its text, key, tip and place, and stays disabled until a
// handler is set for its control number:
//
//     main.setCommandHandler(Main::FILECOPYJOB, [&] { CopyPrintJob(ctx); });
//
// Add such lines to installCommands() in app/Commands.cpp. A handler runs
// modally on the GUI thread; it may use &main as the parent of its window.
// Main sets glo.JOBMODE before the handlers of New Job (1), Open Job (2) and
// Import Mail.Dat File (3). Toolbar buttons press their menu item. A window
// that leaves a control number in glo.PENDINGCOMMAND (New Job 3, Open Job 4,
// Copy Job 5, Delete Job 6, Import 8) gets it pressed once after its
// handler has returned; glo.CMD_RUNNABLE lists those of them that have a
// handler, so that such a window offers only those. Exit, Order Tag Stock and the web site are Main's
// own; "&Update From Internet" stays disabled.
//
// The calls made while starting and ending (queue folder, services,
// counters, "/Q", "Startup") go through StartupHooks (app/StartupHooks.h).
#include "app/StartupHooks.h"

#include <QMainWindow>
#include <functional>
#include <map>

class QAction;
class QLabel;
class QMenu;
class QToolBar;
class SignalLayer;
struct AppContext;

class Main : public QMainWindow {
    Q_OBJECT
public:
    enum Control : int {
        FILE = 2,
        FILENEWJOB = 3,
        FILEOPENJOB = 4,
        FILECOPYJOB = 5,
        FILEDELETEJOB = 6,
        FILEPRINTJOB = 7,
        FILEIMPORTMAILDATFILE = 8,
        FILEJOBLISTING = 9,
        FILEACTCODESLISTING = 10,
        FILEPROGRAMSETUP = 12,
        FILEMEDIASETUP = 13,
        FILEPRINTERSETUP = 14,
        FILEEXIT = 18,
        MAINTENANCE = 19,
        MAINTENANCEREINDEXFILES = 20,
        MAINTENANCEPURGEPRINTJOBS = 21,
        MAINTENANCECONVERTCLASSCODESTO001 = 22,
        MAINTENANCEPOPULATEJOBNUMBERS = 23,
        MAINTENANCERENUMBERCONTAINERIDS = 24,
        MAINTENANCEUPDATEFROMINTERNET = 26,
        MAINTENANCEORDERTAGSTOCK = 27,
        REPORTS = 28,
        REPORTSPRINTEDTAGSREPORT = 29,
        REPORTSMARKEDTAGSREPORT = 30,
        REPORTSALLTAGSREPORT = 31,
        UTILITIES = 32,
        UTILITIESQUICKTAG = 34,
        UTILITIESQUENNELLWEBSITE = 36,
        EXITBUTTON = 47,
        NEWJOBBUTTON = 48,
        OPENJOBBUTTON = 49,
        COPYJOBBUTTON = 50,
        DELETEJOBBUTTON = 51,
        IMPORTMAILDATBUTTON = 52,
        ORDERBUTTON = 54,
        QNIWEBSITE = 55,
        QUICKTAG = 58,
        LOADQNLLTEXT = 63,
    };
    static constexpr int kSignalEvent = 1024;

    Main(AppContext &ctx, StartupHooks hooks, SignalLayer &bridge, QWidget *parent = nullptr);
    ~Main() override;

    void setCommandHandler(int control, std::function<void()> handler);
    bool hasCommandHandler(int control) const;
    // The menu item or toolbar button of a control; null for others.
    QAction *action(int control) const;
    QMenu *menu(int control) const;
    QToolBar *toolBar() const { return toolBar_; }

    // Init; false when start-up ended there (the window is never shown).
    bool Init();
    // Init, then the window until it closes.
    void run();
    // Runs a control as its menu item does; a disabled one does nothing.
    void press(int control);
    // The same, from the event loop.
    void post(int control);

    // Zone 1 of the status bar.
    void setStatusText(const QString &text);
    QString statusText() const;
    // The ordering program as it will be started.
    const QString &orderProgram() const { return orderProgram_; }
    bool firstOpenDone() const { return firstOpenDone_; }
    bool wasOpened() const { return opened_; }
    int signalsFetched() const { return signalsFetched_; }

signals:
    void closed();

protected:
    bool event(QEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    struct Command {
        QAction *action = nullptr;
        std::function<void()> handler;
        bool own = false;       // Main's own action, enabled without a handler
        bool neverEnabled = false;
    };
    void buildMenus();
    void buildToolBar();
    QAction *addItem(QMenu *menu, int control, const char *text, const QKeySequence &key);
    void addButton(int control, int target, const char *image, const char *tip, const char *theme);
    void updateEnabled(int control);
    void publishRunnableJobCommands();
    void firstOpen();
    void stopStartUp(const QString &title, const QString &text);
    void Kill();
    void restorePosition();
    void savePosition();
    void relayPending();
    void fetchSignal();
    void orderTagStock();
    bool hasArgument(const QString &flag) const;

    AppContext &ctx_;
    StartupHooks hooks_;
    SignalLayer &bridge_;
    std::map<int, Command> commands_;
    std::map<int, QMenu *> menus_;
    std::map<int, int> buttonTargets_;
    QToolBar *toolBar_ = nullptr;
    QLabel *zone1_ = nullptr;
    QLabel *loadingLists_ = nullptr;
    QString orderProgram_;
    bool initDone_ = false;
    bool opened_ = false;
    bool firstOpenDone_ = false;
    bool killed_ = false;
    bool stopping_ = false;
    int running_ = 0;
    int signalsFetched_ = 0;
};
