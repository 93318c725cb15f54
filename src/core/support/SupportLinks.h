#pragma once
#include "core/settings/SiteSettings.h"

#include <QString>
#include <vector>

struct AppContext;

// The maker's web and support pages, and the values its forms ask for.
namespace SupportPages {
inline constexpr const char *Learning = "/Learning";
inline constexpr const char *Suggestions = "/MakeSuggestions";
inline constexpr const char *FullDownload = "/softwareupdates/crateline.asp";
inline constexpr const char *SupportSession = "/support/gotoassist";
inline constexpr const char *DestinationUpdate = "/softwareupdates/DestinationFileUpdateUtility.htm";
inline constexpr const char *DestinationCd = "/softwareupdates/destination-cd-request.asp";
inline constexpr const char *KnowledgeBase =
    "/cgi-bin/quennell.cfg/php/enduser/std_alp.php?p_lva=&p_li=&p_page=1&p_prod_lvl1=10&p_search_text="
    "&p_new_search=1&p_search_type=3&p_sort_by=dflt";
inline constexpr const char *Question = "/cgi-bin/quennell.cfg/php/enduser/ask.php?p_sid=Hx3oVbtu&p_lva=&p_sp=&p_li=";

// A site's address followed by a path (and query): "https://" in front of a
// bare host, one "/" between them. Blank when the site is blank.
QString pageAddress(const QString &site, const QString &path);
// The latest-version page with this program's version, encoded.
QString latestVersionPath(const QString &versionWithBuild);
// A value for a query: every character but letters, digits and "-._~"
// percent-encoded.
QString encoded(const QString &value);
} // namespace SupportPages

// One value a support form asks for, shown to the user to copy.
struct PreparedValue {
    QString field;  // the form's field name
    QString label;  // what it is
    QString value;
};

// The digits of a ZIP code, in their order.
QString zipDigits(const QString &zip);

// The question form's values: customer details, version and folders.
std::vector<PreparedValue> QuestionFormValues(const AppContext &ctx, const CustomerDetails &c);
// The destination CD request form's values.
std::vector<PreparedValue> CdRequestValues(const AppContext &ctx, const CustomerDetails &c);
// "label: value" lines, for the clipboard.
QString preparedText(const std::vector<PreparedValue> &values);
