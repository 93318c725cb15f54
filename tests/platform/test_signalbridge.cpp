#include "platform/SignalBridge.h"

#include "common/TestSupport.h"
#include "common/XdgSandbox.h"

#include <QFileInfo>
#include <QLocalSocket>
#include <QtTest>

class TestSignalBridge : public QObject {
    Q_OBJECT
private slots:
    void signalsArriveAndAreFetchedInOrder();
    void garbledLinesIgnored();
    void secondRunGetsItsOwnName();
    void signOffRemovesSocket();
    void staleSocketReplaced();
};

namespace {
BridgeSignOn signOnRecord()
{
    BridgeSignOn g;
    g.MYCOMPLETEEXEPATH = QStringLiteral("/opt/crateline/crateline");
    g.MYAPPLICATIONCODE = 1;
    return g;
}

bool sendLines(const QString &server, const QByteArray &lines)
{
    QLocalSocket s;
    s.connectToServer(server);
    if (!s.waitForConnected(2000))
        return false;
    s.write(lines);
    s.flush();
    return s.waitForBytesWritten(2000) || s.bytesToWrite() == 0;
}
} // namespace

void TestSignalBridge::signalsArriveAndAreFetchedInOrder()
{
    XdgSandbox x;
    LocalSignalBridge b;
    int arrived = 0;
    QCOMPARE(b.SIGNON(signOnRecord(), [&] { ++arrived; }), 0);
    QVERIFY(b.listeningName().startsWith(x.root()));
    QVERIFY(sendLines(b.listeningName(), "401 job saved\n901\n"));
    QVERIFY(QTest::qWaitFor([&] { return arrived == 2; }));
    BridgeSignal s;
    QVERIFY(b.GETNEXTSIGNAL(s));
    QCOMPARE(s.SIGNALCODE, 401);
    QCOMPARE(s.TEXTMESSAGE, QStringLiteral("job saved"));
    QVERIFY(s.SENDERBRIDGEHANDLE != 0);
    QVERIFY(b.GETNEXTSIGNAL(s));
    QCOMPARE(s.SIGNALCODE, 901);
    QCOMPARE(s.TEXTMESSAGE, QString());
    QVERIFY(!b.GETNEXTSIGNAL(s));
}

void TestSignalBridge::garbledLinesIgnored()
{
    XdgSandbox x;
    LocalSignalBridge b;
    int arrived = 0;
    QCOMPARE(b.SIGNON(signOnRecord(), [&] { ++arrived; }), 0);
    const QByteArray longText(300, 'x');
    QVERIFY(sendLines(b.listeningName(), "hello there\n\n12 " + longText + "\n"));
    QVERIFY(QTest::qWaitFor([&] { return arrived == 1; }));
    BridgeSignal s;
    QVERIFY(b.GETNEXTSIGNAL(s));
    QCOMPARE(s.SIGNALCODE, 12);
    QCOMPARE(s.TEXTMESSAGE.size(), 102);
    QVERIFY(!b.GETNEXTSIGNAL(s));
}

void TestSignalBridge::secondRunGetsItsOwnName()
{
    XdgSandbox x;
    LocalSignalBridge first, second;
    QCOMPARE(first.SIGNON(signOnRecord(), [] {}), 0);
    QCOMPARE(second.SIGNON(signOnRecord(), [] {}), 0);
    QVERIFY(first.listeningName() != second.listeningName());
    QVERIFY(QFileInfo::exists(first.listeningName()));
}

void TestSignalBridge::signOffRemovesSocket()
{
    XdgSandbox x;
    LocalSignalBridge b;
    QCOMPARE(b.SIGNON(signOnRecord(), [] {}), 0);
    const QString name = b.listeningName();
    QVERIFY(QFileInfo::exists(name));
    b.SIGNOFF();
    QVERIFY(!b.signedOn());
    QVERIFY(!QFileInfo::exists(name));
    b.SIGNOFF();
}

void TestSignalBridge::staleSocketReplaced()
{
    XdgSandbox x;
    // A file left behind by a run that ended without signing off.
    QVERIFY(writeTextFile(LocalSignalBridge::serverName(), QByteArray()));
    LocalSignalBridge b;
    QCOMPARE(b.SIGNON(signOnRecord(), [] {}), 0);
    QCOMPARE(b.listeningName(), LocalSignalBridge::serverName());
}

QTEST_GUILESS_MAIN(TestSignalBridge)
#include "test_signalbridge.moc"
