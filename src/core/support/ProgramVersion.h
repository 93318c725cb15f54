#pragma once
#include <QDate>
#include <QString>

// The program's identity: ProgramVersion(0) is "11.23.01", ProgramVersion(1)
// adds the build number.
QString ProgramVersion(int withBuild);
int ProgramBuildNumber();
QDate ProgramBuildDate();
