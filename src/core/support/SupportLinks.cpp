#include "core/support/SupportLinks.h"

#include "core/AppContext.h"
#include "core/support/ProgramVersion.h"

#include <QUrl>

namespace SupportPages {

QString pageAddress(const QString &site, const QString &path)
{
    QString s = site.trimmed();
    if (s.isEmpty())
        return {};
    while (s.endsWith(QLatin1Char('/')))
        s.chop(1);
    if (!s.contains(QLatin1String("://")))
        s.prepend(QStringLiteral("https://"));
    if (path.isEmpty())
        return s;
    return path.startsWith(QLatin1Char('/')) ? s + path : s + QLatin1Char('/') + path;
}

QString encoded(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QString latestVersionPath(const QString &versionWithBuild)
{
    return QStringLiteral("/LatestVersion/LatestVersionForQNIProducts.asp?CLBuildVersion=") + encoded(versionWithBuild);
}

} // namespace SupportPages

QString zipDigits(const QString &zip)
{
    QString d;
    for (const QChar c : zip)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            d += c;
    return d;
}

namespace {
QString clip(const QString &s) { return s.trimmed(); }

QString joined(const QString &a, const QString &sep, const QString &b)
{
    return clip(b).isEmpty() ? clip(a) : clip(a) + sep + clip(b);
}
} // namespace

std::vector<PreparedValue> QuestionFormValues(const AppContext &ctx, const CustomerDetails &c)
{
    return {
        {QStringLiteral("p_icf_11"), QStringLiteral("Contact name"), clip(c.CONTACT)},
        {QStringLiteral("p_icf_9"), QStringLiteral("Company"), clip(c.COMPANY)},
        {QStringLiteral("p_userid"), QStringLiteral("E-mail address"), clip(c.EMAIL)},
        {QStringLiteral("p_icf_15"), QStringLiteral("Address line 1"), clip(c.ADDRESS1)},
        {QStringLiteral("p_icf_24"), QStringLiteral("Address line 2"), clip(c.ADDRESS2)},
        {QStringLiteral("p_icf_16"), QStringLiteral("City"), clip(c.CITY)},
        {QStringLiteral("p_icf_17"), QStringLiteral("State"), clip(c.STATE)},
        {QStringLiteral("p_icf_18"), QStringLiteral("ZIP code"), zipDigits(c.ZIPCODE)},
        {QStringLiteral("p_icf_19"), QStringLiteral("D-U-N-S number"), clip(c.DUNS)},
        {QStringLiteral("p_icf_10"), QStringLiteral("Program version"), ProgramVersion(0)},
        {QStringLiteral("p_icf_20"), QStringLiteral("Fax"), clip(c.FAX)},
        {QStringLiteral("p_icf_2"), QStringLiteral("Phone"), joined(c.PHONE, QStringLiteral("  Ext. "), c.EXTENSION)},
        {QStringLiteral("p_prod_lvl1"), QStringLiteral("Product"), QStringLiteral("10")},
        {QStringLiteral("p_icf_22"), QStringLiteral("Data folder"), ctx.folders.DataFolderOf(1)},
        {QStringLiteral("p_icf_23"), QStringLiteral("Program folder"), ctx.folders.ProgramFolderOf(1)},
        {QStringLiteral("p_icf_14"), QStringLiteral("Build number"), QString::number(ProgramBuildNumber())},
    };
}

std::vector<PreparedValue> CdRequestValues(const AppContext &ctx, const CustomerDetails &c)
{
    return {
        {QStringLiteral("Name"), QStringLiteral("Contact name"), clip(c.CONTACT)},
        {QStringLiteral("Company"), QStringLiteral("Company"), clip(c.COMPANY)},
        {QStringLiteral("email"), QStringLiteral("E-mail address"), clip(c.EMAIL)},
        {QStringLiteral("Address"), QStringLiteral("Address"), joined(c.ADDRESS1, QStringLiteral(" "), c.ADDRESS2)},
        {QStringLiteral("City"), QStringLiteral("City"), clip(c.CITY)},
        {QStringLiteral("State"), QStringLiteral("State"), clip(c.STATE)},
        {QStringLiteral("ZIPCode"), QStringLiteral("ZIP code"), zipDigits(c.ZIPCODE)},
        {QStringLiteral("VersionNumber"), QStringLiteral("Program version"), ProgramVersion(1)},
        {QStringLiteral("Telephone"), QStringLiteral("Phone"), joined(c.PHONE, QStringLiteral(" EXT. "), c.EXTENSION)},
        {QStringLiteral("ProductName"), QStringLiteral("Program"),
         clip(ctx.glo.PROGRAM).isEmpty() ? QStringLiteral("Crateline") : clip(ctx.glo.PROGRAM)},
    };
}

QString preparedText(const std::vector<PreparedValue> &values)
{
    QString text;
    for (const PreparedValue &v : values)
        text += v.label + QStringLiteral(": ") + v.value + QLatin1Char('\n');
    return text;
}
