/*
 * Checks the Shell functions that hand addresses, documents and programs to the desktop or start
 * them as processes. Addresses are caught by a UrlCatcher set as the handler for one scheme, so no
 * browser opens. Programs are small shell scripts in an XdgSandbox that leave a marker file when
 * they run, or a replaced starter that records the call instead. URL handlers, the current folder
 * and the program starter belong to the whole process, so the tests that change them also set them
 * back.
 */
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
    void startsInTheGivenFolder();
    void saysWhyItDoesNotStart_data();
    void saysWhyItDoesNotStart();
    void starterCanBeReplaced();
    void openAddressNeedsAFullAddress();
};

void TestShell::webAddress_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("expected");
    QTest::newRow("host name") << "www.quennell.com" << "http://www.quennell.com";
    // The scheme is recognised whatever its case, and the address comes back exactly as written.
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
    // QDesktopServices now calls the catcher's open for this scheme instead of the system's
    // browser.
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "open");
    Shell::OpenWebPage(QStringLiteral("www.quennell.com/support"));
    // Done before the comparisons, because a failed one returns from the test at once.
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    QCOMPARE(catcher.urls.size(), 1);
    QCOMPARE(catcher.urls.first().toString(), QStringLiteral("http://www.quennell.com/support"));
}

void TestShell::openDocumentByItsFullPath()
{
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    // A name of blanks only is refused. The single address counted below confirms that nothing was
    // opened for it.
    QVERIFY(!Shell::openDocument(QStringLiteral("   ")));
    Shell::openDocument(QStringLiteral("guide.html"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QCOMPARE(catcher.urls.size(), 1);
    // A relative name is resolved against the current folder before it is passed on.
    QCOMPARE(catcher.urls.first(), QUrl::fromLocalFile(QDir::current().absoluteFilePath(QStringLiteral("guide.html"))));
}

void TestShell::startOnlyAbsoluteExecutables_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("executable");
    QTest::addColumn<bool>("absolute");
    QTest::addColumn<bool>("starts");
    QTest::newRow("absolute executable") << "ordtag.exe" << true << true << true;
    // The file exists, is executable and lies in the current folder; it is refused only because
    // the path is not absolute.
    QTest::newRow("relative name") << "ordtag.exe" << true << false << false;
    QTest::newRow("not executable") << "ordtag.exe" << false << true << false;
    // An empty name means the script is never written, while the full path to it is still passed.
    QTest::newRow("missing") << "" << false << true << false;
}

void TestShell::startOnlyAbsoluteExecutables()
{
    QFETCH(QString, name);
    QFETCH(bool, executable);
    QFETCH(bool, absolute);
    QFETCH(bool, starts);
    XdgSandbox x;
    // The script creates this file, so its presence proves that the program ran and not just that
    // the call returned true.
    const QString marker = x.root() + QStringLiteral("/ran");
    const QString path = x.root() + QStringLiteral("/bin/ordtag.exe");
    if (!name.isEmpty()) {
        QVERIFY(writeTextFile(path, "#!/bin/sh\ntouch '" + marker.toUtf8() + "'\n"));
        if (executable)
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const QString savedCurrent = QDir::currentPath();
    // Makes the relative name point at a real file, so a refusal cannot be put down to the file
    // not being found.
    QDir::setCurrent(x.root() + QStringLiteral("/bin"));
    const QString given = absolute ? path : name;
    // canStart has to give the same answer as the real start.
    QCOMPARE(Shell::canStart(given), starts);
    QCOMPARE(Shell::startProgram(given), starts);
    QDir::setCurrent(savedCurrent);
    // The program runs on its own after startProgram returns, so the marker may take a moment to
    // appear.
    if (starts)
        QVERIFY(QTest::qWaitFor([&] { return QFile::exists(marker); }));
    else
        QVERIFY(!QFile::exists(marker));
}

void TestShell::errorText()
{
    QVERIFY(!Shell::FormatErrorText(2).isEmpty());
    // Two codes must give two different texts; one fixed message for everything would not pass.
    QVERIFY(Shell::FormatErrorText(2) != Shell::FormatErrorText(13));
}

void TestShell::normalAttributes()
{
    XdgSandbox x;
    const QString path = x.root() + QStringLiteral("/unpacked.hdr");
    QVERIFY(writeTextFile(path, "x"));
    // Takes away the owner's write permission, which the call has to bring back without also
    // making the file executable.
    QFile::setPermissions(path, QFileDevice::ReadOwner);
    QVERIFY(Shell::SetNormalAttributes(path));
    QVERIFY(QFile::permissions(path) & QFileDevice::WriteOwner);
    QVERIFY(!(QFile::permissions(path) & QFileDevice::ExeOwner));
    QVERIFY(!Shell::SetNormalAttributes(x.root() + QStringLiteral("/missing")));
}

void TestShell::startsInTheGivenFolder()
{
    XdgSandbox x;
    const QString marker = x.root() + QStringLiteral("/where");
    const QString path = x.root() + QStringLiteral("/shelf/reference");
    const QString folder = x.root() + QStringLiteral("/shelf");
    // The script writes to a second name and then renames it, so the marker appears only once its
    // content is complete. Otherwise the wait below could end on an empty file.
    QVERIFY(writeTextFile(path, "#!/bin/sh\npwd > '" + marker.toUtf8() + ".tmp' && mv '" + marker.toUtf8() + ".tmp' '"
                                    + marker.toUtf8() + "'\n"));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString savedCurrent = QDir::currentPath();
    QString error;
    QVERIFY2(Shell::startProgramIn(path, folder, &error), qPrintable(error));
    // The folder applies to the started program only; the caller's own current folder must not
    // move.
    QCOMPARE(QDir::currentPath(), savedCurrent);
    QVERIFY(QTest::qWaitFor([&] { return QFile::exists(marker); }));
    QFile f(marker);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Both sides are made canonical, since pwd may report a temporary folder by another path when
    // links are involved.
    QCOMPARE(QDir(QString::fromLocal8Bit(f.readAll()).trimmed()).canonicalPath(), QDir(folder).canonicalPath());
}

void TestShell::saysWhyItDoesNotStart_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    // The second column is a part of the error text, not the whole message.
    QTest::newRow("relative") << "relative" << "not a full path";
    QTest::newRow("missing") << "missing" << "does not exist";
    QTest::newRow("folder") << "folder" << "not a file";
    QTest::newRow("not executable") << "plain" << "not executable";
    QTest::newRow("folder to start in missing") << "nofolder" << "folder";
}

void TestShell::saysWhyItDoesNotStart()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    XdgSandbox x;
    const QString exe = x.root() + QStringLiteral("/prog");
    QVERIFY(writeTextFile(exe, "#!/bin/sh\n"));
    QFile::setPermissions(exe, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(writeTextFile(x.root() + QStringLiteral("/plain"), "x"));
    // Starts from a path and folder that would both work; each kind then spoils one of them, so
    // the reason found must belong to that fault.
    QString path = exe;
    QString folder = x.root();
    if (kind == QLatin1String("relative"))
        path = QStringLiteral("prog");
    else if (kind == QLatin1String("missing"))
        path = x.root() + QStringLiteral("/none");
    else if (kind == QLatin1String("folder"))
        path = x.root();
    else if (kind == QLatin1String("plain"))
        path = x.root() + QStringLiteral("/plain");
    else
        folder = x.root() + QStringLiteral("/gone");
    bool started = false;
    // This starter would report success. If a check let a bad path through, the flag would show it
    // and still no process would start.
    const auto old = Shell::setProgramStarter([&](const QString &, const QStringList &, const QString &, QString *) {
        started = true;
        return true;
    });
    QString error;
    QVERIFY(!Shell::startProgramIn(path, folder, &error));
    // The lambda refers to locals of this test, so it must not stay installed after the test
    // returns.
    Shell::setProgramStarter(old);
    QVERIFY2(error.contains(reason), qPrintable(error));
    QVERIFY(!started);
}

void TestShell::starterCanBeReplaced()
{
    XdgSandbox x;
    const QString exe = x.root() + QStringLiteral("/prog");
    QVERIFY(writeTextFile(exe, "#!/bin/sh\n"));
    QFile::setPermissions(exe, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QStringList seen;
    // Stands for a start that fails after all checks have passed: both its result and its error
    // text must reach the caller.
    Shell::setProgramStarter([&](const QString &program, const QStringList &, const QString &folder, QString *error) {
        seen << program << folder;
        *error = QStringLiteral("refused by the test");
        return false;
    });
    QString error;
    QVERIFY(!Shell::startProgramIn(exe, x.root(), &error));
    // An empty function brings back the built-in starter, and the call returns the one it
    // replaces, here the lambda above.
    const auto previous = Shell::setProgramStarter({});   // the real starter again
    QVERIFY(bool(previous));
    // Exactly two entries, so the starter was called once, with the program and folder unchanged.
    QCOMPARE(seen, QStringList({exe, x.root()}));
    QCOMPARE(error, QStringLiteral("refused by the test"));
}

void TestShell::openAddressNeedsAFullAddress()
{
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    // Unlike webAddress, this function adds no scheme; an address without one is refused.
    QVERIFY(!Shell::openAddress(QStringLiteral("www.example.org/a")));
    QVERIFY(!Shell::openAddress(QString()));
    QVERIFY(Shell::openAddress(QStringLiteral("https://www.example.org/a?v=11.23%2001")));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QCOMPARE(catcher.urls.size(), 1);
    // The escaped blank must arrive as %20, neither decoded nor escaped a second time to %2520.
    QCOMPARE(catcher.urls.first().query(QUrl::FullyEncoded), QStringLiteral("v=11.23%2001"));
}

QTEST_MAIN(TestShell)
#include "test_shell.moc"
