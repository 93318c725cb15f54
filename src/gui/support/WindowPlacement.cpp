/*
 * Stores a window's position and size in a section of the window settings file and puts them back
 * later. Saving and restoring must use the same section and the same PlacementForm, because the
 * form decides whether the position means the frame or the client area and how the maximized state
 * is spelled. With no settings file name both functions do nothing.
 */
#include "gui/support/WindowPlacement.h"

#include "core/AppContext.h"

#include <QWidget>

void RestoreWindowPlacement(AppContext &ctx, QWidget &w, const QString &section, PlacementForm form)
{
    if (ctx.glo.WINDOWSETTINGSFILE.isEmpty())
        return;
    const ProfileFile f = ctx.windowSettingsFile();
    // XPos stands for the whole section: without it the window keeps the place and size it has.
    if (!f.contains(section, QStringLiteral("XPos")))
        return;
    const int x = f.get(section, QStringLiteral("XPos")).toInt();
    const int y = f.get(section, QStringLiteral("YPos")).toInt();
    const int width = f.get(section, QStringLiteral("Width")).toInt();
    const int height = f.get(section, QStringLiteral("Height")).toInt();
    const QSize size = width > 0 && height > 0 ? QSize(width, height) : w.size();
    // setGeometry() places the client area while move() places the frame; mixing them up with what
    // was saved would shift the window by its frame and title bar each time it opens.
    if (form.clientArea) {
        w.setGeometry(QRect(QPoint(x, y), size));
    } else {
        w.resize(size);
        w.move(x, y);
    }
    const QString maximized = f.get(section, QStringLiteral("Maximize"));
    const bool maximize = form.states == PlacementForm::States::YesNo
                              ? maximized.compare(QLatin1String("Yes"), Qt::CaseInsensitive) == 0
                              : form.states == PlacementForm::States::Digits && maximized == QLatin1String("1");
    // Set after the geometry, so that the restored size is the one the window returns to when it
    // is no longer maximized.
    if (maximize)
        w.setWindowState(w.windowState() | Qt::WindowMaximized);
}

void SaveWindowPlacement(AppContext &ctx, const QWidget &w, const QString &section, PlacementForm form)
{
    if (ctx.glo.WINDOWSETTINGSFILE.isEmpty())
        return;
    ProfileFile f = ctx.windowSettingsFile();
    f.holdWrites();
    if (form.states != PlacementForm::States::None) {
        const bool yesNo = form.states == PlacementForm::States::YesNo;
        const auto state = [yesNo](bool on) {
            return yesNo ? (on ? QStringLiteral("Yes") : QStringLiteral("No"))
                         : (on ? QStringLiteral("1") : QStringLiteral("0"));
        };
        f.put(section, QStringLiteral("Maximize"), state(w.isMaximized()));
        f.put(section, QStringLiteral("Minimize"), state(w.isMinimized()));
    }
    // The frame's position with the client area's size, or the client
    // area's geometry: its normal one when the states are kept beside it.
    QRect g(w.pos(), w.size());
    // For a maximized window geometry() would be the full screen area. A window of 800 by 600 that
    // was maximized is written as 800 by 600 with its Maximize state beside it.
    if (form.clientArea)
        g = form.states != PlacementForm::States::None && w.normalGeometry().isValid() ? w.normalGeometry()
                                                                                       : w.geometry();
    f.put(section, QStringLiteral("XPos"), QString::number(g.x()));
    f.put(section, QStringLiteral("YPos"), QString::number(g.y()));
    f.put(section, QStringLiteral("Width"), QString::number(g.width()));
    f.put(section, QStringLiteral("Height"), QString::number(g.height()));
    f.flush();
}
