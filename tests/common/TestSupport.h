#pragma once
#include "platform/LabelingLists.h"

#include <QByteArray>
#include <QString>
#include <string_view>

// The bytes as the record readers take them.
inline std::string_view byteView(const QByteArray &b)
{
    return std::string_view(b.constData(), static_cast<size_t>(b.size()));
}

// Keeps a file from being removed: a read-only folder, or for root (whom
// permissions do not bind) the immutable attribute. False when neither works.
bool holdInPlace(const QString &file, bool hold);

// Writes a file with the given text, making its folder; false on failure.
bool writeTextFile(const QString &path, const QByteArray &text);
// The whole file; empty when it cannot be read.
QByteArray readTextFile(const QString &path);
// Adds the line and a line feed at the end of the file; false on failure.
bool appendTextLine(const QString &path, const QByteArray &line);

// The labeling lists shipped with the program, and a copy of them in a
// folder of its own (made as needed), to change at will.
QString sampleListsFolder();
void copySampleLists(const QString &to);
// Lists read from the folder, with their cache in that file.
LabelingLists::Options listOptions(const QString &folder, const QString &cacheFile);
// Loads the lists as the program's start does; false when they do not load.
bool loadLists(LabelingLists &lists);
