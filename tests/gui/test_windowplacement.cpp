/*
 * Checks that a window's place and size survive a round trip through the settings file.
 * storedForms() shows a window in a given state, works out the rectangle to expect, saves it,
 * compares the raw file entries, then restores a second window from the same file and section.
 * Both tests point ctx.glo.WINDOWSETTINGSFILE into a temporary directory before the first save or
 * restore. nothingStoredLeavesTheWindow() covers the opposite case, where the restore finds too
 * little to act on.
 */
#include "core/AppContext.h"
#include "gui/support/WindowPlacement.h"
#include "platform/ProfileFile.h"

#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

namespace {

// Which geometry a form keeps: the frame's position with the client
// area's size, the client area's, or the client area's before maximizing.
enum Kept { Frame, Client, NormalClient };

// Lists the entries as "key=value" in the order keys() returns them, so comparing with a list
// checks the order in the section as well as the values.
QStringList storedEntries(const QString &file, const QString &section)
{
    const ProfileFile f(file);
    QStringList out;
    for (const QString &key : f.keys(section))
        out << key + QLatin1Char('=') + f.get(section, key);
    return out;
}

} // namespace

class TestWindowPlacement : public QObject {
    Q_OBJECT
private slots:
    void storedForms_data();
    void storedForms();
    void nothingStoredLeavesTheWindow();
};

// The forms the windows keep in "crln.ini": the job list, picker and form
// the frame without states; the tag media windows the frame with "1"/"0"
// states; Main the client area with "Yes"/"No"; the job window the client
// area without states.
void TestWindowPlacement::storedForms_data()
{
    // Both enums travel as int, which the test table can hold without registering a type;
    // storedForms() casts them back.
    QTest::addColumn<int>("states");
    QTest::addColumn<bool>("clientArea");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("shown");      // "normal", "maximized", "minimized"
    QTest::addColumn<QStringList>("stateValues"); // Maximize, Minimize; none when not kept
    QTest::addColumn<int>("kept");
    const int none = int(PlacementForm::States::None);
    const int yesNo = int(PlacementForm::States::YesNo);
    const int digits = int(PlacementForm::States::Digits);
    QTest::newRow("job list") << none << false << "BrowseTaglogImported" << "normal" << QStringList() << int(Frame);
    QTest::newRow("job picker") << none << false << "SelectTaglog" << "normal" << QStringList() << int(Frame);
    QTest::newRow("job form") << none << false << "UpdateTaglog" << "normal" << QStringList() << int(Frame);
    // Without states nothing can tell that the window was maximized, so its enlarged rectangle is
    // stored as it is and comes back as an ordinary window of that size.
    QTest::newRow("job list maximized") << none << false << "BrowseTaglogImported" << "maximized" << QStringList()
                                        << int(Frame);
    QTest::newRow("tag media list") << digits << false << "BrowseTagmedia" << "normal" << QStringList{"0", "0"}
                                    << int(Frame);
    // Here the state is kept, yet the stored size is still that of the maximized window, unlike
    // "main maximized" below, which stores the rectangle from before.
    QTest::newRow("tag media form maximized") << digits << false << "UpdateTagmedia" << "maximized"
                                              << QStringList{"1", "0"} << int(Frame);
    QTest::newRow("tag media list minimized") << digits << false << "BrowseTagmedia" << "minimized"
                                              << QStringList{"0", "1"} << int(Frame);
    QTest::newRow("main") << yesNo << true << "Main" << "normal" << QStringList{"No", "No"} << int(Client);
    QTest::newRow("main maximized") << yesNo << true << "Main" << "maximized" << QStringList{"Yes", "No"}
                                    << int(NormalClient);
    QTest::newRow("main minimized") << yesNo << true << "Main" << "minimized" << QStringList{"No", "Yes"}
                                    << int(Client);
    QTest::newRow("job window") << none << true << "BrowseMcont_label" << "normal" << QStringList() << int(Client);
    QTest::newRow("job window maximized") << none << true << "BrowseMcont_label" << "maximized" << QStringList()
                                          << int(Client);
}

