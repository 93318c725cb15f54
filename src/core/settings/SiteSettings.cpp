#include "core/settings/SiteSettings.h"

#include "platform/Folders.h"
#include "platform/ProfileFile.h"

std::vector<std::pair<const char *, int>> CustomerKeys()
{
    return {{"Contact", 40}, {"Company", 40}, {"Address1", 40}, {"Address2", 40},
            {"City", 30},    {"State", 20},   {"ZIP", 14},      {"Phone", 20},
            {"Extension", 10}, {"Fax", 20},   {"EMail", 50},    {"DUNS", 9}};
}

SiteSettings LoadSiteSettings(const Folders &folders)
{
    const ProfileFile file(folders.installFile());
    const QString section = QLatin1String(SiteKeys::Section);
    SiteSettings s;
    s.webSite = file.get(section, QLatin1String(SiteKeys::WebSite)).left(50);
    s.supportSite = file.get(section, QLatin1String(SiteKeys::SupportSite)).left(100);
    s.vandrelProgram = file.get(section, QLatin1String(SiteKeys::VandrelProgram)).left(64);
    CustomerDetails &c = s.customer;
    QString *fields[] = {&c.CONTACT, &c.COMPANY, &c.ADDRESS1, &c.ADDRESS2, &c.CITY, &c.STATE,
                         &c.ZIPCODE, &c.PHONE,   &c.EXTENSION, &c.FAX,    &c.EMAIL, &c.DUNS};
    const auto keys = CustomerKeys();
    for (size_t i = 0; i < keys.size(); ++i)
        *fields[i] = file.get(QLatin1String(SiteKeys::CustomerSection), QLatin1String(keys[i].first))
                         .left(keys[i].second);
    return s;
}

QString SiteSettingPlace(const Folders &folders, const char *key)
{
    return QStringLiteral("the setting %1 in section [%2] of %3")
        .arg(QLatin1String(key), QLatin1String(SiteKeys::Section), folders.installFile());
}
