#pragma once
#include <QString>

class ScriptedMessages;

// Every message shown so far, "title: text" one a line, for failure notes.
QString shownTexts(const ScriptedMessages &messages);
