/*
 * Shows modal message boxes with Qt and translates between the program's button and icon codes and
 * Qt's. show() takes a bit mask of standard buttons and answers with one of those codes; choose()
 * takes free captions and answers with a position counted from 1. Both fill the box's title, text
 * and icon through setUp().
 */
#include "gui/support/QtMessages.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

static void setUp(QMessageBox &box, const QString &text, const QString &title, Msg::Icon icon)
{
    box.setWindowTitle(title);
    box.setText(Messages::displayText(text));
    switch (icon) {
    case Msg::Icon::None: box.setIcon(QMessageBox::NoIcon); break;
    case Msg::Icon::Information: box.setIcon(QMessageBox::Information); break;
    case Msg::Icon::Exclamation: box.setIcon(QMessageBox::Warning); break;
    case Msg::Icon::Question: box.setIcon(QMessageBox::Question); break;
    case Msg::Icon::Hand: box.setIcon(QMessageBox::Critical); break;
    }
}

int QtMessages::show(const QString &text, const QString &title, Msg::Icon icon, int buttons,
                     int defaultButton)
{
    QMessageBox box(QApplication::activeWindow());
    setUp(box, text, title, icon);
    struct Map {
        Msg::Button ours;
        QMessageBox::StandardButton qt;
    };
    static const Map kMap[] = {
        {Msg::Ok, QMessageBox::Ok},         {Msg::Yes, QMessageBox::Yes},
        {Msg::No, QMessageBox::No},         {Msg::Cancel, QMessageBox::Cancel},
        {Msg::Abort, QMessageBox::Abort},   {Msg::Retry, QMessageBox::Retry},
        {Msg::Ignore, QMessageBox::Ignore},
    };
    // The same table serves both ways: here each bit set in the mask adds its Qt button, and after
    // exec() the clicked Qt button is looked up to get the code back. A button missing from the
    // table could be neither shown nor returned.
    for (const Map &m : kMap) {
        if (buttons & m.ours) {
            QAbstractButton *b = box.addButton(m.qt);
            if (m.ours == defaultButton)
                box.setDefaultButton(static_cast<QPushButton *>(b));
        }
    }
    // An empty mask still gives an OK button, and the lookup below answers Msg::Ok for it.
    if (buttons == 0)
        box.addButton(QMessageBox::Ok);
    const auto chosen = static_cast<QMessageBox::StandardButton>(box.exec());
    for (const Map &m : kMap)
        if (m.qt == chosen)
            return m.ours;
    return defaultButton;
}

int QtMessages::choose(const QString &text, const QString &title, Msg::Icon icon, const QStringList &captions,
                       int defaultIndex, int escapeIndex)
{
    QMessageBox box(QApplication::activeWindow());
    setUp(box, text, title, icon);
    std::vector<QPushButton *> buttons;
    // One role for all: the button box sorts by role, and the captions
    // must stay in their order.
    for (const QString &caption : captions)
        buttons.push_back(box.addButton(caption, QMessageBox::AcceptRole));
    // Both indexes count from 1, so 2 means buttons[1]; a value outside 1 to the number of
    // captions leaves that setting to Qt.
    if (defaultIndex >= 1 && defaultIndex <= int(buttons.size()))
        box.setDefaultButton(buttons[size_t(defaultIndex - 1)]);
    // Without an Esc button of its own (and more than one button) the box
    // ignores Esc and cannot be closed but by a button.
    if (escapeIndex >= 1 && escapeIndex <= int(buttons.size()))
        box.setEscapeButton(buttons[size_t(escapeIndex - 1)]);
    box.exec();
    for (size_t i = 0; i < buttons.size(); ++i)
        if (box.clickedButton() == buttons[i])
            return int(i) + 1;
    // Reached when the box closed by none of the caption buttons. With no captions Qt supplies an
    // OK button of its own, which is not in the vector, so the answer is 0.
    return escapeIndex >= 1 && escapeIndex <= int(buttons.size()) ? escapeIndex : 0;
}