void TestWindowPlacement::storedForms()
{
    QFETCH(int, states);
    QFETCH(bool, clientArea);
    QFETCH(QString, section);
    QFETCH(QString, shown);
    QFETCH(QStringList, stateValues);
    QFETCH(int, kept);
    const PlacementForm form{PlacementForm::States(states), clientArea};
    QTemporaryDir dir;
    AppContext ctx;
    ctx.glo.WINDOWSETTINGSFILE = dir.filePath(QStringLiteral("crln.ini"));

    QWidget saved;
    saved.resize(300, 200);
    saved.move(60, 50);
    saved.show();
    QVERIFY(QTest::qWaitForWindowExposed(&saved));
    // geometry() leaves the window frame out and pos() includes it, so their difference is the
    // frame's left and top thickness. It is known once the window is on screen, hence the wait
    // before.
    const QRect normal = saved.geometry();
    // the frame and the client area lie apart, so the stored form shows
    const QPoint frameOffset = normal.topLeft() - saved.pos();
    // On a platform that draws no frame the two positions coincide and the Frame and Client rows
    // could not be told apart, so the test stops here.
    QVERIFY(!frameOffset.isNull());
    if (shown == QLatin1String("maximized")) {
        saved.showMaximized();
        // The window system may maximize some time after the call returns; reading the geometry
        // too early would give the normal size.
        QTRY_VERIFY(saved.geometry().width() > normal.width());
    } else if (shown == QLatin1String("minimized")) {
        saved.showMinimized();
        QTRY_VERIFY(saved.isMinimized());
    }
    QRect expected;
    // Read after the state change and before saving, so that both see the same window. With pos()
    // at (60, 50) and a frame offset of (4, 24), Frame expects XPos=60 and YPos=50, Client XPos=64
    // and YPos=74; Width=300 and Height=200 are the same for both.
    switch (Kept(kept)) {
    case Frame: expected = QRect(saved.pos(), saved.size()); break;
    case Client: expected = saved.geometry(); break;
    case NormalClient: expected = normal; break;
    }
    SaveWindowPlacement(ctx, saved, section, form);

    QStringList entries;
    if (!stateValues.isEmpty())
        entries << "Maximize=" + stateValues[0] << "Minimize=" + stateValues[1];
    entries << QStringLiteral("XPos=%1").arg(expected.x()) << QStringLiteral("YPos=%1").arg(expected.y())
            << QStringLiteral("Width=%1").arg(expected.width()) << QStringLiteral("Height=%1").arg(expected.height());
    QCOMPARE(ProfileFile(ctx.glo.WINDOWSETTINGSFILE).sections(), QStringList{section});
    QCOMPARE(storedEntries(ctx.glo.WINDOWSETTINGSFILE, section), entries);

    // A window opened with what was stored comes back at the stored place
    // and size, maximized again where the state is kept.
    QWidget restored;
    // A size unlike the saved 300 x 200, so a restore that does nothing is noticed.
    restored.resize(120, 90);
    RestoreWindowPlacement(ctx, restored, section, form);
    restored.show();
    QVERIFY(QTest::qWaitForWindowExposed(&restored));
    // A window stored while minimized is expected to come back not maximized, at the stored
    // rectangle.
    const bool maximize = shown == QLatin1String("maximized") && form.states != PlacementForm::States::None;
    QTRY_COMPARE(restored.isMaximized(), maximize);
    if (maximize) {
        // For the frame forms the position is left out: normalGeometry() gives the client area's
        // corner, while expected holds the frame's.
        QCOMPARE(restored.normalGeometry().size(), expected.size());
        if (clientArea)
            QCOMPARE(restored.normalGeometry().topLeft(), expected.topLeft());
    } else if (clientArea) {
        QTRY_COMPARE(restored.geometry(), expected);
    } else {
        QTRY_COMPARE(restored.pos(), expected.topLeft());
        QCOMPARE(restored.size(), expected.size());
    }
}

// No stored entry: the window keeps its own size and place, and the file
// gains nothing.
void TestWindowPlacement::nothingStoredLeavesTheWindow()
{
    QTemporaryDir dir;
    AppContext ctx;
    ctx.glo.WINDOWSETTINGSFILE = dir.filePath(QStringLiteral("crln.ini"));
    // A lone Width, without position or height, must not be applied: the window stays 320 wide,
    // not 900.
    ProfileFile::write(ctx.glo.WINDOWSETTINGSFILE, QStringLiteral("Main"), QStringLiteral("Width"),
                       QStringLiteral("900"));
    QWidget w;
    w.resize(320, 240);
    w.move(40, 30);
    RestoreWindowPlacement(ctx, w, QStringLiteral("Main"), PlacementForm{PlacementForm::States::YesNo, true});
    // This section is absent from the file altogether.
    RestoreWindowPlacement(ctx, w, QStringLiteral("BrowseTagmedia"), PlacementForm{PlacementForm::States::Digits});
    QCOMPARE(w.size(), QSize(320, 240));
    QCOMPARE(w.pos(), QPoint(40, 30));
    QVERIFY(!w.isMaximized());
    QCOMPARE(storedEntries(ctx.glo.WINDOWSETTINGSFILE, QStringLiteral("Main")), QStringList{"Width=900"});
}

// Widgets need a QApplication, which this macro creates.
QTEST_MAIN(TestWindowPlacement)
#include "test_windowplacement.moc"
