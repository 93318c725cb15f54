#include "platform/Shell.h"

#include "common/TestSupport.h"
#include "common/UrlCatcher.h"
#include "common/XdgSandbox.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QUrl>
#include <QtTest>

class TestShell : public QObject {
    Q_OBJECT
private slots:
    void webAddress_data();
    void webAddress();
    void openWebPageGoesToBrowser();
    void openDocumentByItsFullPath();
    void startOnlyAbsoluteExecutables_data();
    void startOnlyAbsoluteExecutables();
    void errorText();
    void normalAttributes();
};

void TestShell::webAddress_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("expected");
    QTest::newRow("host name") << "www.quennell.com" << "http://www.quennell.com";
    QTest::newRow("secure, any case") << "HTTPS://Example.org/a" << "HTTPS://Example.org/a";
    QTest::newRow("plain scheme") << "http://example.org" << "http://example.org";
    QTest::newRow("blanks around") << "  example.org  " << "http://example.org";
}

void TestShell::webAddress()
{
    QFETCH(QString, address);
    QFETCH(QString, expected);
    QCOMPARE(Shell::webAddress(address), expected);
    QVERIFY(Shell::webAddress(QString(300, QLatin1Char('a'))).size() <= 256);
}

void TestShell::openWebPageGoesToBrowser()
{
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "open");
    Shell::OpenWebPage(QStringLiteral("www.quennell.com/support"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    QCOMPARE(catcher.urls.size(), 1);
    QCOMPARE(catcher.urls.first().toString(), QStringLiteral("http://www.quennell.com/support"));
}

void TestShell::openDocumentByItsFullPath()
{
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    QVERIFY(!Shell::openDocument(QStringLiteral("   ")));
    Shell::openDocument(QStringLiteral("guide.html"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QCOMPARE(catcher.urls.size(), 1);
    QCOMPARE(catcher.urls.first(), QUrl::fromLocalFile(QDir::current().absoluteFilePath(QStringLiteral("guide.html"))));
}

void TestShell::startOnlyAbsoluteExecutables_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("executable");
    QTest::addColumn<bool>("absolute");
    QTest::addColumn<bool>("starts");
    QTest::newRow("absolute executable") << "ordtag.exe" << true << true << true;
    QTest::newRow("relative name") << "ordtag.exe" << true << false << false;
    QTest::newRow("not executable") << "ordtag.exe" << false << true << false;
    QTest::newRow("missing") << "" << false << true << false;
}

void TestShell::startOnlyAbsoluteExecutables()
{
    QFETCH(QString, name);
    QFETCH(bool, executable);
    QFETCH(bool, absolute);
    QFETCH(bool, starts);
    XdgSandbox x;
    const QString marker = x.root() + QStringLiteral("/ran");
    const QString path = x.root() + QStringLiteral("/bin/ordtag.exe");
    if (!name.isEmpty()) {
        QVERIFY(writeTextFile(path, "#!/bin/sh\ntouch '" + marker.toUtf8() + "'\n"));
        if (executable)
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const QString savedCurrent = QDir::currentPath();
    QDir::setCurrent(x.root() + QStringLiteral("/bin"));
    const QString given = absolute ? path : name;
    QCOMPARE(Shell::canStart(given), starts);
    QCOMPARE(Shell::startProgram(given), starts);
    QDir::setCurrent(savedCurrent);
    if (starts)
        QVERIFY(QTest::qWaitFor([&] { return QFile::exists(marker); }));
    else
        QVERIFY(!QFile::exists(marker));
}

void TestShell::errorText()
{
    QVERIFY(!Shell::FormatErrorText(2).isEmpty());
    QVERIFY(Shell::FormatErrorText(2) != Shell::FormatErrorText(13));
}

void TestShell::normalAttributes()
{
    XdgSandbox x;
    const QString path = x.root() + QStringLiteral("/unpacked.hdr");
    QVERIFY(writeTextFile(path, "x"));
    QFile::setPermissions(path, QFileDevice::ReadOwner);
    QVERIFY(Shell::SetNormalAttributes(path));
    QVERIFY(QFile::permissions(path) & QFileDevice::WriteOwner);
    QVERIFY(!(QFile::permissions(path) & QFileDevice::ExeOwner));
    QVERIFY(!Shell::SetNormalAttributes(x.root() + QStringLiteral("/missing")));
}

QTEST_MAIN(TestShell)
#include "test_shell.moc"
