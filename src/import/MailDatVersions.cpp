#include "import/MailDatVersions.h"

#include "import/ColumnMap.h"
#include "platform/Text.h"

#include <array>

namespace {

constexpr std::array<std::string_view, kMailDatVersionCount - 1> kCodes = {
    "98-1", "98-2", "00-1", "02-1", "02-2", "05-1", "05-2", "07-1", "08-1", "08-2",
    "09-1", "11-1", "11-2", "12-1", "12-2", "13-1", "14-1", "14-2", "15-1", "17-1",
    "17-2", "18-1", "19-1", "21-1", "22-1", "23-1", "24-1", "25-1", "26-1",
};

} // namespace

std::string_view mailDatVersionCode(MailDatVersion v)
{
    auto i = static_cast<size_t>(v);
    return i < kCodes.size() ? kCodes[i] : std::string_view();
}

MailDatVersion mailDatVersionIndex(std::string_view code)
{
    if (code.size() == 4) {
        for (size_t i = 0; i < kCodes.size(); ++i)
            if (kCodes[i] == code)
                return static_cast<MailDatVersion>(i);
    }
    return MailDatVersion::Other;
}

MailDatVersion mailDatVersionIndex(const QString &code)
{
    return mailDatVersionIndex(std::string_view(code.toLatin1().constData()));
}

bool isKnownMailDatVersion(std::string_view code)
{
    return mailDatVersionIndex(code) != MailDatVersion::Other;
}

bool IsOldMailDatVersion(std::string_view code)
{
    if (text::isBlank(code))
        return true;
    return oldVersions().contains(mailDatVersionIndex(code));
}

bool IsOldMailDatVersion(const QString &code)
{
    return IsOldMailDatVersion(std::string_view(code.toLatin1().constData()));
}

bool MatchesLevelList(std::string_view code)
{
    return levelListVersions().contains(mailDatVersionIndex(code));
}

bool MatchesLevelList(const QString &code)
{
    return MatchesLevelList(std::string_view(code.toLatin1().constData()));
}
