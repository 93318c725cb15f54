#pragma once
#include "core/support/SupportLinks.h"

#include <QString>
#include <vector>

class QAbstractButton;
class QWidget;
class HelpWindow;
struct AppContext;

// The user guide: HTML pages in the folder "help" of the shipped data.
QString UserGuideFolder();
// Pages of the guide per window.
namespace GuidePage {
inline constexpr const char *Index = "index.html";
inline constexpr const char *JobWindow = "jobwindow.html";
inline constexpr const char *JobList = "joblist.html";       // job list, job picker, job form
inline constexpr const char *TagForm = "tagform.html";
inline constexpr const char *TagFormats = "tagformats.html"; // tag formats, direct printer list
inline constexpr const char *Settings = "settings.html";
inline constexpr const char *Maintenance = "maintenance.html"; // purge and reindex
} // namespace GuidePage
// Opens a page of the guide in the user's browser, or in a help window when
// no browser takes it; a missing page says so. The help window, when one
// was opened.
HelpWindow *OpenUserGuide(AppContext &ctx, const QString &page = QLatin1String(GuidePage::Index),
                          QWidget *parent = nullptr);

// A window's Help button: opens that page of the guide.
void ConnectHelpButton(AppContext &ctx, QAbstractButton *button, const char *page);

// Shows a topic of the reference help file in a help window, or says why
// it cannot (the contact message when the product is not installed).
HelpWindow *ShowVandrelTopic(AppContext &ctx, const QString &topic, QWidget *parent = nullptr);
// Starts the reference program in its folder, or says why it cannot.
bool RunVandrel(AppContext &ctx);

// Which of the two sites a page is on.
enum class Site { Web, Support };
// The site's address; blank when it is not set.
QString siteAddress(const AppContext &ctx, Site site);
// "Set the web site's address: the setting WebSite in section ..."
QString siteMissingText(const AppContext &ctx, Site site);
// Opens a page of a site in the browser; says which setting to fill when
// the site is not set, or that no browser took the address.
bool OpenSitePage(AppContext &ctx, Site site, const QString &path, const QString &title);

// Shows the values a form asks for, with a button to copy them; true when
// the user goes on to the page.
bool ShowPreparedValues(const QString &title, const QString &intro, const std::vector<PreparedValue> &values,
                        QWidget *parent = nullptr);

// The question form: its values, then the page of the support site.
void SubmitQuestion(AppContext &ctx, QWidget *parent = nullptr);
// The destination files' pages of the labeling-list check.
void OpenDestinationUpdatePage(AppContext &ctx);
void RequestDestinationCD(AppContext &ctx, QWidget *parent = nullptr);
