#pragma once
#include <QIcon>
#include <QString>

// Toolbar pictures of the job window by name: "exit", "new", "open",
// "copy", "delete", "import", "dmm", "views", "print", "save", "tagone",
// "untagone", "tagall", "untagall", "search".
QIcon toolIcon(const QString &name);
