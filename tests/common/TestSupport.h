#pragma once
#include <QString>

// Where the tests' small input files live.
inline QString fixturePath(const QString &name)
{
    return QStringLiteral(CRATELINE_FIXTURES_DIR "/") + name;
}

// Keeps a file from being removed: a read-only folder, or for root (whom
// permissions do not bind) the immutable attribute. False when neither works.
bool holdInPlace(const QString &file, bool hold);
