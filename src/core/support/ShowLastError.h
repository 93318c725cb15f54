#pragma once
#include <QString>

class Messages;

// Shows the system's text of an error number, " (", the number and ")",
// with the title and the question icon; nothing for 0 unless forced.
void ShowLastError(Messages &messages, int code, const QString &title, bool force = false);
