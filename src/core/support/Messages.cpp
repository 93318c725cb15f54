#include "core/support/Messages.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

QString Messages::displayText(const QString &text)
{
    QString out = text;
    out.replace(QLatin1Char('|'), QLatin1Char('\n'));
    return out;
}

int QtMessages::show(const QString &text, const QString &title, Msg::Icon icon, int buttons,
                     int defaultButton)
{
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(title);
    box.setText(displayText(text));
    switch (icon) {
    case Msg::Icon::None: box.setIcon(QMessageBox::NoIcon); break;
    case Msg::Icon::Information: box.setIcon(QMessageBox::Information); break;
    case Msg::Icon::Exclamation: box.setIcon(QMessageBox::Warning); break;
    case Msg::Icon::Question: box.setIcon(QMessageBox::Question); break;
    case Msg::Icon::Hand: box.setIcon(QMessageBox::Critical); break;
    }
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
    for (const Map &m : kMap) {
        if (buttons & m.ours) {
            QAbstractButton *b = box.addButton(m.qt);
            if (m.ours == defaultButton)
                box.setDefaultButton(static_cast<QPushButton *>(b));
        }
    }
    if (buttons == 0)
        box.addButton(QMessageBox::Ok);
    const auto chosen = static_cast<QMessageBox::StandardButton>(box.exec());
    for (const Map &m : kMap)
        if (m.qt == chosen)
            return m.ours;
    return defaultButton;
}

int ScriptedMessages::show(const QString &text, const QString &title, Msg::Icon icon, int buttons,
                           int defaultButton)
{
    shown_.push_back({text, title, icon, buttons});
    if (!answers_.empty()) {
        const int a = answers_.front();
        answers_.erase(answers_.begin());
        return a;
    }
    return defaultButton;
}

bool ScriptedMessages::anyContains(const QString &part) const
{
    for (const Shown &s : shown_)
        if (s.text.contains(part))
            return true;
    return false;
}
