// Imports and unpacking into a full or read-only folder: real mounts (a
// small tmpfs, a read-only bind) in a mount namespace of this program's
// own, which stop root too. Where the system allows no mounts, each test
// skips and says why; the injected failures of the other tests stay.
#include "common/ImportBench.h"
#include "common/MailDatWriter.h"
#include "common/MountSandbox.h"
#include "common/ShownTexts.h"
#include "common/ZipBuilding.h"
#include "core/jobs/JobFile.h"
#include "platform/StorageFile.h"
#include "platform/ZipArchive.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>
#include <QtTest>
#include <sqlite3.h>

#include <cerrno>
#include <cstring>

namespace {

QString systemReason(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

// Every entry below root, with the bytes of each file.
QMap<QString, QByteArray> tree(const QString &root)
{
    QMap<QString, QByteArray> out;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        out.insert(QDir(root).relativeFilePath(path),
                   it.fileInfo().isDir() ? QByteArray("/") : f.open(QIODevice::ReadOnly) ? f.readAll() : "?");
    }
    return out;
}

// The names of the entries, but the import's lock and the settings file,
// which an import may make.
QStringList names(const QMap<QString, QByteArray> &t)
{
    QStringList out = t.keys();
    out.removeAll(QStringLiteral(".import.lock"));
    out.removeAll(QStringLiteral("tagtco.ini"));
    return out;
}

// PRAGMA integrity_check of every data file of the folder, through the
// program's own connection (it knows the collation of the keys).
QString integrityOf(const QString &folder)
{
    QStringList out;
    for (const QString &name : QDir(folder).entryList({QStringLiteral("*.tps")}, QDir::Files)) {
        storage::DataFile f(QDir(folder).filePath(name));
        if (!f.open(false)) {
            out << name + QStringLiteral(": ") + f.lastError().summary();
            continue;
        }
        sqlite3_stmt *st = f.statement(QStringLiteral("PRAGMA integrity_check"));
        const QString r = st && sqlite3_step(st) == SQLITE_ROW
                              ? QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)))
                              : f.lastError().summary();
        if (r != QLatin1String("ok"))
            out << name + QStringLiteral(": ") + r;
    }
    return out.join(QLatin1String("; "));
}

} // namespace

class TestFullFolders : public QObject {
    Q_OBJECT
private slots:
    // The job file fills the data folder's disk: the user is told which
    // file and why; no job record, job file, mark or journal stays, the
    // data files are sound, and with room again the same job imports.
    void importIntoAFullDataFolder()
    {
        QTemporaryDir dir;
        const QString data = dir.path() + QStringLiteral("/data");
        ScopedMount disk = ScopedMount::tmpfs(data, 2 << 20);
        if (!disk)
            QSKIP(qPrintable(disk.why()));
        ImportBench b(dir.path());
        b.writeJob("21-1", 3000);
        QVERIFY(fillFileSystem(data, QStringLiteral("filler"), 64 * 1024));
        const QStringList before = names(tree(data));

        QCOMPARE(b.import(), uint8_t(0));
        QVERIFY(!b.messages.shown().empty());
        const QString text = shownTexts(b.messages);
        QVERIFY2(text.contains(data), qPrintable(text));
        QVERIFY2(text.contains(systemReason(ENOSPC)), qPrintable(text));
        QCOMPARE(b.jobRecords(), int64_t(0));
        QCOMPARE(b.jobFiles(), QStringList());
        QCOMPARE(names(tree(data)), before);
        QCOMPARE(integrityOf(data), QString());
        QCOMPARE(integrityOf(JobFile::queueFolder(b.ctx.glo.DATAPATH)), QString());

        QVERIFY(QFile::remove(data + QStringLiteral("/filler")));
        b.messages.clear();
        QCOMPARE(b.import(), uint8_t(1));
        QVERIFY2(b.messages.shown().empty(), qPrintable(shownTexts(b.messages)));
        QCOMPARE(b.jobRecords(), int64_t(1));
        QCOMPARE(b.jobFiles().size(), qsizetype(1));
    }

