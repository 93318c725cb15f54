/*
 * Shows a ZIP listing in a dialog and returns the ZIP the user picks. The ZipListing member holds
 * the rows, the current row, the typed locator and the chosen state; the widgets mirror it. User
 * input goes to the listing first, then fillList() or showCurrent() brings the widgets up to date,
 * while a change of the tree's current item is reported back through setCurrent(). The constructor
 * opens the listing, so the window is filled before it is shown.
 */
#include "gui/tagform/SelectLLCSZip.h"

#include "core/AppContext.h"
#include "gui/support/WindowPlacement.h"
#include "platform/Text.h"

#include <QApplication>
#include <QComboBox>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Both the object name and the section of the window settings file; with another value, positions
// saved earlier would not be found.
const QString kProcedure = QStringLiteral("SelectLLCSZip");
}

SelectLLCSZipWindow::SelectLLCSZipWindow(AppContext &ctx, TYPQQNCININFO &row, const QString &mailingZip,
                                         bool writeBack, QWidget *parent)
    : QDialog(parent), ctx_(ctx), listing_(ctx.lists, ctx.messages, row, mailingZip, writeBack)
{
    setObjectName(kProcedure);
    setWindowTitle(QStringLiteral("Zip Listing"));
    auto *outer = new QVBoxLayout(this);
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("SHEET1"));
    auto *page = new QWidget(tabs_);
    page->setObjectName(QStringLiteral("STATETAB"));
    auto *v = new QVBoxLayout(page);
    auto *top = new QHBoxLayout;
    states_ = new QComboBox(page);
    states_->setObjectName(QStringLiteral("SSTATEFILTER"));
    locator_ = new QLabel(page);
    locator_->setObjectName(QStringLiteral("SLOCATORZIP"));
    top->addWidget(states_);
    top->addWidget(locator_);
    top->addStretch();
    v->addLayout(top);
    list_ = new QTreeWidget(page);
    list_->setObjectName(QStringLiteral("ZIPLIST"));
    list_->setRootIsDecorated(false);
    list_->setHeaderLabels({QStringLiteral("RecordType"), QStringLiteral("Dest ZIP"), QStringLiteral("City"),
                            QStringLiteral("Zipcode")});
    // Routes the list's key presses through eventFilter(), where digits and Backspace edit the
    // locator.
    list_->installEventFilter(this);
    v->addWidget(list_);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("Records Read:"), page));
    recordsRead_ = new QLabel(page);
    recordsRead_->setObjectName(QStringLiteral("RECORDSREAD"));
    bottom->addWidget(recordsRead_);
    bottom->addStretch();
    v->addLayout(bottom);
    tabs_->addTab(page, listing_.tabCaption());
    outer->addWidget(tabs_);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *ok = new QPushButton(QStringLiteral("&Select"), this);
    ok->setObjectName(QStringLiteral("OKBUTTON"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("CANCELBUTTON"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    outer->addLayout(buttons);

    // the current tab, highlighted
    QTabBar *bar = tabs_->tabBar();
    bar->setTabTextColor(0, Qt::blue);
    QFont f = bar->font();
    f.setWeight(QFont::Bold);
    bar->setFont(f);
    bar->setTabText(0, listing_.tabCaption() + QStringLiteral("   "));

    connect(ok, &QPushButton::clicked, this, &SelectLLCSZipWindow::select);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(list_, &QTreeWidget::itemDoubleClicked, this, &SelectLLCSZipWindow::select);
    // Connected before the list is first filled, so rows selected by code reach the listing just
    // like rows the user clicks. With no current item the index passed is -1.
    connect(list_, &QTreeWidget::currentItemChanged, this, [this] {
        listing_.setCurrent(list_->indexOfTopLevelItem(list_->currentItem()));
    });

    QApplication::setOverrideCursor(Qt::WaitCursor);
    listing_.open();
    QApplication::restoreOverrideCursor();
    // Asked after open(). A post office list has no state filter, so the combo box is hidden and
    // left empty.
    if (listing_.postOfficeList()) {
        states_->hide();
    } else {
        for (const QString &s : listing_.states())
            states_->addItem(s);
        // findText() gives -1 for a state that is not in the list, which leaves the combo box
        // without a selection.
        states_->setCurrentIndex(states_->findText(listing_.selectedState()));
    }
    // activated is sent for the user's choice only, so the setCurrentIndex() above does not load
    // the state again.
    connect(states_, &QComboBox::activated, this, [this](int i) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        listing_.chooseState(states_->itemText(i));
        QApplication::restoreOverrideCursor();
        fillList();
        list_->setFocus();
    });
    fillList();
    // With no state chosen yet the user starts at the filter; otherwise the list gets the focus,
    // so that digits can be typed at once.
    if (listing_.selectedState().isEmpty() && !listing_.postOfficeList())
        states_->setFocus();
    else
        list_->setFocus();
    RestoreWindowPlacement(ctx_, *this, kProcedure);
}

SelectLLCSZipWindow::~SelectLLCSZipWindow()
{
    // Done in the destructor so that Select, Cancel and Esc all keep the position. The default
    // PlacementForm, as in the constructor, stores the frame's position and no maximized state.
    SaveWindowPlacement(ctx_, *this, kProcedure);
}

void SelectLLCSZipWindow::fillList()
{
    list_->clear();
    for (const TYPQQNLLCSZINFO &r : listing_.zips())
        list_->addTopLevelItem(new QTreeWidgetItem(
            {text::clip(r.RECORDTYPE), text::clip(r.ZIPKEY), text::clip(r.CITY), text::clip(r.ZIPCODE)}));
    // Counts the rows now listed, so the number changes with the chosen state.
    recordsRead_->setText(QString::number(listing_.zips().size()));
    showCurrent();
}

void SelectLLCSZipWindow::showCurrent()
{
    const int c = listing_.current();
    // A current row outside the list leaves the tree's selection alone.
    if (c >= 0 && c < list_->topLevelItemCount())
        list_->setCurrentItem(list_->topLevelItem(c));
    // Read last: setting the current item can call the listing's setCurrent(), and the label
    // should show the locator as it stands after that.
    locator_->setText(listing_.locator());
}

void SelectLLCSZipWindow::select()
{
    // Reached from the Select button, which is also the default for Enter, and from a double
    // click. An empty ZIP keeps the window open.
    const QString zip = listing_.select();
    if (zip.isEmpty())
        return; // no current row
    result_ = zip;
    accept();
}

bool SelectLLCSZipWindow::eventFilter(QObject *o, QEvent *e)
{
    if (o == list_ && e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        if (k->key() >= Qt::Key_0 && k->key() <= Qt::Key_9) {
            // Qt's digit keys are consecutive, so Key_7 minus Key_0 is 7 and gives the character
            // '7'.
            listing_.typeDigit(QChar(char('0' + (k->key() - Qt::Key_0))));
            showCurrent();
            // Returning true ends the event here; otherwise the tree would also use the digit for
            // its own keyboard search.
            return true;
        }
        if (k->key() == Qt::Key_Backspace) {
            listing_.backspace();
            showCurrent();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

QString SelectLLCSZip(AppContext &ctx, TYPQQNCININFO &row, const QString &mailingZip, bool writeBack, QWidget *parent)
{
    SelectLLCSZipWindow w(ctx, row, mailingZip, writeBack, parent);
    if (w.exec() != QDialog::Accepted)
        return {};
    // This is the window's own result(), the ZIP as text, which hides the integer result() of
    // QDialog.
    return w.result();
}
