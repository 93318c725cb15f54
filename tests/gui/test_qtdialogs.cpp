#include "core/support/Messages.h"
#include "gui/support/QtDialogs.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <functional>

namespace {

// Runs fn on the next pop-up menu once it is up: exposed on screen, so
// that nothing of its showing arrives after it has closed.
void whenMenuShows(std::function<void(QMenu &)> fn)
{
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, fn] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu || !menu->windowHandle() || !menu->windowHandle()->isExposed())
            return;
        timer->stop();
        timer->deleteLater();
        fn(*menu);
    });
    timer->start();
}

// The menu written back in the items' own form: "-" for a separator, "~"
// before an item that is greyed out.
QString shownItems(const QMenu &menu)
{
    QStringList out;
    for (const QAction *a : menu.actions())
        out << (a->isSeparator() ? QStringLiteral("-") : (a->isEnabled() ? QString() : QStringLiteral("~")) + a->text());
    return out.join(QLatin1Char('|'));
}

} // namespace

class TestQtDialogs : public QObject {
    Q_OBJECT
private slots:
    void popup_data();
    void popup();
};

// The answer counts the items that are not separators; a greyed item
// cannot be chosen; closing the menu answers 0.
void TestQtDialogs::popup_data()
{
    QTest::addColumn<QString>("items");
    QTest::addColumn<QString>("pick"); // blank: Esc closes the menu
    QTest::addColumn<int>("answer");
    const QString kinds = QStringLiteral("Trays|Sacks|Pallets|-|Cancel");
    const QString current = QStringLiteral("Print Tray Tag|~Print ACT Label|~Print Both|-|Cancel");
    QTest::newRow("first item") << kinds << "Trays" << 1;
    QTest::newRow("before the separator") << kinds << "Pallets" << 3;
    QTest::newRow("after the separator") << kinds << "Cancel" << 4;
    QTest::newRow("closed") << kinds << "" << 0;
    QTest::newRow("greyed items, the one enabled") << current << "Print Tray Tag" << 1;
    QTest::newRow("greyed items, after them") << current << "Cancel" << 4;
    QTest::newRow("greyed items, closed") << current << "" << 0;
    QTest::newRow("separators in a row") << "-|Open|-|-|Close" << "Close" << 2;
}

void TestQtDialogs::popup()
{
    QFETCH(QString, items);
    QFETCH(QString, pick);
    QFETCH(int, answer);
    ScriptedMessages messages;
    QtDialogs dialogs(messages);
    QString shown;
    bool picked = pick.isEmpty();
    whenMenuShows([&](QMenu &menu) {
        shown = shownItems(menu);
        for (QAction *a : menu.actions())
            if (!a->isSeparator() && a->text() == pick) {
                QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(a).center());
                picked = true;
                return;
            }
        QTest::keyClick(&menu, Qt::Key_Escape);
    });
    QCOMPARE(dialogs.popup(items), answer);
    QVERIFY(picked);
    QCOMPARE(shown, items);
    QVERIFY(!QApplication::activePopupWidget());
}

QTEST_MAIN(TestQtDialogs)
#include "test_qtdialogs.moc"