    // A data folder that became read-only: the user is told which folder
    // and why, and nothing of the job is left.
    void importIntoAReadOnlyDataFolder()
    {
        ImportBench b;
        b.writeJob("21-1", 2);
        const QString data = QDir(b.ctx.glo.DATAPATH).absolutePath();
        const QMap<QString, QByteArray> before = tree(data);
        uint8_t result = 0;
        {
            ScopedMount ro = ScopedMount::readOnly(data);
            if (!ro)
                QSKIP(qPrintable(ro.why()));
            result = b.import();
        }
        QCOMPARE(result, uint8_t(0));
        QVERIFY(!b.messages.shown().empty());
        // The job number cannot be reserved: the standard numbering warning,
        // its error slot naming the folder and the system's reason.
        const auto &shown = b.messages.shown().front();
        QCOMPARE(shown.title, QStringLiteral("Auto Increment Error"));
        QVERIFY2(shown.text.startsWith(QStringLiteral("Attempts to automatically number this record have failed.  Error: "
                                                      "the folder %1 cannot be written: %2")
                                           .arg(data, systemReason(EROFS))),
                 qPrintable(shownTexts(b.messages)));
        QCOMPARE(b.jobRecords(), int64_t(0));
        QCOMPARE(b.jobFiles(), QStringList());
        QCOMPARE(tree(data), before);
    }

    // A zip that expands beyond what its target can hold: the free-space
    // limit stops it, or, where the free space is not known, the failed
    // write does and is named in the system's words. Nothing of the zip
    // stays and the user's own files keep their contents.
    void unpackOntoAFullTarget_data()
    {
        QTest::addColumn<bool>("knowsFreeSpace");
        QTest::newRow("the free-space limit") << true;
        QTest::newRow("the disk fills") << false;
    }
    void unpackOntoAFullTarget()
    {
        QFETCH(bool, knowsFreeSpace);
        QTemporaryDir dir;
        const QString target = dir.path() + QStringLiteral("/import");
        ScopedMount disk = ScopedMount::tmpfs(target, 2 << 20);
        if (!disk)
            QSKIP(qPrintable(disk.why()));
        QVERIFY(writeMailDatFile(target + QStringLiteral("/JOB.HDR"), {"the user's own header"}));
        const QMap<QString, QByteArray> before = tree(target);
        const QString zip = dir.path() + QStringLiteral("/job.zip");
        QVERIFY(writeZip(zip, {{QStringLiteral("JOB.HDR"), QByteArray("new header\r\n")},
                               {QStringLiteral("JOB.SEG"), QByteArray(3 << 20, ' ')}}));

        ZipArchive::UnpackLimits limits = ZipArchive::UnpackLimits::standard();
        if (!knowsFreeSpace)
            limits.freeBytes = {};
        QStringList unpacked;
        QString error;
        QVERIFY(!ZipArchive::unpack(zip, QStringLiteral("*"), target, true, false, &unpacked, &error, limits));
        if (knowsFreeSpace)
            QVERIFY2(error.contains(QStringLiteral("would leave less than 100 MB free on ") + target)
                         && error.contains(QStringLiteral("the member \"JOB.")),
                     qPrintable(error));
        else
            QVERIFY2(error.contains(target + QStringLiteral("/JOB.SEG could not be written: ") + systemReason(ENOSPC)),
                     qPrintable(error));
        QCOMPARE(unpacked, QStringList());
        QCOMPARE(tree(target), before);
    }

    void unpackOntoAReadOnlyTarget()
    {
        QTemporaryDir dir;
        const QString target = dir.path() + QStringLiteral("/import");
        QVERIFY(QDir().mkpath(target));
        QVERIFY(writeMailDatFile(target + QStringLiteral("/JOB.HDR"), {"the user's own header"}));
        const QMap<QString, QByteArray> before = tree(target);
        const QString zip = dir.path() + QStringLiteral("/job.zip");
        QVERIFY(writeZip(zip, {{QStringLiteral("JOB.HDR"), QByteArray("new header\r\n")},
                               {QStringLiteral("JOB.SEG"), QByteArray("new segment\r\n")}}));
        ScopedMount ro = ScopedMount::readOnly(target);
        if (!ro)
            QSKIP(qPrintable(ro.why()));
        QStringList unpacked;
        QString error;
        QVERIFY(!ZipArchive::unpack(zip, QStringLiteral("*"), target, true, false, &unpacked, &error));
        QVERIFY2(error.contains(target) && error.contains(systemReason(EROFS)), qPrintable(error));
        QCOMPARE(unpacked, QStringList());
        QCOMPARE(tree(target), before);
    }
};

int main(int argc, char **argv)
{
    enterMountNamespace();
    QCoreApplication app(argc, argv);
    TestFullFolders t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}

#include "test_fullfolders.moc"
