/*
 * Runs the window of one tag print job: a listing of tags and, for an imported job, a tree whose
 * third level holds tags too. launch has to succeed before run, because it opens the job's tables
 * and then builds the models, widgets and connections on top of them. Actions and buttons are kept
 * in maps by name, and press lets toolbar, popup and twin buttons share one command and its
 * enabled state. Editing and marking go through job_ and marks_, after which the views are brought
 * up to date and the old place is found again by record position. On the way out closingSteps
 * drops the listing model before the session closes.
 */
#include "gui/jobwindow/BrowseMcont_label.h"

#include "core/AppContext.h"
#include "core/jobs/JobFile.h"
#include "core/dictionary/GlobalFiles.h"
#include "core/support/OutputDevices.h"
#include "core/jobs/JobSession.h"
#include "core/support/Dialogs.h"
#include "core/settings/Settings.h"
#include "core/support/Messages.h"
#include "import/ImportMailDat.h"
#include "jobwindow/CommandStates.h"
#include "jobwindow/ContainerListModel.h"
#include "jobwindow/ContainerWords.h"
#include "jobwindow/DmmLookup.h"
#include "jobwindow/JobIcons.h"
#include "jobwindow/ListingFields.h"
#include "jobwindow/MailDatTree.h"
#include "jobwindow/MarkRules.h"
#include "jobwindow/TagMarks.h"
#include "jobwindow/ViewStore.h"
#include "gui/help/HelpCommands.h"
#include "gui/jobwindow/ToolIcons.h"
#include "gui/jobwindow/ViewDesigner.h"
#include "gui/settings/TagmediaWindows.h"
#include "gui/settings/crlnSetup.h"
#include "gui/support/WindowPlacement.h"
#include "gui/tagform/UpdateMcont_label.h"
#include "platform/Text.h"
#include "printing/PrintCommands.h"
#include "printing/TagLines.h"
#include "printing/reports/PrintJobReport.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString kProcedure = QStringLiteral("BrowseMcont_label");
const QString kListingCaption = QStringLiteral("Container &Listing");
const QString kTreeCaption = QStringLiteral("Ma&il.Dat Tree");
const QString kCustomCaption = QStringLiteral("<custom view...>");
// The entries are for the view list and the captions above are for the tabs; the custom text is
// the same in both.
const QString kDesignEntry = QStringLiteral("Container Listing");
const QString kCustomEntry = QStringLiteral("<custom view...>");

// These cross to the tag form as plain int, so the numbers are part of the agreement with whatever
// tagForm_ is set to.
enum Request { InsertRecord = 1, ChangeRecord = 2, DeleteRecord = 3 };

// fillTree uses UserRole and the next two roles for depth, position and icon, so the colours start
// at the third after it.
constexpr int kSelectedFgRole = Qt::UserRole + 3;
constexpr int kSelectedBgRole = Qt::UserRole + 4;

// A tree line selected shows its own selected colours where it has them.
class TreeRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // The base call fills the option first and would overwrite colours set before it. Both colour
    // groups are changed so that the line keeps its colours when the window loses the focus. An
    // invalid colour leaves the normal highlight in place.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const QColor fg = index.data(kSelectedFgRole).value<QColor>();
        const QColor bg = index.data(kSelectedBgRole).value<QColor>();
        for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
            if (fg.isValid())
                option->palette.setColor(g, QPalette::HighlightedText, fg);
            if (bg.isValid())
                option->palette.setColor(g, QPalette::Highlight, bg);
        }
    }
};
// runUpdate turns any answer other than Completed into Cancelled, so callers have only these two
// to deal with.
enum Response { Completed = 1, Cancelled = 2 };

} // namespace

BrowseMcont_label::BrowseMcont_label(AppContext &ctx, QWidget *parent)
    : QDialog(parent), ctx_(ctx), session_(ctx), tlg_(session_.record())
{
    setObjectName(kProcedure);
    setWindowTitle(QStringLiteral("Tag Print Job"));
    setModal(true);
    setSizeGripEnabled(true);
    // the program's tag form (a test may set its own)
    tagForm_ = [this, history = std::make_shared<TagHistory>()](int request, mcont_label &mcl) {
        return job_ ? RunUpdateMcont_label(ctx_, *job_, tlg_, request, mcl, this, history.get()) : int(Cancelled);
    };
}

// Covers a window destroyed without passing through done, for example when launch gave up with the
// session open. closing_ keeps the steps from running a second time.
BrowseMcont_label::~BrowseMcont_label()
{
    if (session_.isOpen() && !closing_)
        closingSteps();
}

// ---------------------------------------------------------------- launch

bool BrowseMcont_label::launch(const taglog *current)
{
    const auto importJob = [this](taglog &tlg) { return ImportMailDat(ctx_, &tlg) != 0; };
    // When no job is chosen, nothing has been built yet and the launch simply ends. The import
    // function is handed in so that the session can start an import without knowing ImportMailDat;
    // a result of 0 counts as not imported.
    if (!session_.choose(current, importJob))
        return false;
    job_ = session_.job();
    // Cleared so that a command found here after the window closes was left by this window and not
    // by an earlier one.
    ctx_.glo.PENDINGCOMMAND = 0;
    LoadSettings(ctx_);
    // The copy count is held in one byte; values up to 255 pass through unchanged.
    ctx_.glo.COPIES = uint8_t(ctx_.tco.COPIES & 0xFF);
    // The file lies in the data path and is not tied to a job, so a saved view can be used in
    // other jobs as well.
    viewStore_ = std::make_unique<ViewStore>(ctx_.glo.DATAPATH + QStringLiteral("jobviews.json"));

    // A job whose tables cannot be opened or read (a locked or damaged file)
    // is left as it is on file: the window does not open and removes nothing.
    if (!session_.openTables())
        return false;
    treeData_ = std::make_unique<MailDatTree>(*job_);
    // Only an imported job has a tree to load. The error is shown before abandon, while the job
    // can still be asked for it.
    if (tlg_.IMPORTED && !treeData_->load()) {
        failed(job_->lastError().summary());
        session_.abandon();
        return false;
    }
    marks_ = std::make_unique<TagMarks>(*job_, tlg_.IMPORTED == 1);
    model_ = std::make_unique<ContainerListModel>(*job_, tlg_.IMPORTED == 1);

    // The order matters: buildWindow needs model_, connectCommands needs the actions, the buttons
    // and the selection model that buildWindow makes, and applyJobLook changes widgets that have
    // to exist. restorePosition comes after the default size has been set.
    buildWindow();
    connectCommands();
    applyJobLook();
    restorePosition();
    // Brings in the first rows, so that the row count below tells whether the job has tags at all.
    model_->fetchMore(QModelIndex());
    queueReset();
    // With no row to select, the handler is called directly; it clears the segment and switches
    // printing and DMM off.
    if (model_->rowCount() > 0)
        selectListingRow(0);
    else
        listingSelectionChanged();
    // From here on column changes count as the user's own, and closingSteps will save the window
    // position.
    opened_ = true;
    return true;
}

int BrowseMcont_label::run()
{
    return exec();
}

void RunBrowseMcont_label(AppContext &ctx, QWidget *parent, const taglog *current)
{
    // The window lives on the stack; when launch fails it is destroyed without ever being shown.
    BrowseMcont_label w(ctx, parent);
    if (w.launch(current))
        w.run();
}

// ---------------------------------------------------------------- building

QAction *BrowseMcont_label::makeAction(const QString &name, const QString &text, const QKeySequence &key)
{
    // The name is the key that connectCommands and press look the action up by. It has to be
    // unique in actions_, since inserting the same key again replaces the earlier action.
    auto *a = new QAction(text, this);
    a->setObjectName(name);
    if (!key.isEmpty()) {
        a->setShortcut(key);
        a->setShortcutContext(Qt::WindowShortcut);
    }
    addAction(a); // keys work wherever the focus is in the window
    actions_.insert(name, a);
    return a;
}

QPushButton *BrowseMcont_label::makeButton(const QString &name, const QString &text)
{
    auto *b = new QPushButton(text, this);
    b->setObjectName(name);
    // The default button is set by hand for each tab; autoDefault would let whichever button has
    // the focus take Enter instead.
    b->setAutoDefault(false);
    buttons_.insert(name, b);
    return b;
}

