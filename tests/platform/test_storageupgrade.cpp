// Two programs opening one data file whose table has an older structure at
// the same time (this executable, started again with "--child").
#include "platform/StorageTable.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <sqlite3.h>

#include <cstdio>

using namespace storage;

namespace {

struct item {
    int32_t ID = 0;
    QString CODE;
    QString NAME;
    uint8_t KIND = 0;

    static constexpr Key<item> ID_KEY{"ID_KEY"};
    static constexpr Key<item> CODE_KEY{"CODE_KEY"};
};

// Version 3: LABEL became NAME, KIND was added.
const Layout<item> &itemLayout()
{
    static const Layout<item> l = Layout<item>(QStringLiteral("item"), QStringLiteral("ITM"), 3)
                                      .long_("ID", &item::ID)
                                      .string("CODE", &item::CODE, 8)
                                      .string("NAME", &item::NAME, 20)
                                      .formerly({QStringLiteral("LABEL")})
                                      .byte("KIND", &item::KIND)
                                      .defaultWhenAdded(7)
                                      .key(item::ID_KEY, "itm:id_key", {QStringLiteral("ID")}, Unique | Numbering)
                                      .key(item::CODE_KEY, "itm:code_key", {QStringLiteral("CODE")}, Unique);
    return l;
}

constexpr int kRows = 2000;

// A file of version 2, with LABEL where version 3 has NAME.
bool writeOldFile(const QString &path)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK)
        return false;
    QByteArray sql = "CREATE TABLE item (ID INTEGER, CODE TEXT, LABEL TEXT);"
                     "CREATE TABLE table_versions (name TEXT PRIMARY KEY, version INTEGER NOT NULL);"
                     "INSERT INTO table_versions VALUES ('item', 2);"
                     "BEGIN;";
    for (int i = 1; i <= kRows; ++i)
        sql += QStringLiteral("INSERT INTO item VALUES (%1, 'C%1', 'label %1');").arg(i).toUtf8();
    sql += "COMMIT;";
    const bool ok = sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

// Opens the file and its table as a start-up does, once the "go" file is there.
int runChild(const QString &path, const QString &go)
{
    while (!QFileInfo::exists(go))
        QThread::usleep(200);
    DataFile f(path);
    if (!f.open(false)) {
        std::fprintf(stderr, "%s\n", qPrintable(f.lastError().summary()));
        return 1;
    }
    std::printf("open\n");
    std::fflush(stdout);
    Table<item> t(f, itemLayout());
    if (!t.open()) {
        std::fprintf(stderr, "%s\n", qPrintable(t.lastError().summary()));
        return 1;
    }
    return 0;
}

} // namespace

class TestStorageUpgrade : public QObject {
    Q_OBJECT
private slots:
    // Both read the structure while a third program holds the write lock,
    // then upgrade one after the other: the second finds the work done.
    void twoProgramsUpgradeOneFile()
    {
        for (int round = 0; round < 3; ++round) {
            QTemporaryDir dir;
            const QString path = dir.filePath(QStringLiteral("old.tps"));
            QVERIFY(writeOldFile(path));
            sqlite3 *holder = nullptr;
            QCOMPARE(sqlite3_open(path.toUtf8().constData(), &holder), SQLITE_OK);
            QCOMPARE(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

            const QString go = dir.filePath(QStringLiteral("go"));
            QList<QProcess *> children;
            for (int i = 0; i < 2; ++i) {
                auto *p = new QProcess(this);
                p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), path, go});
                QVERIFY(p->waitForStarted());
                children << p;
            }
            QFile g(go);
            QVERIFY(g.open(QIODevice::WriteOnly));
            g.close();
            for (QProcess *p : children)
                QVERIFY2(p->waitForReadyRead(30000), "a child did not open the file");
            // Let both reach the lock before it goes.
            QThread::msleep(300);
            QCOMPARE(sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(holder);

            for (QProcess *p : children) {
                QVERIFY(p->waitForFinished(60000));
                QVERIFY2(p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0,
                         qPrintable(QString::fromLocal8Bit(p->readAllStandardError())));
                delete p;
            }

            DataFile f(path);
            Table<item> t(f, itemLayout());
            QVERIFY2(t.open(), qPrintable(t.lastError().summary()));
            QCOMPARE(f.storedVersion(QStringLiteral("item")), 3);
            QCOMPARE(t.count(), int64_t(kRows));
            auto c = t.inFileOrder();
            item r;
            int n = 0;
            while (c.next(r)) {
                ++n;
                QCOMPARE(r.ID, n);
                QCOMPARE(r.NAME, QStringLiteral("label %1").arg(n));
                QCOMPARE(r.KIND, uint8_t(7));
            }
            QCOMPARE(n, kRows);
            QVERIFY(!f.tableExists(QStringLiteral("item__upgrade")));
        }
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 4 && qstrcmp(argv[1], "--child") == 0)
        return runChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    TestStorageUpgrade t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_storageupgrade.moc"
