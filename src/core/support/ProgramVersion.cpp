#include "core/support/ProgramVersion.h"

namespace {
constexpr int kMajor = 11;
constexpr int kMinor = 23;
constexpr int kRevision = 1;
constexpr int kBuild = 2;
}

QString ProgramVersion(int withBuild)
{
    QString text = QStringLiteral("%1.%2.%3").arg(kMajor).arg(kMinor, 2, 10, QLatin1Char('0'))
                       .arg(kRevision, 2, 10, QLatin1Char('0'));
    if (withBuild != 0)
        text += QStringLiteral(".%1").arg(kBuild, 2, 10, QLatin1Char('0'));
    return text;
}

int ProgramBuildNumber() { return kBuild; }

QDate ProgramBuildDate() { return QDate(2023, 3, 21); }