void BrowseMcont_label::buildWindow()
{
    auto *top = new QVBoxLayout(this);
    auto *bar = new QMenuBar(this);
    top->setMenuBar(bar);

    // The keys: one each. Copy Job, Print Job and Mark All move off Ctrl-C,
    // Ctrl-P and Ctrl-A, which the edit fields and Print Tag use.
    QMenu *file = bar->addMenu(QStringLiteral("&File"));
    file->addAction(makeAction(QStringLiteral("FILENEWJOB"), QStringLiteral("&New Job"), QKeySequence(Qt::CTRL | Qt::Key_Insert)));
    file->addAction(makeAction(QStringLiteral("FILEOPENJOB"), QStringLiteral("&Open Job"), QKeySequence(Qt::CTRL | Qt::Key_Return)));
    file->addAction(makeAction(QStringLiteral("FILECOPYJOB"), QStringLiteral("&Copy Job"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C)));
    file->addAction(makeAction(QStringLiteral("FILEDELETEJOB"), QStringLiteral("&Delete Job"), QKeySequence(Qt::CTRL | Qt::Key_Delete)));
    file->addAction(makeAction(QStringLiteral("FILEPRINTJOB"), QStringLiteral("&Print Job"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P)));
    file->addAction(makeAction(QStringLiteral("FILEIMPORTMAILDATFILE"), QStringLiteral("&Import Mail.Dat File"), QKeySequence(Qt::CTRL | Qt::Key_I)));
    file->addSeparator();
    file->addAction(makeAction(QStringLiteral("FILEPROGRAMSETUP"), QStringLiteral("Program &Setup")));
    file->addAction(makeAction(QStringLiteral("FILEMEDIASETUP"), QStringLiteral("&Media Setup")));
    file->addAction(makeAction(QStringLiteral("FILEPRINTERSETUP"), QStringLiteral("Pri&nter Setup")));
    file->addSeparator();
    file->addAction(makeAction(QStringLiteral("FILESAVEANDCLOSE"), QStringLiteral("&Save and Close")));
    file->addAction(makeAction(QStringLiteral("FILECLOSE"), QStringLiteral("Cl&ose")));

    QMenu *jobMenu = bar->addMenu(QStringLiteral("&Job"));
    for (auto [name, text, flag] : {std::tuple{"GLO:CONTINUOUS_INSERT", "&Continuous Tag Insert", &ctx_.glo.CONTINUOUS_INSERT},
                                   std::tuple{"GLO:PRINT_ON_ENTER", "&Print on Demand", &ctx_.glo.PRINT_ON_ENTER},
                                   std::tuple{"GLO:ACT_ON_LABEL", "Print AC&T on Tray Tags", &ctx_.glo.ACT_ON_LABEL}}) {
        QAction *a = makeAction(QString::fromLatin1(name), QString::fromLatin1(text));
        a->setCheckable(true);
        // Checked before the connection is made, so showing the present state does not write to
        // the flag. Afterwards each toggle stores 1 or 0 straight into ctx_.glo and takes effect
        // without a save step.
        a->setChecked(*flag != 0);
        // A plain copy of the pointer, because a lambda cannot capture a structured binding in
        // C++17.
        uint8_t *target = flag;
        connect(a, &QAction::toggled, this, [target](bool on) { *target = on ? 1 : 0; });
        jobMenu->addAction(a);
    }
    jobMenu->addSeparator();
    jobMenu->addAction(makeAction(QStringLiteral("JOBPRINTLABEL"), QStringLiteral("Pr&int Tag"), QKeySequence(Qt::CTRL | Qt::Key_P)));
    jobMenu->addAction(makeAction(QStringLiteral("JOBPRINTMARKEDLABELS"), QStringLiteral("Print &Marked Tags")));
    jobMenu->addAction(makeAction(QStringLiteral("JOBSEARCH"), QStringLiteral("&Search")));
    jobMenu->addAction(makeAction(QStringLiteral("JOBRESETPRINTEDLABELS"), QStringLiteral("&Reset Printed Tags")));
    jobMenu->addSeparator();
    jobMenu->addAction(makeAction(QStringLiteral("JOBEXPANDALL"), QStringLiteral("E&xpand All")));
    jobMenu->addAction(makeAction(QStringLiteral("JOBCONTRACTALL"), QStringLiteral("Co&ntract All")));

    markMenu_ = bar->addMenu(QStringLiteral("&Mark"));
    markMenu_->setObjectName(QStringLiteral("MARK"));
    markMenu_->addAction(makeAction(QStringLiteral("MARKMARKLABEL"), QStringLiteral("&Mark Tags"), QKeySequence(Qt::CTRL | Qt::Key_M)));
    markMenu_->addAction(makeAction(QStringLiteral("MARKMARKCONTAINER"), QStringLiteral("Mark &Container"), QKeySequence(Qt::CTRL | Qt::Key_K)));
    markMenu_->addAction(makeAction(QStringLiteral("MARKUNMARKCONTAINER"), QStringLiteral("Unmark C&ontainer"), QKeySequence(Qt::CTRL | Qt::Key_R)));
    markMenu_->addAction(makeAction(QStringLiteral("MARKMARKALL"), QStringLiteral("Mark &All"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A)));
    markMenu_->addAction(makeAction(QStringLiteral("MARKUNMARKALL"), QStringLiteral("&Unmark All"), QKeySequence(Qt::CTRL | Qt::Key_U)));

    QMenu *assist = bar->addMenu(QStringLiteral("&Assistance"));
    assist->addAction(makeAction(QStringLiteral("ASSISTANCEDMM"), QStringLiteral("&DMM")));
    assist->addAction(makeAction(QStringLiteral("ASSISTANCERUNVANDREL"), QStringLiteral("&Run Vandrel")));

    // Toolbar
    toolBar_ = new QToolBar(this);
    toolBar_->setIconSize(QSize(20, 20));
    toolBar_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The tool actions start without text and show their icon alone; dmmLookup later gives
    // DMMBUTTON a text, which then stands beside its icon. The names differ from those of the menu
    // items because both kinds share actions_.
    auto tool = [&](const char *name, const char *icon, const char *tip) {
        QAction *a = makeAction(QString::fromLatin1(name), QString());
        a->setIcon(toolIcon(QString::fromLatin1(icon)));
        a->setToolTip(QString::fromLatin1(tip));
        toolBar_->addAction(a);
        return a;
    };
    tool("EXITBUTTON", "exit", "Close this window");
    toolBar_->addSeparator();
    tool("NEWJOBBUTTON", "new", "Create a new tag print job (Ctrl-Insert)");
    tool("OPENJOBBUTTON", "open", "Open an existing tag print job (Ctrl-Enter)");
    tool("COPYJOBBUTTON", "copy", "Copy an existing tag print job (Ctrl-Shift-C)");
    tool("DELETEJOBBUTTON", "delete", "Delete an existing tag print job (Ctrl-Delete)");
    tool("IMPORTMAILDATBUTTON", "import", "Import a Mail.Dat file (Ctrl-I)");
    toolBar_->addSeparator();
    tool("DMMBUTTON", "dmm", "Lookup DMM information");
    tool("BUTTON28", "views", "Design Views");
    tool("PRINTLABELBUTTON", "print", "Print tag");
    tool("SAVEANDCLOSEBUTTON", "save", "Save tag print job");
    toolBar_->addSeparator();
    tool("MARKLABELBUTTON", "tagone", "Mark tag");
    tool("TAGCONTAINERBUTTON", "tagall", "Mark container");
    tool("UNTAGCONTAINERBUTTON", "untagall", "Unmark container");
    top->addWidget(toolBar_);

    // Job header
    auto *head = new QHBoxLayout;
    auto *jobPrompt = new QLabel(QStringLiteral("Job:"), this);
    jobPrompt->setObjectName(QStringLiteral("TLG:JOB_ID:PROMPT"));
    jobId_ = new QLabel(this);
    jobId_->setObjectName(QStringLiteral("TLG:JOB_ID"));
    description_ = new QLabel(this);
    description_->setObjectName(QStringLiteral("TLG:DESCRIPTION"));
    head->addWidget(jobPrompt);
    head->addWidget(jobId_);
    head->addSpacing(16);
    head->addWidget(description_, 1);
    top->addLayout(head);

    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("CURRENTTAB"));
    // The current tab reads blue and bold.
    tabs_->tabBar()->setStyleSheet(QStringLiteral("QTabBar::tab:selected { color: #0000ff; font-weight: 700; }"));

    // Listing tab
    auto *listPage = new QWidget(tabs_);
    listPage->setObjectName(QStringLiteral("CONTAINERLISTINGTAB"));
    auto *lv = new QVBoxLayout(listPage);
    auto *line = new QHBoxLayout;
    segmentPrompt_ = new QLabel(QStringLiteral("Segment:"), listPage);
    segmentPrompt_->setObjectName(QStringLiteral("MCL:SEGMENTID:PROMPT"));
    segmentId_ = new QLabel(listPage);
    segmentId_->setObjectName(QStringLiteral("MCL:SEGMENTID"));
    segmentId_->setMinimumWidth(40);
    line->addWidget(segmentPrompt_);
    line->addWidget(segmentId_);
    line->addSpacing(16);
    auto *viewPrompt = new QLabel(QStringLiteral("Views:"), listPage);
    viewPrompt->setObjectName(QStringLiteral("VW:PROMPT"));
    views_ = new QComboBox(listPage);
    views_->setObjectName(QStringLiteral("VWDROPLIST"));
    views_->setMinimumContentsLength(24);
    line->addWidget(viewPrompt);
    line->addWidget(views_);
    line->addSpacing(16);
    locatePrompt_ = new QLabel(QStringLiteral("Locate:"), listPage);
    locatePrompt_->setObjectName(QStringLiteral("VW:LOCATE:PROMPT"));
    locator_ = new QLineEdit(listPage);
    locator_->setObjectName(QStringLiteral("VW:LOCATE"));
    locator_->setMaxLength(40);
    locator_->installEventFilter(this);
    line->addWidget(locatePrompt_);
    line->addWidget(locator_);
    line->addStretch(1);
    lv->addLayout(line);

    listing_ = new QTableView(listPage);
    listing_->setObjectName(QStringLiteral("BROWSE:1"));
    listing_->setModel(model_.get());
    listing_->setSelectionMode(QAbstractItemView::SingleSelection);
    listing_->setSelectionBehavior(QAbstractItemView::SelectRows);
    listing_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    listing_->setContextMenuPolicy(Qt::CustomContextMenu);
    listing_->verticalHeader()->hide();
    // The row height follows the font: a font 16 pixels high gives rows of 22.
    listing_->verticalHeader()->setDefaultSectionSize(listing_->fontMetrics().height() + 6);
    listing_->horizontalHeader()->setSectionsMovable(true);
    listing_->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    listing_->horizontalHeader()->setHighlightSections(false);
    listing_->installEventFilter(this);
    // The loop below reads this by column number, so it needs an entry for each of the ColumnCount
    // base columns. A new base column needs a width here and in designArrangement.
    const int widths[] = {96, 100, 60, 50, 200, 160, 220};
    for (int c = 0; c < ContainerListModel::ColumnCount; ++c)
        listing_->setColumnWidth(c, widths[c]);
    // the other fields show only in views that ask for them
    for (int c = ContainerListModel::ColumnCount; c < model_->columnCount(); ++c)
        listing_->setColumnHidden(c, true);
    lv->addWidget(listing_, 1);
    auto *lb = new QHBoxLayout;
    lb->addStretch(1);
    lb->addWidget(makeButton(QStringLiteral("DEFINEVIEW"), QStringLiteral("Design View")));
    lb->addWidget(makeButton(QStringLiteral("INSERT:3"), QStringLiteral("&Insert")));
    lb->addWidget(makeButton(QStringLiteral("CHANGE:3"), QStringLiteral("&Change")));
    lb->addWidget(makeButton(QStringLiteral("DELETE:3"), QStringLiteral("&Delete")));
    lv->addLayout(lb);
    tabs_->addTab(listPage, kListingCaption);

    // Tree tab
    auto *treePage = new QWidget(tabs_);
    treePage->setObjectName(QStringLiteral("CONTAINERTREETAB"));
    auto *tv = new QVBoxLayout(treePage);
    tree_ = new QTreeWidget(treePage);
    tree_->setObjectName(QStringLiteral("RELTREE"));
    tree_->setHeaderHidden(true);
    tree_->setColumnCount(1);
    tree_->setContextMenuPolicy(Qt::CustomContextMenu);
    tree_->setSelectionMode(QAbstractItemView::SingleSelection);
    tree_->setExpandsOnDoubleClick(false); // double click is Change, on tags only
    // setItemDelegate does not take ownership; the tree is given as parent so that the delegate is
    // deleted with it.
    tree_->setItemDelegate(new TreeRowDelegate(tree_));
    tree_->installEventFilter(this);
    tv->addWidget(tree_, 1);
    auto *tb = new QHBoxLayout;
    tb->addWidget(makeButton(QStringLiteral("EXPAND"), QStringLiteral("&Expand All")));
    tb->addWidget(makeButton(QStringLiteral("CONTRACT"), QStringLiteral("Co&ntract All")));
    tb->addStretch(1);
    tb->addWidget(makeButton(QStringLiteral("INSERT"), QStringLiteral("&Insert")));
    tb->addWidget(makeButton(QStringLiteral("CHANGE"), QStringLiteral("&Change")));
    tb->addWidget(makeButton(QStringLiteral("DELETE"), QStringLiteral("&Delete")));
    tv->addLayout(tb);
    tabs_->addTab(treePage, kTreeCaption);
    top->addWidget(tabs_, 1);

    auto *bottom = new QHBoxLayout;
    QPushButton *qbe = makeButton(QStringLiteral("QBE"), QStringLiteral("&Search"));
    qbe->setIcon(toolIcon(QStringLiteral("search")));
    qbe->setToolTip(QStringLiteral("Ad Hoc Search"));
    bottom->addWidget(qbe);
    bottom->addStretch(1);
    QPushButton *save = makeButton(QStringLiteral("SAVE"), QStringLiteral("&Save"));
    save->setToolTip(QStringLiteral("Save tag print job"));
    bottom->addWidget(save);
    bottom->addWidget(makeButton(QStringLiteral("CLOSE"), QStringLiteral("Cl&ose")));
    bottom->addWidget(makeButton(QStringLiteral("HELP"), QStringLiteral("&Help")));
    top->addLayout(bottom);
    resize(900, 600);
}

