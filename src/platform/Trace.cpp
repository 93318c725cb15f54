#include "platform/Trace.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

Q_LOGGING_CATEGORY(lcTrace, "crateline.trace")

bool Tracer::debugSwitch(const QStringList &arguments, const QString &currentFolder)
{
    for (int i = 1; i < arguments.size(); ++i) {
        if (arguments.at(i).compare(QLatin1String("/debug"), Qt::CaseInsensitive) == 0)
            return true;
    }
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        const int eq = a.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        QString name = a.left(eq).trimmed();
        if (name.startsWith(QLatin1Char('/')))
            name.remove(0, 1);
        if (name.compare(QLatin1String("debug"), Qt::CaseInsensitive) == 0) {
            if (a.mid(eq + 1).trimmed().toLower() == QLatin1String("y"))
                return true;
            break; // another value leaves the decision to "debug.txt"
        }
    }
    return QFileInfo::exists(QDir(currentFolder).filePath(QStringLiteral("debug.txt")));
}

void Tracer::DebugTrace(const QString &text) const
{
    if (active_)
        write(QStringLiteral("cGenLib.") + text.trimmed());
}

void Tracer::Trace(const QString &text) const
{
    write(text.trimmed());
}

void Tracer::write(const QString &line) const
{
    qCDebug(lcTrace).noquote() << line;
    if (!active_ || file_.isEmpty())
        return;
    QFile f(file_);
    if (f.open(QIODevice::Append | QIODevice::Text)) {
        f.write(QDateTime::currentDateTime().toString(Qt::ISODateWithMs).toUtf8());
        f.write(" ");
        f.write(line.left(1999).toUtf8());
        f.write("\n");
    }
}
