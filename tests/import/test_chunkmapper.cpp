/*
 * Runs ChunkMapper through its life cycle with a mapping that turns records into upper case. The
 * calls go start(), then add() for the records with take() in between or not, then flush() for
 * what is left; discard() or release() ends a run, and start() may follow. Mapping may happen on
 * worker threads, while the take callbacks fill plain local variables without a lock.
 */
#include "import/ChunkMapper.h"

#include <QtTest>

#include <atomic>
#include <string>

namespace {
// The mapped record, with the thread that mapped it so a test can tell whether a worker did the
// work.
struct Item {
    std::string text;
    std::thread::id by;
};

// The counter is atomic because several workers may run the same function at once. It is held by
// pointer, so it must outlive the mapping; without one nothing is counted.
ChunkMapper<Item>::Map upperCase(std::atomic<int> *mapped = nullptr)
{
    return [mapped](const RecordChunk &chunk, std::vector<Item> &items) {
        // Item i belongs to record i. The items are written by index and not appended, so the
        // vector must already hold at least chunk.size() of them.
        for (size_t i = 0; i < chunk.size(); ++i) {
            const std::string_view r = chunk.record(i);
            items[i].text.assign(r.begin(), r.end());
            // toupper() is undefined for negative values, which a plain char above 127 can be;
            // hence the cast.
            for (char &c : items[i].text)
                c = char(std::toupper(static_cast<unsigned char>(c)));
            items[i].by = std::this_thread::get_id();
            if (mapped)
                ++*mapped;
        }
    };
}

// The number of x's runs from 0 to 6, so neighbouring records differ in length: record(9) is
// "recxx9" and expected(9) is "RECXX9".
std::string record(int i) { return "rec" + std::string(size_t(i % 7), 'x') + std::to_string(i); }
std::string expected(int i) { return "REC" + std::string(size_t(i % 7), 'X') + std::to_string(i); }
} // namespace

class TestChunkMapper : public QObject {
    Q_OBJECT
private slots:
    void itemsComeBackInInputOrder_data()
    {
        QTest::addColumn<unsigned>("threads");
        QTest::addColumn<int>("records");
        QTest::newRow("inline") << 0u << 1000;
        QTest::newRow("one worker") << 1u << 1000;
        QTest::newRow("three workers") << 3u << 5003;   // a partial last chunk
        QTest::newRow("fewer than a chunk") << 3u << 5;
        QTest::newRow("none") << 2u << 0;
    }
    // Whatever thread maps a chunk, every record is taken once, in order,
    // with its own text; records of different lengths keep their bounds.
    void itemsComeBackInInputOrder()
    {
        QFETCH(unsigned, threads);
        QFETCH(int, records);
        ChunkMapper<Item> m(threads);
        m.start(upperCase());
        std::vector<std::string> taken;
        bool otherThread = false;
        auto take = [&](Item &it) {
            taken.push_back(it.text);
            otherThread = otherThread || it.by != std::this_thread::get_id();
            return true;
        };
        for (int i = 0; i < records; ++i) {
            m.add(record(i));
            // A take may find nothing finished yet and must still return true; flush() hands over
            // the rest.
            QVERIFY(m.take(take));
        }
        QVERIFY(m.flush(take));
        QCOMPARE(int(taken.size()), records);
        for (int i = 0; i < records; ++i)
            QCOMPARE(taken[size_t(i)], expected(i));
        // Without threads the caller maps everything itself; with them even five records, less
        // than a chunk, must be mapped by a worker.
        QCOMPARE(otherThread, threads > 0 && records > 0);
    }

    // A take that refuses stops at that item; the next start begins clean.
    void aRefusedItemStopsTheTaking()
    {
        ChunkMapper<Item> m(3);
        m.start(upperCase());
        int seen = 0;
        // Accepts 299 items and refuses the 300th. A further call would raise seen above 300,
        // which the check below would catch.
        auto take = [&](Item &) { return ++seen < 300; };
        bool ok = true;
        for (int i = 0; i < 2000 && ok; ++i) {
            m.add(record(i));
            ok = m.take(take);
        }
        // Whether the refusal comes in the loop or in the flush depends on how fast the workers
        // are.
        if (ok)
            ok = m.flush(take);
        QVERIFY(!ok);
        QCOMPARE(seen, 300);
        m.discard();

        m.start(upperCase());
        std::vector<std::string> taken;
        for (int i = 0; i < 300; ++i)
            m.add(record(i));
        QVERIFY(m.flush([&](Item &it) { taken.push_back(it.text); return true; }));
        QCOMPARE(int(taken.size()), 300);
        QCOMPARE(taken.front(), expected(0));
        QCOMPARE(taken.back(), expected(299));
    }

    // Discarding waits for the chunks out, so nothing is mapped after it,
    // and takes none of them.
    void discardWaitsAndDropsEverything()
    {
        std::atomic<int> mapped{0};
        ChunkMapper<Item> m(3);
        m.start(upperCase(&mapped));
        for (int i = 0; i < 1000; ++i)
            m.add(record(i));
        m.discard();
        const int after = mapped.load();
        // Chunks not yet mapped may be dropped, so any count up to 1000 is right.
        QVERIFY(after <= 1000);
        int taken = 0;
        QVERIFY(m.flush([&](Item &) { ++taken; return true; }));
        QCOMPARE(taken, 0);
        // Gives a worker that is still running time to change the counter and be found out.
        QTest::qWait(20);
        QCOMPARE(mapped.load(), after);
    }

    // After release() (threads ended, chunks freed) the mapper starts anew.
    void releasedMapperStartsAgain()
    {
        ChunkMapper<Item> m(2);
        for (int round = 0; round < 2; ++round) {
            m.start(upperCase());
            std::vector<std::string> taken;
            auto take = [&](Item &it) { taken.push_back(it.text); return true; };
            for (int i = 0; i < 700; ++i) {
                m.add(record(i));
                QVERIFY(m.take(take));
            }
            QVERIFY(m.flush(take));
            QCOMPARE(int(taken.size()), 700);
            QCOMPARE(taken[699], expected(699));
            m.release();
        }
    }
};

QTEST_GUILESS_MAIN(TestChunkMapper)
#include "test_chunkmapper.moc"
