#pragma once
#include <QLoggingCategory>
#include <QString>
#include <QStringList>

Q_DECLARE_LOGGING_CATEGORY(lcTrace)

// The debug trace. DebugTrace writes only while the debug switch is on;
// Trace always writes. Lines go to the logging category "crateline.trace"
// and, while the switch is on and a trace file is set, to that file.
class Tracer {
public:
    // The debug switch: "/debug" on the command line, the parameter
    // "debug=y" (any case), or a file "debug.txt" in the given folder.
    static bool debugSwitch(const QStringList &arguments, const QString &currentFolder);

    void setActive(bool on) { active_ = on; }
    bool active() const { return active_; }
    // Trace file, normally "crlntrace.log" in the data folder.
    void setTraceFile(const QString &path) { file_ = path; }
    const QString &traceFile() const { return file_; }

    // "cGenLib." and the text, when the switch is on.
    void DebugTrace(const QString &text) const;
    // The text, whatever the switch says.
    void Trace(const QString &text) const;

private:
    void write(const QString &line) const;
    bool active_ = false;
    QString file_;
};
