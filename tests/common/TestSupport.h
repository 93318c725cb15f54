#pragma once
#include <QString>

// Where the tests' small input files live.
inline QString fixturePath(const QString &name)
{
    return QStringLiteral(CRATELINE_FIXTURES_DIR "/") + name;
}
