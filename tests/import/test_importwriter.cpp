/*
 * Drives ImportWriter with small tasks that record the rows they are given, and checks order,
 * failure and waiting. A test fills the row from nextRow(), hands a task over with post(), and
 * calls settle() before it reads what the tasks wrote, because the vectors they fill have no lock.
 * A task fails by returning a non-empty text, which failure() then keeps until reset().
 */
#include "import/ImportWriter.h"

#include <QtTest>

#include <atomic>
#include <future>
#include <thread>

namespace {
// Writes n both as text at the start of the bytes and as the single value, so that a task can tell
// whether the two parts belong to the same row. With n = 42 and the default size, bytes is "42"
// and six blanks, and values is {42}.
void fill(storage::StoredRow &row, int n, size_t size = 8)
{
    row.bytes.assign(size, ' ');
    row.bytes.replace(0, std::to_string(n).size(), std::to_string(n));
    row.values.assign(1, n);
}
} // namespace

class TestImportWriter : public QObject {
    Q_OBJECT
private slots:
    // Tasks run in the order posted, each with the row filled before it.
    void tasksRunInOrderWithTheirRows()
    {
        ImportWriter w;
        std::vector<int> seen;
        for (int i = 0; i < 1000; ++i) {
            fill(w.nextRow(), i);
            QVERIFY(w.post([&seen](const storage::StoredRow &row) {
                if (std::to_string(row.values[0]) != row.bytes.substr(0, std::to_string(row.values[0]).size()))
                    return QStringLiteral("row bytes do not match");
                seen.push_back(int(row.values[0]));
                return QString();
            }));
        }
        QVERIFY(w.settle());
        QCOMPARE(int(seen.size()), 1000);
        for (int i = 0; i < 1000; ++i)
            QCOMPARE(seen[size_t(i)], i);
    }

    // After a failed task the later ones are dropped, posts and settle
    // report it, and reset() makes the writer usable again.
    void aFailureDropsTheRest()
    {
        ImportWriter w;
        std::atomic<int> ran{0};
        bool posted = true;
        // The loop ends when post() returns false. That may happen some way past task 100, since
        // posting can run ahead of the tasks.
        for (int i = 0; i < 2000 && posted; ++i)
            posted = w.post([&ran, i](const storage::StoredRow &) {
                ++ran;
                return i == 100 ? QStringLiteral("disk full at %1").arg(i) : QString();
            });
        QVERIFY(!w.settle());
        QCOMPARE(w.failure(), QStringLiteral("disk full at 100"));
        // Tasks 0 to 100 ran, the failing one included, which makes 101. The task posted after
        // reset() brings it to 102.
        QCOMPARE(ran.load(), 101);
        QVERIFY(!w.post([](const storage::StoredRow &) { return QString(); }));
        w.reset();
        QVERIFY(w.failure().isEmpty());
        QVERIFY(w.post([&ran](const storage::StoredRow &) { ++ran; return QString(); }));
        QVERIFY(w.settle());
        QCOMPARE(ran.load(), 102);
    }

    // While a long task runs the stage may post on: the fixed queue's
    // rows, and beyond it what the run-ahead limit holds; then post() waits.
    void postsWaitAtTheirLimit_data()
    {
        QTest::addColumn<size_t>("runAhead");
        QTest::newRow("fixed queue only") << size_t(0);
        QTest::newRow("8 MB ahead") << size_t(8) * 1024 * 1024;
    }
    void postsWaitAtTheirLimit()
    {
        QFETCH(size_t, runAhead);
        ImportWriter w;
        w.setRunAhead(runAhead);
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        // This first task blocks until the promise is set, so nothing behind it is taken off and
        // the rows pile up to the limit.
        QVERIFY(w.post([released](const storage::StoredRow &) {
            released.wait();
            return QString();
        }));
        constexpr size_t kRowBytes = 4096;
        constexpr int kRows = 6000;   // more than either limit holds
        std::atomic<int> posted{0};
        std::vector<int> seen;
        std::thread stage([&] {
            for (int i = 0; i < kRows; ++i) {
                fill(w.nextRow(), i, kRowBytes);
                w.post([&seen](const storage::StoredRow &row) {
                    seen.push_back(int(row.values[0]));
                    return QString();
                });
                ++posted;
            }
        });
        // With 8 MB ahead and rows of 4096 bytes, 2048 rows fit, unless the fixed queue holds
        // more. The upper bound adds the slack to that; the lower bound takes nine tenths of the
        // run-ahead, 1843 rows, to leave room for overhead per row.
        const int fixedRows = int(ImportWriter::kQueued * ImportWriter::kBatch);
        const int slack = 2 * int(ImportWriter::kBatch) + 1;   // the batch being filled and the one handed
        const int limit = std::max(fixedRows, int(runAhead / kRowBytes)) + slack;
        const int reach = std::max(fixedRows, int(runAhead / kRowBytes) * 9 / 10);
        QTRY_VERIFY_WITH_TIMEOUT(posted.load() >= reach, 20000);
        int last = -1;
        // Each poll stores the current count and compares it with the one before, so this passes
        // once the count has stood still between two polls. The start value -1 keeps the first
        // poll from passing.
        QTRY_VERIFY_WITH_TIMEOUT(std::exchange(last, posted.load()) == posted.load(), 20000);
        QVERIFY2(posted.load() <= limit, qPrintable(QStringLiteral("%1 rows waited, at most %2 may").arg(posted.load()).arg(limit)));
        // The release has to come before join(): the stage thread is waiting inside post() and
        // could not end otherwise.
        release.set_value();
        stage.join();
        QVERIFY(w.settle());
        QCOMPARE(int(seen.size()), kRows);
        for (int i = 0; i < kRows; ++i)
            QCOMPARE(seen[size_t(i)], i);
    }
};

QTEST_GUILESS_MAIN(TestImportWriter)
#include "test_importwriter.moc"