// Ties names to their work. A command is written out once, under its menu item or main button, and
// its twins on the toolbar go through press. Disabling the one place therefore stops the twins
// too, even where they still look enabled.
void BrowseMcont_label::connectCommands()
{
    // An unknown name gives a null sender, and connect then only prints a warning. A mistyped name
    // therefore compiles and leaves a command that does nothing.
    auto on = [this](const char *name, auto fn) {
        connect(actions_.value(QString::fromLatin1(name)), &QAction::triggered, this, fn);
    };
    auto click = [this](const char *name, auto fn) {
        connect(buttons_.value(QString::fromLatin1(name)), &QPushButton::clicked, this, fn);
    };

    on("FILENEWJOB", [this] { jobCommand(ctx_.glo.CMD_NEWJOB); });
    on("FILEOPENJOB", [this] { jobCommand(ctx_.glo.CMD_OPENJOB); });
    on("FILECOPYJOB", [this] { jobCommand(ctx_.glo.CMD_COPYJOB); });
    on("FILEDELETEJOB", [this] { jobCommand(ctx_.glo.CMD_DELETEJOB); });
    on("FILEIMPORTMAILDATFILE", [this] { jobCommand(ctx_.glo.CMD_IMPORT); });
    on("FILEMEDIASETUP", [this] {
        RunBrowseTagmedia(ctx_, ctx_.files->TME(), 0, 0, nullptr, this);
        refresh();
    });
    on("FILEPROGRAMSETUP", [this] {
        RunCrlnSetup(ctx_, this);
        // The setup can change the stored copy count, so the working value is taken over again as
        // in launch.
        ctx_.glo.COPIES = uint8_t(ctx_.tco.COPIES & 0xFF);
        refresh();
    });
    on("FILESAVEANDCLOSE", [this] {
        // Set before closing, so that done finds the job saved and does not ask about it.
        tlg_.SAVED = 1;
        press(QStringLiteral("CLOSE"));
    });
    on("FILEPRINTERSETUP", [this] {
        if (ctx_.devices)
            ctx_.devices->choosePrinter();
    });
    on("FILEPRINTJOB", [this] {
        rptPrintJob(ctx_, *job_, tlg_);
        refresh();
    });
    // Queued, so the close begins only after the action that asked for it has returned; closing
    // takes the listing model away and changes the widgets.
    on("FILECLOSE", [this] { QMetaObject::invokeMethod(this, &QDialog::close, Qt::QueuedConnection); });
    on("JOBEXPANDALL", [this] { press(QStringLiteral("EXPAND")); });
    on("JOBCONTRACTALL", [this] { press(QStringLiteral("CONTRACT")); });
    on("JOBPRINTLABEL", [this] { printTag(); });
    on("ASSISTANCEDMM", [this] {
        // The topic is passed as exactly eight characters: ABC gets five spaces added, and a
        // longer reference is cut.
        ShowVandrelTopic(ctx_, dmm_.leftJustified(8, QLatin1Char(' '), true), this);
        refresh();
    });
    on("DMMBUTTON", [this] { press(QStringLiteral("ASSISTANCEDMM")); });
    on("ASSISTANCERUNVANDREL", [this] {
        RunVandrel(ctx_);
        refresh();
    });
    click("HELP", [this] { OpenUserGuide(ctx_, QLatin1String(GuidePage::JobWindow), this); });
    on("JOBPRINTMARKEDLABELS", [this] { printMarked(); });
    on("JOBRESETPRINTEDLABELS", [this] { resetPrinted(); });
    on("MARKMARKLABEL", [this] { markCurrent(); });
    on("MARKMARKCONTAINER", [this] { markKind(true); });
    on("MARKUNMARKCONTAINER", [this] { markKind(false); });
    on("MARKMARKALL", [this] { markAll(true); });
    on("MARKUNMARKALL", [this] { markAll(false); });
    on("EXITBUTTON", [this] { press(QStringLiteral("FILECLOSE")); });
    on("NEWJOBBUTTON", [this] { press(QStringLiteral("FILENEWJOB")); });
    on("OPENJOBBUTTON", [this] { press(QStringLiteral("FILEOPENJOB")); });
    on("COPYJOBBUTTON", [this] { press(QStringLiteral("FILECOPYJOB")); });
    on("DELETEJOBBUTTON", [this] { press(QStringLiteral("FILEDELETEJOB")); });
    on("IMPORTMAILDATBUTTON", [this] { press(QStringLiteral("FILEIMPORTMAILDATFILE")); });
    on("BUTTON28", [this] { press(QStringLiteral("DEFINEVIEW")); });
    on("PRINTLABELBUTTON", [this] { printButton(); });
    on("SAVEANDCLOSEBUTTON", [this] { press(QStringLiteral("FILESAVEANDCLOSE")); });
    on("MARKLABELBUTTON", [this] { press(QStringLiteral("MARKMARKLABEL")); });
    on("TAGCONTAINERBUTTON", [this] { press(QStringLiteral("MARKMARKCONTAINER")); });
    on("UNTAGCONTAINERBUTTON", [this] { press(QStringLiteral("MARKUNMARKCONTAINER")); });

    click("SAVE", [this] { press(QStringLiteral("FILESAVEANDCLOSE")); });
    click("CLOSE", [this] { QMetaObject::invokeMethod(this, &QDialog::close, Qt::QueuedConnection); });
    click("DEFINEVIEW", [this] { designView(); });
    click("INSERT:3", [this] { listingInsert(); });
    click("CHANGE:3", [this] { listingChange(); });
    click("DELETE:3", [this] { listingDelete(); });
    click("EXPAND", [this] {
        // The selected node is remembered by depth and position, as its row number changes when
        // nodes above it open. It is copied because it would otherwise refer into rows that
        // expandAll changes.
        const int r = currentTreeRow();
        const TreeRow keep = r >= 0 ? treeData_->rows()[size_t(r)] : TreeRow();
        if (!treeData_->expandAll())
            treeReadFailed();
        fillTree();
        selectTreeRow(r >= 0 ? treeData_->find(keep.depth(), keep.position) : 0);
    });
    click("CONTRACT", [this] {
        if (!treeData_->contractAll())
            treeReadFailed();
        fillTree();
        // The node selected before may no longer be among the rows, so the highlight goes to the
        // first one.
        selectTreeRow(0);
    });
    click("INSERT", [this] { treeInsert(); });
    click("CHANGE", [this] { treeChange(); });
    click("DELETE", [this] { treeDelete(); });

    // Commands whose procedures are not built stay disabled: the search.
    // DMM waits for a reference.
    for (const char *name : {"ASSISTANCEDMM", "DMMBUTTON", "JOBSEARCH"})
        actions_.value(QString::fromLatin1(name))->setEnabled(false);
    buttons_.value(QStringLiteral("QBE"))->setEnabled(false);
    // A job command is left for the main window: it is offered only when the
    // main window can run it.
    for (auto [item, tool, command] : {std::tuple{"FILENEWJOB", "NEWJOBBUTTON", ctx_.glo.CMD_NEWJOB},
                                       std::tuple{"FILEOPENJOB", "OPENJOBBUTTON", ctx_.glo.CMD_OPENJOB},
                                       std::tuple{"FILECOPYJOB", "COPYJOBBUTTON", ctx_.glo.CMD_COPYJOB},
                                       std::tuple{"FILEDELETEJOB", "DELETEJOBBUTTON", ctx_.glo.CMD_DELETEJOB},
                                       std::tuple{"FILEIMPORTMAILDATFILE", "IMPORTMAILDATBUTTON", ctx_.glo.CMD_IMPORT}}) {
        const bool runnable = ctx_.glo.CMD_RUNNABLE.contains(command);
        actions_.value(QString::fromLatin1(item))->setEnabled(runnable);
        actions_.value(QString::fromLatin1(tool))->setEnabled(runnable);
    }

    // The selection model exists because buildWindow has already set the model. Setting another
    // model later would replace it, and this connection would be lost.
    connect(listing_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { listingSelectionChanged(); });
    // A reset or newly fetched rows can turn an empty list into a filled one or the reverse, and
    // the mark commands depend on that.
    connect(model_.get(), &QAbstractItemModel::modelReset, this, [this] { queueReset(); });
    connect(model_.get(), &QAbstractItemModel::rowsInserted, this, [this] { queueReset(); });
    connect(listing_, &QTableView::doubleClicked, this, [this] { listingChange(); });
    connect(listing_, &QWidget::customContextMenuRequested, this, &BrowseMcont_label::listingPopup);
    connect(listing_->horizontalHeader(), &QHeaderView::customContextMenuRequested, this,
            &BrowseMcont_label::headerPopup);
    connect(listing_->horizontalHeader(), &QHeaderView::sectionClicked, this, &BrowseMcont_label::headerClicked);
    connect(listing_->horizontalHeader(), &QHeaderView::sectionMoved, this, [this] { arrangementBecameCustom(); });
    // Sections are also resized while the window is built, while a view is applied and while it
    // closes; the flags keep those from counting as a change by the user.
    connect(listing_->horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
        if (opened_ && !closing_ && listing_->horizontalHeader()->isVisible())
            arrangementBecameCustom();
    });
    connect(locator_, &QLineEdit::returnPressed, this, &BrowseMcont_label::locate);
    connect(views_, &QComboBox::activated, this, &BrowseMcont_label::viewChosen);
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int i) {
        highlightTab(i);
        tabChanged(i);
    });
    // fillTree clears and rebuilds the items, which changes the current item several times; the
    // flag keeps the handler quiet until the tree is complete.
    connect(tree_, &QTreeWidget::currentItemChanged, this, [this] {
        if (!treeFilling_)
            treeSelectionChanged();
    });
    connect(tree_, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *i) { treeItemOpened(i, true); });
    connect(tree_, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem *i) { treeItemOpened(i, false); });
    connect(tree_, &QTreeWidget::itemDoubleClicked, this, [this] { treeChange(); });
    connect(tree_, &QWidget::customContextMenuRequested, this, &BrowseMcont_label::treePopup);
}

