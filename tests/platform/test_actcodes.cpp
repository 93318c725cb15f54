/*
 * Checks how LabelingLists finds, changes and keeps the codes for ZIPs and three-digit prefixes.
 * Lists places the sample files, a cache and the user's code file in the test's own folder, and
 * open() builds a service over them, so a test can drop it, change a file and open it again.
 * Lookups combine the shipped act.txt with the user's file, whose codes win. updMailAct saves to
 * the user's file, and a failed save or a broken line leaves the earlier codes in force.
 */
#include "common/TestSupport.h"
#include "platform/LabelingLists.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

struct Lists {
    explicit Lists(const QTemporaryDir &dir, bool copy = true)
    {
        folder = dir.filePath("lists");
        if (copy)
            copySampleLists(folder);
        options = {folder, dir.filePath("cache.sqlite"), QString(), dir.filePath("act-user.txt")};
    }
    // Each call gives a new object on the same paths, so what survives from one to the next does
    // so through the files.
    std::unique_ptr<LabelingLists> open() const
    {
        auto l = std::make_unique<LabelingLists>(options);
        l->initialize(TYPGQNLLINIT{}, 1);
        return l;
    }
    QString folder;
    LabelingLists::Options options;
};

// ZIP text and code of every row for zip, most specific first.
QStringList actRows(LabelingLists &lists, const QString &zip)
{
    // An empty zip asks for the whole list.
    std::vector<TYPQQNMAILACTINFO> q;
    lists.listMailAct(zip, QString(), q);
    QStringList out;
    for (const auto &r : q)
        out << r.ZIPTEXT + "=" + r.CODE;
    return out;
}

// A file that cannot be opened reads as empty, so a search for text in it fails the test.
QByteArray fileText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestActCodes : public QObject {
    Q_OBJECT

private slots:
    // "021" (a prefix) and "00021" (a ZIP) are two entries in lookups,
    // the full listing, updates and the user's file.
    void leadingZerosKeepTheirWidth()
    {
        QTemporaryDir dir;
        Lists l(dir);
        QVERIFY(appendTextLine(l.folder + "/act.txt", "00021|ZZA"));
        auto lists = l.open();
        QVERIFY2(lists->isLoaded(), qPrintable(lists->lastErrMsg()));
        QCOMPARE(actRows(*lists, "021").value(0), QString("021=BOS"));
        QCOMPARE(actRows(*lists, "00021").value(0), QString("00021=ZZA"));
        QCOMPARE(actRows(*lists, "02139").value(0), QString("021=BOS"));
        const QStringList all = actRows(*lists, "");
        QVERIFY(all.contains("021=BOS"));
        QVERIFY(all.contains("00021=ZZA"));
        QVERIFY(all.indexOf("00021=ZZA") < all.indexOf("021=BOS"));

        // Each update is followed by a lookup of the other entry. Read as numbers, 021 and 00021
        // are both 21, and one code would overwrite the other.
        QCOMPARE(int(lists->updMailAct("00021", "ZZB")), 1);
        QCOMPARE(actRows(*lists, "021").value(0), QString("021=BOS"));
        QCOMPARE(actRows(*lists, "00021").value(0), QString("00021=ZZB"));
        QCOMPARE(int(lists->updMailAct("021", "BOT")), 1);
        QCOMPARE(actRows(*lists, "00021").value(0), QString("00021=ZZB"));
        const QByteArray saved = fileText(l.options.userActFile);
        QVERIFY2(saved.contains("\n00021|ZZB\n") && saved.contains("\n021|BOT\n"), saved.constData());
    }

    // The user's codes live in their own file: a cache built from scratch
    // and a changed shipped list both keep them; the list files stay as shipped.
    void userCodesSurviveCacheAndListUpdates()
    {
        QTemporaryDir dir;
        Lists l(dir);
        const QByteArray shipped = fileText(l.folder + "/act.txt");
        {
            auto lists = l.open();
            QCOMPARE(int(lists->updMailAct("606", "mdx")), 1);
        }
        QCOMPARE(fileText(l.folder + "/act.txt"), shipped);
        QVERIFY(QFile::remove(l.options.cacheFile));
        {
            auto lists = l.open();
            QVERIFY(lists->isLoaded());
            QCOMPARE(actRows(*lists, "606").value(0), QString("606=MDX"));
        }
        // 606 has a user code, 303 has none. The new shipped ORX must stay hidden behind MDX,
        // while ATX must show, which proves that the changed list was read.
        QByteArray changed = shipped;
        changed.replace("606|ORD", "606|ORX").replace("303|ATL", "303|ATX");
        QVERIFY(writeTextFile(l.folder + "/act.txt", changed));
        auto lists = l.open();
        QVERIFY(lists->updateProblem().isEmpty());
        QCOMPARE(actRows(*lists, "606").value(0), QString("606=MDX"));
        QCOMPARE(actRows(*lists, "303").value(0), QString("303=ATX"));
    }

    // A code that cannot be saved in the user's file changes nothing.
    void failedUpdateChangesNothing()
    {
        QTemporaryDir dir;
        Lists l(dir);
        // Nothing can be created below a regular file, so the save fails whatever rights the test
        // runs with.
        QVERIFY(writeTextFile(dir.filePath("blocker"), "a file where a folder should be"));
        l.options.userActFile = dir.filePath("blocker/act-user.txt");
        auto lists = l.open();
        QVERIFY(lists->isLoaded());
        QCOMPARE(int(lists->updMailAct("606", "MDX")), 0);
        QCOMPARE(lists->lastErrNo(), int32_t(LabelingLists::UserFileFailed));
        QVERIFY(lists->lastErrMsg().contains("act-user.txt"));
        QCOMPARE(actRows(*lists, "606").value(0), QString("606=ORD"));
        // Reading the files again must not bring up the code that failed to save.
        QCOMPARE(int(lists->requestOnDemandDownload(1, 1)), 1);
        QCOMPARE(actRows(*lists, "606").value(0), QString("606=ORD"));
    }

    // A broken line in the user's file is named; the lists read before stay.
    void brokenUserFileKeepsTheLists()
    {
        QTemporaryDir dir;
        Lists l(dir);
        auto lists = l.open();
        QCOMPARE(int(lists->updMailAct("606", "MDX")), 1);
        QVERIFY(appendTextLine(l.options.userActFile, "6060|MDY"));
        QCOMPARE(int(lists->requestOnDemandDownload(1, 1)), 1);
        QVERIFY2(lists->updateProblem().contains("act-user.txt, line 4"), qPrintable(lists->updateProblem()));
        QCOMPARE(actRows(*lists, "606").value(0), QString("606=MDX"));
    }
};

QTEST_GUILESS_MAIN(TestActCodes)
#include "test_actcodes.moc"
