/*
 * Turns a picture name into a QIcon. The four tag names take theirs from markIcon by a fixed
 * number, the others a standard picture from the application's style. Nothing is kept between
 * calls, so each call asks the style that is current at that moment.
 */
#include "gui/jobwindow/ToolIcons.h"

#include "jobwindow/JobIcons.h"

#include <QApplication>
#include <QStyle>

using JobIcons::markIcon;

// The match is exact, case included: "exit" gives the close picture, "Exit" matches nothing.
QIcon toolIcon(const QString &name)
{
    QStyle *s = QApplication::style();
    if (name == QLatin1String("exit"))
        return s->standardIcon(QStyle::SP_DialogCloseButton);
    if (name == QLatin1String("new"))
        return s->standardIcon(QStyle::SP_FileIcon);
    if (name == QLatin1String("open"))
        return s->standardIcon(QStyle::SP_DialogOpenButton);
    if (name == QLatin1String("copy"))
        return s->standardIcon(QStyle::SP_FileLinkIcon);
    if (name == QLatin1String("delete"))
        return s->standardIcon(QStyle::SP_TrashIcon);
    if (name == QLatin1String("import"))
        return s->standardIcon(QStyle::SP_ArrowDown);
    if (name == QLatin1String("dmm"))
        return s->standardIcon(QStyle::SP_MessageBoxInformation);
    if (name == QLatin1String("views"))
        return s->standardIcon(QStyle::SP_FileDialogDetailedView);
    if (name == QLatin1String("print"))
        return s->standardIcon(QStyle::SP_DialogYesButton);
    if (name == QLatin1String("save"))
        return s->standardIcon(QStyle::SP_DialogSaveButton);
    if (name == QLatin1String("search"))
        return s->standardIcon(QStyle::SP_FileDialogContentsView);
    if (name == QLatin1String("tagone"))
        return markIcon(2);
    if (name == QLatin1String("untagone"))
        return markIcon(1);
    if (name == QLatin1String("tagall"))
        return markIcon(4);
    if (name == QLatin1String("untagall"))
        return markIcon(5);
    // A name outside the list gives a null QIcon, so the caller gets no picture rather than an
    // error.
    return {};
}