// Sets what depends on the kind of job once, before the window is shown. A job that was not
// imported has no tree, so its tab and the segment line are hidden. For an imported job the tree's
// edit buttons start hidden, and treeSelectionChanged shows those that suit the selected node.
void BrowseMcont_label::applyJobLook()
{
    jobId_->setText(tlg_.JOB_ID);
    description_->setText(tlg_.DESCRIPTION);
    const bool imported = tlg_.IMPORTED == 1;
    if (imported) {
        buttons_.value(QStringLiteral("INSERT"))->hide();
        buttons_.value(QStringLiteral("CHANGE"))->hide();
        buttons_.value(QStringLiteral("DELETE"))->hide();
    } else {
        segmentPrompt_->hide();
        segmentId_->hide();
        tabs_->setTabVisible(1, false);
    }
    // A job already saved has no use for the save commands. For one not yet saved, closing can
    // mean giving it up, so the same controls read Cancel.
    if (tlg_.SAVED == 1) {
        buttons_.value(QStringLiteral("SAVE"))->hide();
        actions_.value(QStringLiteral("FILESAVEANDCLOSE"))->setEnabled(false);
        actions_.value(QStringLiteral("SAVEANDCLOSEBUTTON"))->setEnabled(false);
    } else {
        buttons_.value(QStringLiteral("CLOSE"))->setText(QStringLiteral("&Cancel"));
        actions_.value(QStringLiteral("FILECLOSE"))->setText(QStringLiteral("C&ancel"));
        actions_.value(QStringLiteral("EXITBUTTON"))->setToolTip(QStringLiteral("Cancel"));
    }
    // Both work on the tree and the window opens on the listing; tabChanged switches them on with
    // the tree tab.
    actions_.value(QStringLiteral("JOBEXPANDALL"))->setEnabled(false);
    actions_.value(QStringLiteral("JOBCONTRACTALL"))->setEnabled(false);
    highlightTab(0);
    locatePrompt_->hide();
    locator_->hide();
    // Enter in the listing presses this button and so opens the highlighted tag.
    buttons_.value(QStringLiteral("CHANGE:3"))->setDefault(true);
    const bool form = bool(tagForm_);
    for (const char *b : {"INSERT:3", "CHANGE:3", "DELETE:3", "INSERT", "CHANGE", "DELETE"})
        buttons_.value(QString::fromLatin1(b))->setEnabled(form);
    buildViewList();
    if (imported)
        fillTree();
}

void BrowseMcont_label::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // A dialog can be shown more than once; the tree is opened on its first node only the first
    // time, so later shows keep what the user has opened.
    if (firstShow_) {
        firstShow_ = false;
        // The tree opens on its header, expanded.
        if (tlg_.IMPORTED == 1 && !treeData_->rows().empty()) {
            if (!treeData_->expand(0))
                return treeReadFailed();
            fillTree();
            selectTreeRow(0);
        }
        listing_->setFocus();
    }
}

// ---------------------------------------------------------------- tabs

void BrowseMcont_label::highlightTab(int index)
{
    QTabBar *bar = tabs_->tabBar();
    for (int i = 0; i < bar->count(); ++i) {
        // The caption is clipped before the three spaces are added, so they do not pile up as the
        // user goes back and forth between the tabs.
        QString t = text::clip(bar->tabText(i));
        if (i == index)
            t += QStringLiteral("   ");
        bar->setTabText(i, t);
    }
}

// currentTab_ is 1 for the listing and 2 for the tree, one more than the tab index, and the other
// methods test this number. The default button moves with the tab so that Enter changes the tag in
// the view on screen. reselect comes last, since the new view's selection decides about marking,
// printing and DMM.
void BrowseMcont_label::tabChanged(int index)
{
    currentTab_ = index == 1 ? 2 : 1;
    if (currentTab_ == 1) {
        buttons_.value(QStringLiteral("CHANGE"))->setDefault(false);
        buttons_.value(QStringLiteral("CHANGE:3"))->setDefault(true);
        enablePrint(true);
        actions_.value(QStringLiteral("JOBEXPANDALL"))->setEnabled(false);
        actions_.value(QStringLiteral("JOBCONTRACTALL"))->setEnabled(false);
        locatePrompt_->show();
        locator_->show();
    } else {
        buttons_.value(QStringLiteral("CHANGE:3"))->setDefault(false);
        buttons_.value(QStringLiteral("CHANGE"))->setDefault(true);
        actions_.value(QStringLiteral("JOBEXPANDALL"))->setEnabled(true);
        actions_.value(QStringLiteral("JOBCONTRACTALL"))->setEnabled(true);
    }
    reselect();
}

// Print Tag and the print button, when there is a print procedure.
void BrowseMcont_label::enablePrint(bool on)
{
    const bool have = on;
    actions_.value(QStringLiteral("JOBPRINTLABEL"))->setEnabled(have);
    actions_.value(QStringLiteral("PRINTLABELBUTTON"))->setEnabled(have);
}

// Runs the handler of the visible view by hand, because changing tabs or reloading need not change
// the current row and then no signal arrives.
void BrowseMcont_label::reselect()
{
    if (currentTab_ == 1) {
        listing_->setFocus();
        listingSelectionChanged();
    } else {
        tree_->setFocus();
        treeSelectionChanged();
    }
}

// Reads both views again after something outside them may have changed the data, and returns to
// the same tag and tree node where they still exist. Otherwise the first row is taken.
void BrowseMcont_label::refresh()
{
    jobId_->setText(tlg_.JOB_ID);
    description_->setText(tlg_.DESCRIPTION);
    const ListingRow *r = model_->rowAt(currentListingRow());
    // The record position survives a reload and the row number does not: record 57 at row 4 may
    // come back at row 6. It is copied now because r points into the model that is about to
    // reload. 0 stands for no row.
    const int64_t keep = r ? r->row : 0;
    model_->reload();
    if (model_->failed())
        failed(model_->lastErrorText());
    const int at = keep ? model_->findRow(keep) : -1;
    selectListingRow(at >= 0 ? at : 0);
    if (tlg_.IMPORTED == 1) {
        const int t = currentTreeRow();
        if (t >= 0) {
            // A copy, since reloadTree replaces the rows it was taken from.
            const TreeRow keepNode = treeData_->rows()[size_t(t)];
            reloadTree(keepNode.depth(), keepNode.position);
        } else {
            reloadTree(1, 0);
        }
    }
    reselect();
}

// ---------------------------------------------------------------- listing

void BrowseMcont_label::queueReset()
{
    // Nothing can be switched before buildWindow has made the menu.
    if (!markMenu_)
        return;
    // The bulk commands need at least one tag in the list. The menu's own action is switched too,
    // so the title in the menu bar follows.
    const bool any = model_->rowCount() > 0;
    for (const char *a : {"TAGCONTAINERBUTTON", "UNTAGCONTAINERBUTTON", "MARKMARKCONTAINER", "MARKUNMARKCONTAINER",
                          "MARKMARKALL", "MARKUNMARKALL"})
        actions_.value(QString::fromLatin1(a))->setEnabled(any);
    markMenu_->setEnabled(any);
    markMenu_->menuAction()->setEnabled(any);
    // The single mark follows the row (or the tree node) under the cursor.
    QAction *item = actions_.value(QStringLiteral("MARKMARKLABEL"));
    QAction *button = actions_.value(QStringLiteral("MARKLABELBUTTON"));
    if (!any) {
        item->setEnabled(false);
        button->setEnabled(false);
    } else if (currentTab_ == 1) {
        const ListingRow *r = model_->rowAt(currentListingRow());
        const bool on = !r || listingMarkLook(r->icon).enabled;
        item->setEnabled(on);
        button->setEnabled(on);
    }
}

// Returns -1 when there is no view, no selection model or no current row. Callers pass the number
// to rowAt and test the pointer they get back.
int BrowseMcont_label::currentListingRow() const
{
    if (!listing_ || !listing_->selectionModel())
        return -1;
    const QModelIndex i = listing_->selectionModel()->currentIndex();
    return i.isValid() ? i.row() : -1;
}

// A row outside the list is ignored, so callers may pass the -1 that comes from an empty list or a
// failed search.
void BrowseMcont_label::selectListingRow(int r)
{
    if (r < 0 || r >= model_->rowCount())
        return;
    const QModelIndex i = model_->index(r, 0);
    listing_->selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    listing_->scrollTo(i);
    // Called directly because currentRowChanged stays silent when the row was already current,
    // although its data may be new after a reload.
    listingSelectionChanged();
}

// Both views use this for the single mark command. An empty text or tip keeps the present one, and
// without changeLook the text, icon and tip all stay; the enabled state is applied in either case.
void BrowseMcont_label::showMarkLook(const MarkCommandLook &look, const QString &)
{
    QAction *item = actions_.value(QStringLiteral("MARKMARKLABEL"));
    QAction *button = actions_.value(QStringLiteral("MARKLABELBUTTON"));
    if (look.changeLook) {
        if (!look.itemText.isEmpty())
            item->setText(look.itemText);
        button->setIcon(toolIcon(look.buttonIcon));
        if (!look.tip.isEmpty())
            button->setToolTip(look.tip);
    }
    item->setEnabled(look.enabled);
    button->setEnabled(look.enabled);
}

