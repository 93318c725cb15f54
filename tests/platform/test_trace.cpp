/*
 * Checks when debug tracing counts as switched on, by an argument or by a debug.txt in a given
 * folder, and what then reaches the trace file. The switch tests call the static
 * Tracer::debugSwitch with a fresh temporary folder, while the last test drives one Tracer object
 * first inactive, then active.
 */
#include "platform/Trace.h"

#include "common/TestSupport.h"
#include "common/XdgSandbox.h"

#include <QTemporaryDir>
#include <QtTest>

class TestTrace : public QObject {
    Q_OBJECT
private slots:
    void debugSwitch_data();
    void debugSwitch();
    void debugTxtInFolder();
    void traceWritesWhateverTheSwitch();
};

void TestTrace::debugSwitch_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("on");
    QTest::newRow("nothing") << QStringList{"crateline"} << false;
    QTest::newRow("/debug") << QStringList{"crateline", "/Q", "/debug"} << true;
    QTest::newRow("/DEBUG") << QStringList{"crateline", "/DEBUG"} << true;
    QTest::newRow("debug=y") << QStringList{"crateline", "debug=y"} << true;
    QTest::newRow("debug=Y") << QStringList{"crateline", "debug=Y"} << true;
    // The blank after the value is tolerated, while the longer word "yes" in the next row does not
    // count as "y".
    QTest::newRow("DEBUG=y ") << QStringList{"crateline", "DEBUG=y "} << true;
    QTest::newRow("debug=yes") << QStringList{"crateline", "debug=yes"} << false;
    QTest::newRow("debug=n") << QStringList{"crateline", "debug=n"} << false;
    // The first argument is the program's own name, so a switch found there must not count.
    QTest::newRow("program name only") << QStringList{"/debug"} << false;
}

void TestTrace::debugSwitch()
{
    QFETCH(QStringList, args);
    QFETCH(bool, on);
    QTemporaryDir dir;
    QCOMPARE(Tracer::debugSwitch(args, dir.path()), on);
}

void TestTrace::debugTxtInFolder()
{
    QTemporaryDir dir;
    QVERIFY(!Tracer::debugSwitch({"crateline"}, dir.path()));
    QVERIFY(writeTextFile(dir.filePath(QStringLiteral("debug.txt")), QByteArray()));
    QVERIFY(Tracer::debugSwitch({"crateline"}, dir.path()));
    // another value of the parameter does not stop the file's test
    QVERIFY(Tracer::debugSwitch({"crateline", "debug=n"}, dir.path()));
    QVERIFY(Tracer::debugSwitch({"crateline", "debug=yes"}, dir.path()));
}

void TestTrace::traceWritesWhateverTheSwitch()
{
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("t.log"));
    Tracer t;
    t.setTraceFile(log);
    QLoggingCategory::setFilterRules(QStringLiteral("crateline.trace.debug=true"));
    // Must come before the call: Qt Test fails the test if the announced message does not arrive,
    // which proves that an inactive Tracer still passes Trace text to Qt's logging.
    QTest::ignoreMessage(QtDebugMsg, "sent while off");
    t.Trace(QStringLiteral("sent while off"));
    t.DebugTrace(QStringLiteral("hidden"));
    QVERIFY(readTextFile(log).isEmpty());
    t.setActive(true);
    t.DebugTrace(QStringLiteral("shown  "));
    t.Trace(QStringLiteral("always"));
    const QByteArray text = readTextFile(log);
    // DebugTrace puts "cGenLib." before its text, and the two trailing blanks of "shown  " are
    // gone.
    QVERIFY(text.contains(" cGenLib.shown\n"));
    QVERIFY(text.contains(" always\n"));
    QVERIFY(!text.contains("hidden"));
}

QTEST_GUILESS_MAIN(TestTrace)
#include "test_trace.moc"
