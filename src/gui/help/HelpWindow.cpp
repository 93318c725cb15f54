/*
 * Shows help pages in a browser that takes link handling over from QTextBrowser. A click goes to
 * follow, which passes web and mail links to Shell and calls setSource for the rest; QTextBrowser
 * then asks loadResource for the page and its images, read from chm_ or from disk. A link that
 * fails is emitted as linkFailed and shown under the page until the source next changes.
 */
#include "gui/help/HelpWindow.h"

#include "platform/ChmFile.h"
#include "platform/Shell.h"

#include <QFile>
#include <QLabel>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {
const QString kChm = QStringLiteral("chm");
}

HelpBrowser::HelpBrowser(QWidget *parent) : QTextBrowser(parent)
{
    // With both switched off a click only emits anchorClicked, so follow can check the target
    // before the page changes.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, &HelpBrowser::follow);
}

HelpBrowser::~HelpBrowser() = default;

void HelpBrowser::setHelpFile(std::unique_ptr<ChmFile> file) { chm_ = std::move(file); }

QUrl HelpBrowser::chmUrl(const QString &objectPath)
{
    QUrl url;
    url.setScheme(kChm);
    url.setPath(ChmFile::objectPath(objectPath));
    return url;
}

QVariant HelpBrowser::loadResource(int type, const QUrl &name)
{
    QUrl url = name;
    // A page names its images relative to itself: in chm:/A/B.HTM the name c.gif becomes
    // chm:/A/c.gif.
    if (url.isRelative())
        url = source().resolved(url);
    if (url.scheme() == kChm) {
        if (!chm_)
            return {};
        const QByteArray data = chm_->read(url.path());
        // Only a null array counts as not found; an empty one is passed on as a page without
        // content.
        if (data.isNull())
            return {};
        return data;
    }
    if (url.isLocalFile() || url.scheme() == QLatin1String("qrc"))
        return QTextBrowser::loadResource(type, url);
    return {};   // nothing is fetched from the network into the window
}

void HelpBrowser::follow(const QUrl &link)
{
    if (link.scheme() == QLatin1String("http") || link.scheme() == QLatin1String("https")
        || link.scheme() == QLatin1String("mailto")) {
        if (!Shell::openAddress(link.toString()))
            emit linkFailed(QStringLiteral("No web browser took %1.").arg(link.toString()));
        return;
    }
    QUrl target = link.isRelative() ? source().resolved(link) : link;
    if (target.scheme() == kChm) {
        // path() leaves out a #fragment, so a link into the middle of a page is checked by its
        // page alone.
        if (!chm_ || !chm_->contains(target.path())) {
            emit linkFailed(QStringLiteral("%1 is not in the help file.").arg(target.path().mid(1)));
            return;
        }
    } else if (target.isLocalFile() && !QFile::exists(target.toLocalFile())) {
        emit linkFailed(QStringLiteral("The page %1 does not exist.").arg(target.toLocalFile()));
        return;
    }
    setSource(target);
}

HelpWindow::HelpWindow(const QString &title, QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("HelpWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(title);
    auto *layout = new QVBoxLayout(this);
    browser_ = new HelpBrowser(this);
    browser_->setObjectName(QStringLiteral("browser"));
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("status"));
    layout->addWidget(browser_, 1);
    layout->addWidget(status_);
    connect(browser_, &HelpBrowser::linkFailed, status_, &QLabel::setText);
    connect(browser_, &QTextBrowser::sourceChanged, status_, [this] { status_->clear(); });
    resize(760, 560);
}

QString HelpWindow::statusText() const { return status_->text(); }