// Brings the segment, the mark command, printing and DMM in line with the highlighted tag. It
// returns at once on the tree tab, because those commands then belong to the tree node, and while
// closing, when the model may already be gone.
void BrowseMcont_label::listingSelectionChanged()
{
    if (currentTab_ != 1 || closing_)
        return;
    const ListingRow *r = model_->rowAt(currentListingRow());
    if (!r) {
        segmentId_->clear();
        dmmLookup(nullptr);
        enablePrint(false);
        return;
    }
    segmentId_->setText(r->SEGMENTID);
    showMarkLook(listingMarkLook(r->icon), QString());
    enablePrint(true);
    mcont_label mcl;
    // The DMM reference needs the full record, which is read from the table by its position. A
    // read that fails is treated like a tag without a reference.
    if (job_->MCL().fetchRow(r->row, mcl))
        dmmLookup(&mcl);
    else
        dmmLookup(nullptr);
}

// Keeps the reference in dmm_, where the DMM command picks it up later. A null record or missing
// lists give an empty reference, and the look worked out from it sets both texts and enabled
// states.
void BrowseMcont_label::dmmLookup(const mcont_label *mcl)
{
    dmm_ = mcl && ctx_.lists ? DmmReference(*ctx_.lists, *mcl) : QString();
    const DmmCommandLook look = dmmCommandLook(dmm_);
    actions_.value(QStringLiteral("ASSISTANCEDMM"))->setText(look.itemText);
    actions_.value(QStringLiteral("DMMBUTTON"))->setText(look.buttonText);
    actions_.value(QStringLiteral("ASSISTANCEDMM"))->setEnabled(look.found);
    actions_.value(QStringLiteral("DMMBUTTON"))->setEnabled(look.found);
}

void BrowseMcont_label::listingPopup(const QPoint &pos)
{
    const QModelIndex at = listing_->indexAt(pos);
    // The highlight moves to the clicked row before the menu is built, since the commands work on
    // the highlighted tag. A click below the last row leaves it where it is.
    if (at.isValid())
        selectListingRow(at.row());
    const ListingRow *r = model_->rowAt(currentListingRow());
    const MarkCommandLook look = listingMarkLook(r ? r->icon : 1);
    QMenu menu(this);
    auto item = [&](const QString &text, const char *control, bool enabled = true) {
        QAction *a = menu.addAction(text);
        QAction *target = control ? actions_.value(QString::fromLatin1(control)) : nullptr;
        QPushButton *b = control ? buttons_.value(QString::fromLatin1(control)) : nullptr;
        // An entry needs a highlighted tag, the caller's own condition and an enabled action or
        // button of the same name, so the menu does not offer what press would refuse.
        a->setEnabled(enabled && r && (!target || target->isEnabled()) && (!b || b->isEnabled()));
        connect(a, &QAction::triggered, this, [this, control] {
            if (control)
                press(QString::fromLatin1(control));
        });
        return a;
    };
    item(look.popupFirst, "MARKMARKLABEL", look.popupFirstEnabled);
    item(QStringLiteral("Mark Container"), "MARKMARKCONTAINER");
    item(QStringLiteral("Unmark Container"), "MARKUNMARKCONTAINER");
    item(QStringLiteral("Mark All"), "MARKMARKALL");
    item(QStringLiteral("Unmark All"), "MARKUNMARKALL");
    menu.addSeparator();
    item(QStringLiteral("Print Tag"), "JOBPRINTLABEL");
    item(QStringLiteral("Print Marked Tags"), "JOBPRINTMARKEDLABELS");
    menu.addSeparator();
    menu.addAction(QStringLiteral("Search"))->setEnabled(false);
    menu.addSeparator();
    item(QStringLiteral("Reset Printed Tags"), "JOBRESETPRINTEDLABELS");
    menu.addSeparator();
    // Added without the helper, which would disable it when no tag is highlighted; inserting has
    // to work in an empty list.
    QAction *ins = menu.addAction(QStringLiteral("Insert"), this, [this] { press(QStringLiteral("INSERT:3")); });
    ins->setEnabled(bool(tagForm_));
    // The container type of the highlighted tag has a say in whether it can be changed here.
    item(QStringLiteral("Change"), "CHANGE:3", r && listingChangeEnabled(ContainerWords::isPallet(r->CONTAINERTYPE)));
    item(QStringLiteral("Delete"), "DELETE:3");
    menu.addSeparator();
    menu.addAction(QStringLiteral("Cancel"));
    menu.exec(listing_->viewport()->mapToGlobal(pos));
}

bool BrowseMcont_label::eventFilter(QObject *o, QEvent *e)
{
    if (o == locator_ && e->type() == QEvent::ShortcutOverride) {
        // Ctrl+Delete deletes a word in the locator; elsewhere it is Delete Job.
        auto *k = static_cast<QKeyEvent *>(e);
        if (k->matches(QKeySequence::DeleteEndOfWord) || k->matches(QKeySequence::DeleteStartOfWord)) {
            // Accepting the override makes Qt send the key to the field as ordinary typing instead
            // of firing the window's shortcut.
            e->accept();
            return true;
        }
    }
    if (o == listing_ && e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        const QString t = k->text();
        // Ctrl and Alt combinations stay free for shortcuts, and a space is left to the table.
        if (!(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && t.size() == 1 && t.at(0).isPrint()
            && t.at(0) != u' ') {
            // A typed character starts the locator.
            locatePrompt_->show();
            locator_->show();
            locator_->setFocus();
            locator_->insert(t);
            // The key is used up here; passed on, it would also start the table's own keyboard
            // search.
            return true;
        }
    }
    if (o == tree_ && e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        if (k->modifiers() & Qt::ControlModifier) {
            QTreeWidgetItem *item = tree_->currentItem();
            if (item && k->key() == Qt::Key_Right) {
                item->setExpanded(true);
                return true;
            }
            if (item && k->key() == Qt::Key_Left) {
                item->setExpanded(false);
                return true;
            }
        }
    }
    return QDialog::eventFilter(o, e);
}

// Without a match the highlight stays. The field is cleared either way and the focus returns to
// the list, so the next character typed there starts a new search.
void BrowseMcont_label::locate()
{
    const int r = model_->locate(locator_->text());
    if (r >= 0)
        selectListingRow(r);
    locator_->clear();
    listing_->setFocus();
}

// ---------------------------------------------------------------- views

void BrowseMcont_label::buildViewList()
{
    // Blocked so that rebuilding the list sends out no signals while it is half filled.
    views_->blockSignals(true);
    views_->clear();
    views_->addItem(kDesignEntry);
    views_->addItem(kCustomEntry);
    const QList<ListView> saved = viewStore_->views(kProcedure);
    for (const ListView &v : saved)
        views_->addItem(v.name);
    // currentView_ is 0 for the built-in view, -1 for a custom one and n for the nth saved view.
    // The list puts two fixed entries first, so saved view 1 is entry 2. A number beyond the saved
    // views falls back to entry 0.
    int entry = 0;
    if (currentView_ < 0)
        entry = 1;
    else if (currentView_ > 0 && currentView_ <= saved.size())
        entry = currentView_ + 1;
    views_->setCurrentIndex(entry);
    views_->blockSignals(false);
}

// Reads the columns from left to right as shown, leaving out hidden ones. columns and widths grow
// together, so the same index in both means the same column. The sort is filled in only when the
// user has set one.
ListView BrowseMcont_label::currentArrangement() const
{
    ListView v;
    QHeaderView *h = listing_->horizontalHeader();
    const QStringList &exprs = ContainerListModel::columnExpressions();
    for (int visual = 0; visual < h->count(); ++visual) {
        const int logical = h->logicalIndex(visual);
        if (h->isSectionHidden(logical))
            continue;
        v.columns << exprs[logical];
        v.widths << h->sectionSize(logical);
    }
    if (model_->hasCustomSort()) {
        v.sortColumn = model_->customSortExpression();
        v.sortOrder = model_->customSortOrder();
    }
    return v;
}

// Lays the listing out as v describes: it hides all the columns, then shows the named ones one by
// one in the next place from the left. The list is sorted again only if the order differs from the
// present one.
void BrowseMcont_label::applyView(const ListView &v)
{
    QHeaderView *h = listing_->horizontalHeader();
    const bool wasOpened = opened_;
    opened_ = false; // column changes here are not the user's
    int visual = 0;
    for (int c = 0; c < model_->columnCount(); ++c)
        h->setSectionHidden(c, true);
    for (int i = 0; i < v.columns.size(); ++i) {
        // An unknown column is skipped without using up a place: A, unknown, B puts A at 0 and B
        // at 1. The width is still read at i, so B keeps its own.
        const int logical = ContainerListModel::columnOf(v.columns[i]);
        if (logical < 0)
            continue;
        h->setSectionHidden(logical, false);
        h->moveSection(h->visualIndex(logical), visual++);
        // A missing or zero width leaves the column as wide as it was.
        if (i < v.widths.size() && v.widths[i] > 0)
            h->resizeSection(logical, v.widths[i]);
    }
    opened_ = wasOpened;
    // A sort expression in which no field is recognised counts as no custom sort.
    const QString sort = orderFields(v.sortColumn).isEmpty() ? QString() : v.sortColumn;
    // The direction is compared only when there is a sort, so two unsorted views do not cause a
    // needless reordering.
    if (sort.compare(model_->customSortExpression(), Qt::CaseInsensitive) != 0
        || (!sort.isEmpty() && v.sortOrder != model_->customSortOrder())) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        model_->setCustomOrder(sort, v.sortOrder);
        QApplication::restoreOverrideCursor();
        if (model_->rowCount() > 0)
            selectListingRow(0);
    }
}

static ListView designArrangement()
{
    ListView v;
    // Only the base columns are taken, so going back to this view hides extra fields the user had
    // shown. The widths below match them by index.
    v.columns = ContainerListModel::columnExpressions().mid(0, ContainerListModel::ColumnCount);
    v.widths = {70, 100, 60, 50, 200, 160, 220};
    return v;
}

