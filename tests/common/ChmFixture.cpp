#include "common/ChmFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

QByteArray TinyGif()
{
    static const unsigned char gif[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00,
                                        0x00, 0x00, 0x00, 0x00, 0xff, 0xff, 0xff, 0x21, 0xf9, 0x04, 0x01, 0x00,
                                        0x00, 0x00, 0x00, 0x2c, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00,
                                        0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3b};
    return QByteArray(reinterpret_cast<const char *>(gif), sizeof gif);
}

QString BuildChmFixture(const QString &folder, const QString &fileName,
                        const QList<QPair<QString, QByteArray>> &files, QString *error)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("chmcmd"));
    if (tool.isEmpty()) {
        *error = QStringLiteral("chmcmd is not installed (Debian fp-utils; scripts/install-deps)");
        return {};
    }
    const QDir dir(folder);
    const QString source = dir.filePath(QStringLiteral("chm-source"));
    QDir().mkpath(source);
    QString project = QStringLiteral("[OPTIONS]\nCompiled file=%1\nDefault topic=%2\nTitle=Fixture\n\n[FILES]\n")
                          .arg(dir.filePath(fileName), files.isEmpty() ? QString() : files.front().first);
    for (const auto &[name, data] : files) {
        const QString path = source + QLatin1Char('/') + name;
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size()) {
            *error = QStringLiteral("cannot write ") + path;
            return {};
        }
        project += name + QLatin1Char('\n');
    }
    const QString hhp = source + QStringLiteral("/fixture.hhp");
    QFile p(hhp);
    if (!p.open(QIODevice::WriteOnly) || p.write(project.toUtf8()) < 0) {
        *error = QStringLiteral("cannot write ") + hhp;
        return {};
    }
    p.close();
    QProcess run;
    run.setWorkingDirectory(source);
    run.start(tool, {hhp});
    if (!run.waitForFinished(60000) || run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0) {
        *error = QStringLiteral("chmcmd failed: ") + QString::fromLocal8Bit(run.readAllStandardOutput())
                 + QString::fromLocal8Bit(run.readAllStandardError());
        return {};
    }
    const QString out = dir.filePath(fileName);
    if (!QFileInfo(out).isFile()) {
        *error = QStringLiteral("chmcmd wrote no ") + out;
        return {};
    }
    return out;
}

QString BuildReferenceHelpFixture(const QString &folder, QString *error)
{
    return BuildChmFixture(
        folder, QStringLiteral("DMMTC.CHM"),
        {{QStringLiteral("DMMTC.HTM"),
          "<html><head><title>Contents</title></head><body><h1>Reference contents</h1>"
          "<p><a href=\"235.HTM\">235 Letters</a></p></body></html>"},
         {QStringLiteral("235.HTM"),
          "<html><head><title>235</title></head><body><h1>235 Letters</h1>"
          "<p>Sortation of letters <img src=\"img/dot.gif\" width=\"1\" height=\"1\"></p>"
          "<p><a href=\"M010.HTM\">Mailable items</a> <a href=\"MISSING.HTM\">gone</a></p></body></html>"},
         {QStringLiteral("M010.HTM"),
          "<html><body><h1>M010 Mailable Items</h1></body></html>"},
         {QStringLiteral("img/dot.gif"), TinyGif()}},
        error);
}
