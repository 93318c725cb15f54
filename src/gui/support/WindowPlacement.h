#pragma once
#include <QString>

class QWidget;
struct AppContext;

// Window positions in the window settings file ("crln.ini"), one section
// per window procedure with "XPos", "YPos", "Width", "Height" and, for
// some windows, "Maximize" and "Minimize".
struct PlacementForm {
    enum class States { None, YesNo, Digits };
    States states = States::None; // whether and how Maximize/Minimize are kept
    bool clientArea = false;      // the client area's geometry, not the frame's
};

void RestoreWindowPlacement(AppContext &ctx, QWidget &w, const QString &section, PlacementForm form = {});
void SaveWindowPlacement(AppContext &ctx, const QWidget &w, const QString &section, PlacementForm form = {});