// Entry 0 is the built-in view, entry 1 opens the designer, and the rest are saved views. The view
// in force is noted first so that a cancelled or unusable choice can go back to it; buildViewList
// then puts the list back on the old entry. Those ways out return early and leave the locator text
// alone.
void BrowseMcont_label::viewChosen(int index)
{
    previousView_ = currentView_;
    if (index == 0) {
        currentView_ = 0;
        applyView(designArrangement());
        setListingCaption(kListingCaption);
    } else if (index == 1) {
        ViewDesigner d(currentArrangement(), this);
        if (d.exec() != QDialog::Accepted) {
            currentView_ = previousView_;
            buildViewList();
            return;
        }
        ListView v = d.view();
        // A view without columns would leave an empty table, so it is treated like a cancelled
        // designer.
        if (v.columns.isEmpty()) {
            currentView_ = previousView_;
            buildViewList();
            return;
        }
        applyView(v);
        if (!v.name.isEmpty()) {
            viewStore_->save(kProcedure, v);
            // The store is read again to learn where the view ended up. Names are compared without
            // regard to case. Found at i = 2 it becomes currentView_ 3, which buildViewList shows
            // as entry 4.
            const QList<ListView> saved = viewStore_->views(kProcedure);
            for (int i = 0; i < saved.size(); ++i)
                if (saved[i].name.compare(v.name, Qt::CaseInsensitive) == 0)
                    currentView_ = i + 1;
            setListingCaption(v.name);
        } else {
            currentView_ = -1;
            setListingCaption(kCustomCaption);
        }
        buildViewList();
    } else {
        const QList<ListView> saved = viewStore_->views(kProcedure);
        // Takes off the two fixed entries: entry 4 is saved view n = 2, kept as currentView_ 3.
        const int n = index - 2;
        if (n >= saved.size())
            return;
        const ListView &v = saved[n];
        // One known column is enough. With none, applyView would hide all the columns and show
        // nothing in their place.
        bool any = false;
        for (const QString &c : v.columns)
            any = any || ContainerListModel::columnOf(c) >= 0;
        if (!any) {
            ctx_.messages->show(QStringLiteral("The View Definition than you have chosen contains no|valid fields for "
                                               "display and therefore cannot be selected!"),
                                QStringLiteral("Attention"), Msg::Icon::Hand, Msg::Ok, Msg::Ok);
            currentView_ = previousView_;
            buildViewList();
            return;
        }
        currentView_ = n + 1;
        applyView(v);
        setListingCaption(v.name);
    }
    locator_->clear();
    listing_->setFocus();
}

void BrowseMcont_label::designView()
{
    views_->setCurrentIndex(1);
    // Setting the index from code does not emit activated, so the handler has to be called here.
    viewChosen(1);
}

void BrowseMcont_label::setListingCaption(const QString &text)
{
    // Adds the same three spaces as highlightTab, which the current tab's caption carries.
    const bool current = tabs_->currentIndex() == 0;
    tabs_->setTabText(0, current ? text + QStringLiteral("   ") : text);
}

// Only the built-in view turns into a custom one. A saved view keeps its entry when the user
// changes columns, and a custom one stays as it is. opened_ is false while a view is being
// applied, so that does not count either.
void BrowseMcont_label::arrangementBecameCustom()
{
    if (!opened_ || currentView_ != 0)
        return;
    currentView_ = -1;
    views_->setCurrentIndex(1);
}

// The first click on a column sorts it ascending, a second one descending, a third ascending
// again; clicking another column starts at ascending. The direction is worked out before applyView
// changes the model's sort.
void BrowseMcont_label::headerClicked(int logical)
{
    const bool same = model_->customSortColumn() == logical;
    const Qt::SortOrder order =
        same && model_->customSortOrder() == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    // Starting from what is on screen keeps the columns and widths, so that only the order
    // changes.
    ListView v = currentArrangement();
    v.sortColumn = ContainerListModel::columnExpressions()[logical];
    v.sortOrder = order;
    applyView(v);
    listing_->horizontalHeader()->setSortIndicatorShown(true);
    listing_->horizontalHeader()->setSortIndicator(logical, order);
    setListingCaption(kCustomCaption);
    arrangementBecameCustom();
}

void BrowseMcont_label::headerPopup(const QPoint &pos)
{
    QHeaderView *h = listing_->horizontalHeader();
    // The result is negative beside the last column, and the entries that need a column are
    // disabled then.
    const int logical = h->logicalIndexAt(pos);
    QMenu menu(this);
    QAction *hide = menu.addAction(QStringLiteral("Hide Column"));
    hide->setEnabled(logical >= 0);
    QMenu *show = menu.addMenu(QStringLiteral("Show Column..."));
    for (int c = 0; c < model_->columnCount(); ++c) {
        if (!h->isSectionHidden(c))
            continue;
        QAction *a = show->addAction(model_->headerData(c, Qt::Horizontal).toString());
        // The Show entries do their work through their own signal; the remaining ones are
        // recognised below by comparing the action that exec returns. A dismissed menu returns
        // null, which matches none of them.
        connect(a, &QAction::triggered, this, [this, h, c] {
            h->setSectionHidden(c, false);
            arrangementBecameCustom();
        });
    }
    show->setEnabled(!show->actions().isEmpty());
    menu.addSeparator();
    QAction *asc = menu.addAction(QStringLiteral("Sort Ascending"));
    QAction *desc = menu.addAction(QStringLiteral("Sort Descending"));
    QAction *remove = menu.addAction(QStringLiteral("Remove Custom Sort"));
    asc->setEnabled(logical >= 0);
    desc->setEnabled(logical >= 0);
    remove->setEnabled(model_->hasCustomSort());
    QAction *chosen = menu.exec(h->mapToGlobal(pos));
    if (chosen == hide) {
        // At least one column stays shown.
        int shown = 0;
        for (int c = 0; c < model_->columnCount(); ++c)
            shown += h->isSectionHidden(c) ? 0 : 1;
        if (shown > 1)
            h->setSectionHidden(logical, true);
        arrangementBecameCustom();
    } else if (chosen == asc || chosen == desc) {
        ListView v = currentArrangement();
        v.sortColumn = ContainerListModel::columnExpressions()[logical];
        v.sortOrder = chosen == asc ? Qt::AscendingOrder : Qt::DescendingOrder;
        applyView(v);
        h->setSortIndicatorShown(true);
        h->setSortIndicator(logical, v.sortOrder);
        setListingCaption(kCustomCaption);
        locator_->clear();
        arrangementBecameCustom();
    } else if (chosen == remove) {
        ListView v = currentArrangement();
        // With an empty sort column applyView hands the model an empty order, which ends the
        // custom sort.
        v.sortColumn.clear();
        applyView(v);
        h->setSortIndicatorShown(false);
        arrangementBecameCustom();
    }
}

// ---------------------------------------------------------------- tree

void BrowseMcont_label::fillTree()
{
    // Clearing the tree and expanding nodes emit signals. While the flag is set they are ignored;
    // otherwise expanding a node here would lead back into loading and filling.
    treeFilling_ = true;
    tree_->clear();
    // The rows come as a flat list with each parent before its children. parents holds the latest
    // item at each depth, so a row hangs under the one at depth - 1. For depths 1, 2, 3, 3, 2 both
    // threes go under the first two. Depths run from 1 to 3, hence the size of 4.
    std::vector<QTreeWidgetItem *> parents(4, nullptr);
    for (const TreeRow &r : treeData_->rows()) {
        const int depth = r.depth();
        QTreeWidgetItem *parent = depth > 1 ? parents[size_t(depth - 1)] : nullptr;
        auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree_);
        item->setText(0, r.text);
        item->setIcon(0, JobIcons::markIcon(r.icon));
        if (r.fg.isValid())
            item->setForeground(0, r.fg);
        if (r.bg.isValid())
            item->setBackground(0, r.bg);
        item->setData(0, kSelectedFgRole, r.selectedFg);
        item->setData(0, kSelectedBgRole, r.selectedBg);
        // Depth and position together identify a node, and this pair is how items are matched with
        // rows of treeData_ after the tree has been rebuilt.
        item->setData(0, Qt::UserRole, depth);
        item->setData(0, Qt::UserRole + 1, qint64(r.position));
        item->setData(0, Qt::UserRole + 2, r.icon);
        // A node with a negative level shows the indicator although it has no child items yet.
        // Opening it lets treeItemOpened load the children.
        item->setChildIndicatorPolicy(r.level < 0 || r.loaded ? QTreeWidgetItem::ShowIndicator
                                                              : QTreeWidgetItem::DontShowIndicatorWhenChildless);
        parents[size_t(depth)] = item;
    }
    // Loaded nodes show open.
    for (QTreeWidgetItemIterator it(tree_); *it; ++it) {
        const int depth = (*it)->data(0, Qt::UserRole).toInt();
        // A second pass, made once the children are in place.
        const int idx = treeData_->find(depth, (*it)->data(0, Qt::UserRole + 1).toLongLong());
        if (idx >= 0 && treeData_->rows()[size_t(idx)].loaded)
            (*it)->setExpanded(true);
    }
    treeFilling_ = false;
}

// The result is an index into treeData_->rows(), not a line on screen. It is -1 without a current
// item.
int BrowseMcont_label::currentTreeRow() const
{
    QTreeWidgetItem *item = tree_ ? tree_->currentItem() : nullptr;
    if (!item)
        return -1;
    return treeData_->find(item->data(0, Qt::UserRole).toInt(), item->data(0, Qt::UserRole + 1).toLongLong());
}

// Finds the item for a row of treeData_ and makes it current. An index outside the rows, such as
// the -1 of a failed find, is ignored.
void BrowseMcont_label::selectTreeRow(int index)
{
    if (index < 0 || index >= int(treeData_->rows().size()))
        return;
    const TreeRow &r = treeData_->rows()[size_t(index)];
    for (QTreeWidgetItemIterator it(tree_); *it; ++it) {
        // Position alone is not enough: at depth 2 it counts in the segment table and at depth 3
        // in the tag table, so the same number can turn up in both.
        if ((*it)->data(0, Qt::UserRole).toInt() == r.depth()
            && (*it)->data(0, Qt::UserRole + 1).toLongLong() == r.position) {
            tree_->setCurrentItem(*it);
            tree_->scrollToItem(*it);
            break;
        }
    }
    // Called directly because the signal is suppressed while treeFilling_ is set and does not come
    // when the item was already current.
    treeSelectionChanged();
}

// Reads the tree data again, rebuilds the items and goes back to the given node. When that node is
// gone, the first row is selected.
void BrowseMcont_label::reloadTree(int level, int64_t position)
{
    if (!treeData_->reload()) {
        treeReadFailed();
        return;
    }
    fillTree();
    int at = treeData_->find(level, position);
    selectTreeRow(at >= 0 ? at : 0);
}

// Loads or drops the children of a node the user opened or closed, then rebuilds the tree. Opening
// a node whose children are already loaded needs no work.
void BrowseMcont_label::treeItemOpened(QTreeWidgetItem *item, bool open)
{
    if (treeFilling_)
        return;
    const int idx = treeData_->find(item->data(0, Qt::UserRole).toInt(), item->data(0, Qt::UserRole + 1).toLongLong());
    if (idx < 0 || (open && treeData_->rows()[size_t(idx)].loaded))
        return;
    const TreeRow keep = treeData_->rows()[size_t(idx)];
    if (!(open ? treeData_->expand(idx) : treeData_->contract(idx)))
        return treeReadFailed();
    // This deletes the items, including the one passed in, so from here on only the copied keep
    // may be used.
    fillTree();
    selectTreeRow(treeData_->find(keep.depth(), keep.position));
}

