#pragma once
#include <QString>
#include <utility>
#include <vector>

class Folders;

// Settings of the installation, in "QNIInstall.ini" of the maker's folder.
// Section "Quennell": "WebSite" (the maker's web site), "SupportSite" (its
// support site) and "VandrelProgram" (the reference program's file name in
// the shelf folder). Section "Customer": the details the support forms
// send. No address has a default: a blank one leaves its links disabled.
struct CustomerDetails {
    QString CONTACT;    // 40
    QString COMPANY;    // 40
    QString ADDRESS1;   // 40
    QString ADDRESS2;   // 40
    QString CITY;       // 30
    QString STATE;      // 20
    QString ZIPCODE;    // 14
    QString PHONE;      // 20
    QString EXTENSION;  // 10
    QString FAX;        // 20
    QString EMAIL;      // 50
    QString DUNS;       // 9
};

struct SiteSettings {
    QString webSite;
    QString supportSite;
    QString vandrelProgram;
    CustomerDetails customer;
};

namespace SiteKeys {
inline constexpr const char *Section = "Quennell";
inline constexpr const char *WebSite = "WebSite";
inline constexpr const char *SupportSite = "SupportSite";
inline constexpr const char *VandrelProgram = "VandrelProgram";
inline constexpr const char *CustomerSection = "Customer";
} // namespace SiteKeys

SiteSettings LoadSiteSettings(const Folders &folders);

// The customer keys with their widths, in the form's order.
std::vector<std::pair<const char *, int>> CustomerKeys();

// "the setting WebSite in section [Quennell] of /path/QNIInstall.ini"
QString SiteSettingPlace(const Folders &folders, const char *key);