// The counterpart of listingSelectionChanged for the tree tab. The depth of the node decides which
// edit buttons show, whether printing is offered and whether a DMM reference is looked up.
void BrowseMcont_label::treeSelectionChanged()
{
    if (currentTab_ != 2 || closing_)
        return;
    const int idx = currentTreeRow();
    if (idx < 0)
        return;
    const TreeRow &r = treeData_->rows()[size_t(idx)];
    showMarkLook(treeMarkLook(r.depth(), r.icon), QString());
    const TreeNodeCommands c = treeNodeCommands(r.depth());
    const bool form = bool(tagForm_);
    buttons_.value(QStringLiteral("INSERT"))->setVisible(c.insertVisible);
    buttons_.value(QStringLiteral("CHANGE"))->setVisible(c.changeVisible);
    buttons_.value(QStringLiteral("DELETE"))->setVisible(c.deleteVisible);
    for (const char *b : {"INSERT", "CHANGE", "DELETE"})
        buttons_.value(QString::fromLatin1(b))->setEnabled(form);
    enablePrint(c.printEnabled);
    if (c.dmmLookup) {
        mcont_label mcl;
        // A node that gets a DMM lookup has a position in the tag table, so it can be read
        // straight from there.
        dmmLookup(job_->MCL().fetchRow(r.position, mcl) ? &mcl : nullptr);
    } else {
        dmmLookup(nullptr);
    }
}

void BrowseMcont_label::treePopup(const QPoint &pos)
{
    if (QTreeWidgetItem *it = tree_->itemAt(pos))
        tree_->setCurrentItem(it);
    const int idx = currentTreeRow();
    if (idx < 0)
        return;
    const TreeRow &r = treeData_->rows()[size_t(idx)];
    const MarkCommandLook look = treeMarkLook(r.depth(), r.icon);
    const TreeNodeCommands c = treeNodeCommands(r.depth());
    const bool form = bool(tagForm_);
    QMenu menu(this);
    auto item = [&](const QString &text, bool enabled, std::function<void()> fn) {
        QAction *a = menu.addAction(text);
        a->setEnabled(enabled);
        connect(a, &QAction::triggered, this, fn);
    };
    // Returns a function that remembers the control's name. Only the pointer is kept, which works
    // because the callers pass string literals. press still checks the enabled state, even for
    // entries shown as always available.
    auto presses = [this](const char *control) { return [this, control] { press(QString::fromLatin1(control)); }; };
    item(look.popupFirst, look.popupFirstEnabled, presses("MARKMARKLABEL"));
    item(QStringLiteral("Mark Container"), true, presses("MARKMARKCONTAINER"));
    item(QStringLiteral("Unmark Container"), true, presses("MARKUNMARKCONTAINER"));
    item(QStringLiteral("Mark All"), true, presses("MARKMARKALL"));
    item(QStringLiteral("Unmark All"), true, presses("MARKUNMARKALL"));
    menu.addSeparator();
    item(QStringLiteral("Print Tag"), c.popupPrintEnabled, presses("JOBPRINTLABEL"));
    item(QStringLiteral("Print Marked Tags"), true, presses("JOBPRINTMARKEDLABELS"));
    menu.addSeparator();
    item(QStringLiteral("Search"), false, presses("JOBSEARCH"));
    menu.addSeparator();
    item(QStringLiteral("Reset Printed Tags"), true, presses("JOBRESETPRINTEDLABELS"));
    menu.addSeparator();
    // Insert, Change and Delete call their methods directly; those check the buttons' state and
    // visibility themselves.
    item(QStringLiteral("Insert"), c.popupInsertEnabled && form, [this] { treeInsert(); });
    item(QStringLiteral("Change"), c.popupChangeEnabled && form, [this] { treeChange(); });
    item(QStringLiteral("Delete"), c.popupDeleteEnabled && form, [this] { treeDelete(); });
    menu.addSeparator();
    item(QStringLiteral("Expand All"), true, presses("EXPAND"));
    item(QStringLiteral("Contract All"), true, presses("CONTRACT"));
    menu.addSeparator();
    menu.addAction(QStringLiteral("Cancel"));
    menu.exec(tree_->viewport()->mapToGlobal(pos));
}

void BrowseMcont_label::treeInsert()
{
    QPushButton *b = buttons_.value(QStringLiteral("INSERT"));
    // The popup leads here as well, so a hidden or disabled button stops the command whichever way
    // it came.
    if (!b->isEnabled() || b->isHidden())
        return;
    // A new tag needs a segment. The one that the current node belongs to supplies the job and
    // segment IDs below; without one there is nothing to insert under.
    const int seg = treeData_->segmentRowOf(currentTreeRow());
    if (seg < 0)
        return;
    msegment mds;
    if (!job_->MDS().fetchRow(treeData_->rows()[size_t(seg)].position, mds))
        return failed(job_->lastError().summary());
    mcont_label mcl;
    mcl.JOBID = mds.JOB_ID;
    mcl.SEGMENTID = mds.SEGMENT_ID;
    if (runUpdate(InsertRecord, mcl) == Completed) {
        if (!treeData_->reload())
            return treeReadFailed();
        fillTree();
        const int at = treeData_->find(3, job_->MCL().rowId());
        selectTreeRow(at >= 0 ? at : seg);
        model_->reload();
    }
}

void BrowseMcont_label::treeChange()
{
    QPushButton *b = buttons_.value(QStringLiteral("CHANGE"));
    const int idx = currentTreeRow();
    // Only depth 3 holds tags. The index is tested before it is used, as it is -1 when nothing is
    // selected.
    if (!b->isEnabled() || b->isHidden() || idx < 0 || treeData_->rows()[size_t(idx)].depth() != 3)
        return;
    // A copy, because reloadTree replaces the rows and the position is still needed for the
    // listing afterwards.
    const TreeRow r = treeData_->rows()[size_t(idx)];
    mcont_label mcl;
    if (!job_->MCL().fetchRow(r.position, mcl))
        return failed(job_->lastError().summary());
    if (runUpdate(ChangeRecord, mcl) == Completed) {
        reloadTree(3, r.position);
        model_->refreshRow(r.position);
    }
}

void BrowseMcont_label::treeDelete()
{
    QPushButton *b = buttons_.value(QStringLiteral("DELETE"));
    const int idx = currentTreeRow();
    if (!b->isEnabled() || b->isHidden() || idx < 0 || treeData_->rows()[size_t(idx)].depth() != 3)
        return;
    deleteTag(treeData_->rows()[size_t(idx)].position);
}

// ---------------------------------------------------------------- commands

void BrowseMcont_label::press(const QString &control)
{
    // Actions are looked up before buttons. A disabled action ends the matter and no button is
    // tried in its place, and a name found in neither map does nothing.
    if (QAction *a = actions_.value(control)) {
        if (a->isEnabled())
            a->trigger();
        return;
    }
    if (QPushButton *b = buttons_.value(control)) {
        if (b->isEnabled())
            b->click();
    }
}

QAction *BrowseMcont_label::action(const QString &control) const
{
    return actions_.value(control);
}

QPushButton *BrowseMcont_label::button(const QString &control) const
{
    return buttons_.value(control);
}

// The command is only noted here; whoever opened the window finds it in PENDINGCOMMAND after the
// close. Closing passes through done, so an unsaved job is still asked about first.
void BrowseMcont_label::jobCommand(int16_t command)
{
    ctx_.glo.PENDINGCOMMAND = command;
    QMetaObject::invokeMethod(this, &QDialog::close, Qt::QueuedConnection);
}

// The index of the item chosen, -1 for none; the choices come before any
// separator.
int BrowseMcont_label::popupChoice(const QStringList &items)
{
    // popup counts from 1 and the lists here count from 0, so the second item gives 1 and a result
    // of 0 becomes -1.
    return ctx_.dialogs->popup(items.join(QLatin1Char('|'))) - 1;
}

void BrowseMcont_label::failed(const QString &what)
{
    ShowJobFileFailure(*ctx_.messages, what);
}

// The tree cannot be read: the window says why and closes.
void BrowseMcont_label::treeReadFailed()
{
    // While the window is closing there is nothing left to stop, so no message is shown. The close
    // below is queued because callers are often still inside a handler of the tree.
    if (closing_)
        return;
    failed(job_->lastError().summary());
    QMetaObject::invokeMethod(this, &QDialog::close, Qt::QueuedConnection);
}

// Marks what is highlighted and, for a tag, moves on to the next row, so that pressing the key
// repeatedly works down the list. In the tree the first level cannot be marked, a segment is
// marked as a whole, and a tag is marked singly.
void BrowseMcont_label::markCurrent()
{
    if (currentTab_ == 1) {
        const int r = currentListingRow();
        const ListingRow *row = model_->rowAt(r);
        if (!row)
            return; // nothing selected: nothing to mark
        // Copied because row points into the model, which is refreshed before the number is used
        // again.
        const int64_t at = row->row;
        if (!marks_->markTag(at))
            return failed(marks_->lastError().summary());
        model_->refreshRow(at);
        // The next row may not be loaded yet. With 50 rows loaded and r = 49, more are fetched and
        // row 50 is selected; if none arrive, the minimum keeps the highlight on 49.
        if (r + 1 < model_->rowCount() || model_->canFetchMore(QModelIndex())) {
            if (r + 1 >= model_->rowCount())
                model_->fetchMore(QModelIndex());
            selectListingRow(std::min(r + 1, model_->rowCount() - 1));
        } else {
            selectListingRow(r);
        }
        // The tree shows the marks too, so it is read again even though the listing is on screen,
        // and its selected node is kept for when the user changes tabs.
        if (tlg_.IMPORTED == 1) {
            const int t = currentTreeRow();
            const TreeRow keep = t >= 0 ? treeData_->rows()[size_t(t)] : TreeRow();
            if (!treeData_->reload())
                return treeReadFailed();
            fillTree();
            if (t >= 0) {
                treeFilling_ = true;
                const int i = treeData_->find(keep.depth(), keep.position);
                if (i >= 0)
                    selectTreeRow(i);
                treeFilling_ = false;
            }
        }
        return;
    }
    const int idx = currentTreeRow();
    if (idx < 0)
        return;
    const TreeRow node = treeData_->rows()[size_t(idx)];
    if (node.depth() == 1)
        return;
    if (node.depth() == 3) {
        if (!marks_->markTag(node.position))
            return failed(marks_->lastError().summary());
        model_->refreshRow(node.position);
        // Next row, unless this one is the last.
        const bool last = idx + 1 >= int(treeData_->rows().size());
        // Follows the order of the rows, so after the last tag of a segment the highlight goes to
        // whatever node comes next.
        const TreeRow next = last ? node : treeData_->rows()[size_t(idx + 1)];
        reloadTree(next.depth(), next.position);
        return;
    }
    if (!marks_->markSegment(node.position))
        return failed(marks_->lastError().summary());
    // Marking a segment can touch many tags, so the whole listing is read again instead of a
    // single row.
    model_->reload();
    reloadTree(2, node.position);
}

// Wraps the commands that change many tags at once: it remembers the place, runs the command under
// a wait cursor and reloads both views. The views are reloaded after a failure as well, since part
// of the work may have been done, and the error is shown last.
void BrowseMcont_label::bulk(const std::function<bool()> &command)
{
    const ListingRow *r = model_->rowAt(currentListingRow());
    const int64_t keepRow = r ? r->row : 0;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = command();
    // The override cursors form a stack, so this has to match the call above exactly once,
    // whatever the command returned.
    QApplication::restoreOverrideCursor();
    model_->reload();
    if (model_->failed())
        failed(model_->lastErrorText());
    const int at = keepRow ? model_->findRow(keepRow) : -1;
    if (currentTab_ == 1)
        selectListingRow(at >= 0 ? at : 0);
    if (tlg_.IMPORTED == 1) {
        const int t = currentTreeRow();
        const TreeRow keep = t >= 0 ? treeData_->rows()[size_t(t)] : TreeRow();
        reloadTree(keep.depth(), keep.position);
    }
    reselect();
    if (!ok)
        failed(marks_->lastError().summary());
}

void BrowseMcont_label::markKind(bool mark)
{
    const int choice = popupChoice({QStringLiteral("&Trays"), QStringLiteral("&Sacks"), QStringLiteral("&Pallets"),
                                    QStringLiteral("-"), QStringLiteral("&Cancel")});
    // Covers a dismissed menu, which gives -1, and Cancel, which lies beyond the three kinds.
    if (choice < 0 || choice > 2) {
        reselect();
        return;
    }
    // The kinds count from 1 in the order of the menu: Trays is 1, Sacks 2, Pallets 3. Changing
    // the order of the entries would mark the wrong kind.
    const auto kind = uint8_t(choice + 1);
    bulk([&] { return mark ? marks_->markAll(kind) : marks_->unmarkAll(kind); });
}

void BrowseMcont_label::markAll(bool mark)
{
    bulk([&] { return mark ? marks_->markAll() : marks_->unmarkAll(); });
}

void BrowseMcont_label::resetPrinted()
{
    const int choice = popupChoice({QStringLiteral("&All"), QStringLiteral("&Trays"), QStringLiteral("&Sacks"),
                                    QStringLiteral("&Pallets"), QStringLiteral("-"), QStringLiteral("&Cancel")});
    if (choice < 0 || choice > 3) {
        reselect();
        return;
    }
    // All stands first in this menu, so the choice is already the number to pass: 0 for all, then
    // 1 to 3 for the same kinds as in markKind.
    bulk([&] { return marks_->resetPrinted(uint8_t(choice)); });
}

// Prints the highlighted tag from whichever view is on screen. row stays 0 when nothing is
// highlighted or the tree node is not a tag.
void BrowseMcont_label::printTag()
{
    int64_t row = 0;
    if (currentTab_ == 1) {
        const ListingRow *r = model_->rowAt(currentListingRow());
        row = r ? r->row : 0;
    } else {
        const int idx = currentTreeRow();
        if (idx >= 0 && treeData_->rows()[size_t(idx)].depth() == 3)
            row = treeData_->rows()[size_t(idx)].position;
    }
    if (row == 0)
        return; // no tag selected: nothing is printed
    mcont_label mcl;
    if (!job_->MCL().fetchRow(row, mcl))
        return failed(job_->lastError().summary());
    PrintCurrentTagOfJob(ctx_, *job_, mcl);
    // The record is written back after printing, so that anything printing has changed in mcl is
    // kept. refresh runs even if this fails.
    if (!job_->MCL().updateRow(row, mcl))
        failed(job_->lastError().summary());
    refresh();
}

void BrowseMcont_label::printMarked()
{
    PrintMarkedTagsOfJob(ctx_, *job_);
    refresh();
}

// The toolbar's print button asks first when there are marked tags to choose from, and otherwise
// prints the highlighted one. Both ways go through press, so a disabled command prints nothing.
void BrowseMcont_label::printButton()
{
    int icon = 0;
    if (currentTab_ == 1) {
        const ListingRow *r = model_->rowAt(currentListingRow());
        if (!r)
            return;
        icon = r->icon;
    } else {
        const int idx = currentTreeRow();
        if (idx < 0)
            return;
        icon = treeData_->rows()[size_t(idx)].icon;
    }
    if (icon == 2 || marks_->anyMarked()) {
        // The answers are numbered from 1 in the order of the texts passed below, so the two lists
        // have to stay in step.
        enum { OnlyOne = 1, AllTagged, Cancel };
        const int b = ctx_.messages->choose(QStringLiteral("Print only Highlighted Record or All Tagged Records."),
                                            QStringLiteral("Print Options"), Msg::Icon::Question,
                                            QStringLiteral("Only One|All Tagged|Cancel").split(QLatin1Char('|')),
                                            OnlyOne, Cancel);
        if (b == OnlyOne)
            press(QStringLiteral("JOBPRINTLABEL"));
        else if (b == AllTagged)
            press(QStringLiteral("JOBPRINTMARKEDLABELS"));
        return;
    }
    press(QStringLiteral("JOBPRINTLABEL"));
}

int BrowseMcont_label::runUpdate(int request, mcont_label &mcl)
{
    if (!tagForm_)
        return Cancelled;
    return tagForm_(request, mcl) == Completed ? Completed : Cancelled;
}

void BrowseMcont_label::listingInsert()
{
    if (!tagForm_)
        return;
    mcont_label mcl;
    if (runUpdate(InsertRecord, mcl) == Completed) {
        // Read straight after the form, while the tag table still stands on the new record; the
        // reload below reads that table again.
        const int64_t row = job_->MCL().rowId();
        model_->reload();
        const int at = model_->findRow(row);
        // The new tag is selected where the list's order puts it; if it is not found, the first
        // row is.
        selectListingRow(at >= 0 ? at : 0);
        if (tlg_.IMPORTED == 1)
            reloadTree(3, row);
    }
}

void BrowseMcont_label::listingChange()
{
    const ListingRow *r = model_->rowAt(currentListingRow());
    if (!r || !tagForm_)
        return; // no tag selected: nothing to change
    // Copied because r points into the model, and the number is needed again after the reload.
    const int64_t row = r->row;
    mcont_label mcl;
    if (!job_->MCL().fetchRow(row, mcl))
        return failed(job_->lastError().summary());
    if (runUpdate(ChangeRecord, mcl) == Completed) {
        // The change may alter the field the list is sorted by, so the tag is looked up again
        // instead of assumed at its old row.
        model_->reload();
        const int at = model_->findRow(row);
        selectListingRow(at >= 0 ? at : 0);
        if (tlg_.IMPORTED == 1)
            reloadTree(3, row);
    }
}

void BrowseMcont_label::listingDelete()
{
    const ListingRow *r = model_->rowAt(currentListingRow());
    if (!r)
        return; // no tag selected: nothing to delete
    deleteTag(r->row);
}

// Serves both views. The tag form carries out the deletion under the Delete request; what follows
// updates the marks and the two views.
void BrowseMcont_label::deleteTag(int64_t row)
{
    if (!tagForm_)
        return;
    mcont_label mcl;
    if (!job_->MCL().fetchRow(row, mcl))
        return failed(job_->lastError().summary());
    // Kept because the form works on mcl itself, and the job, segment, type and mark of the
    // deleted tag are needed afterwards.
    const mcont_label before = mcl;
    if (runUpdate(DeleteRecord, mcl) != Completed)
        return;
    if (tlg_.IMPORTED == 1
        && !marks_->afterTagDeleted(before.JOBID, before.SEGMENTID, before.CONTAINERTYPE, before.TAG))
        failed(marks_->lastError().summary());
    const int r = currentListingRow();
    model_->reload();
    // Stays at the same row number, which now holds the following tag. With 10 rows, deleting row
    // 4 selects 4 again and deleting row 9 selects 8. When the list is empty the result is -1,
    // which selectListingRow ignores.
    selectListingRow(std::min(std::max(r, 0), model_->rowCount() - 1));
    if (tlg_.IMPORTED == 1) {
        msegment mds;
        mds.JOB_ID = before.JOBID;
        mds.SEGMENT_ID = before.SEGMENTID;
        // The deleted tag can no longer be selected in the tree, so its segment is looked up by
        // key. If that fails, 0 matches no segment and reloadTree takes the first row.
        const int64_t seg = job_->MDS().fetch(msegment::JOB_ID_KEY, mds) ? job_->MDS().rowId() : 0;
        reloadTree(2, seg);
    }
}

// ---------------------------------------------------------------- closing

void BrowseMcont_label::done(int r)
{
    // Every way of closing the dialog comes through here. A job not yet saved is asked about, and
    // the answer has to be in tlg_ before closingSteps closes the session.
    if (!closing_) {
        if (tlg_.SAVED == 0) {
            const int b = ctx_.messages->show(QStringLiteral("Do you want to save print job to file?"),
                                              QStringLiteral("Process Request"), Msg::Icon::Question,
                                              Msg::Yes | Msg::No, Msg::Yes);
            if (b == Msg::Yes)
                tlg_.SAVED = 1;
        }
        closingSteps();
    }
    QDialog::done(r);
}

void BrowseMcont_label::closingSteps()
{
    if (closing_)
        return;
    // Set before anything is taken apart, because removing the model can still emit selection
    // signals and their handlers return early on this flag.
    closing_ = true;
    if (session_.isOpen()) {
        // The model reads from the job's tables, so it has to go before the session closes them.
        // The view is then told that it has no model.
        model_.reset();
        if (listing_)
            listing_->setModel(nullptr);
        session_.close();
    }
    // A window whose launch failed was never laid out for the user, so its position is not kept.
    if (opened_)
        savePosition();
}

// The client area's geometry, without window states.
void BrowseMcont_label::savePosition()
{
    SaveWindowPlacement(ctx_, *this, kProcedure, PlacementForm{PlacementForm::States::None, true});
}

void BrowseMcont_label::restorePosition()
{
    // The name and the placement form have to match those in savePosition, or the stored values
    // would not be read back the way they were written.
    RestoreWindowPlacement(ctx_, *this, kProcedure, PlacementForm{PlacementForm::States::None, true});
}
