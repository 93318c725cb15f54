/*
 * Puts the program's dialog requests on screen, each one parented to the window that is active at
 * the time of the call. Apart from the popup menu, which is built here from a text, the methods
 * hand over to the function or window that does the work and return its answer.
 */
#include "gui/support/QtDialogs.h"

#include "core/jobs/JobForm.h"
#include "gui/jobs/JobList.h"
#include "gui/support/ProcessingWindow.h"
#include "gui/support/ProgressWindow.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QFileDialog>
#include <QMenu>

int QtDialogs::popup(const QString &items)
{
    // Items are numbered from 1; separators and empty parts take no number, but greyed items do.
    // "Cut|-|~Copy|Paste" gives Cut 1, a line, Copy 2 (greyed) and Paste 3. Closing the menu
    // without a choice returns 0.
    QMenu menu(QApplication::activeWindow());
    int number = 0;
    for (const QString &part : items.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("-")) {
            menu.addSeparator();
            continue;
        }
        ++number;
        const bool greyed = part.startsWith(QLatin1Char('~'));
        QAction *a = menu.addAction(greyed ? part.mid(1) : part);
        a->setEnabled(!greyed);
        a->setData(number);
    }
    QAction *chosen = menu.exec(QCursor::pos());
    return chosen ? chosen->data().toInt() : 0;
}

QString QtDialogs::openFile(const QString &title, const QString &startFolder, const QString &filter)
{
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), title, startFolder, filter);
}

bool QtDialogs::jobForm(AppContext &ctx, taglog &tlg, FormRequest request)
{
    return UpdateTaglog(ctx, tlg, request, QApplication::activeWindow());
}

bool QtDialogs::pickJob(AppContext &ctx, taglog &tlg)
{
    return SelectTaglog(ctx, tlg, QApplication::activeWindow());
}

SlicedRun::Status QtDialogs::runProgress(SlicedRun &run, const ProgressLook &look)
{
    return RunWithProgress(run, look, messages_, QApplication::activeWindow());
}

std::unique_ptr<ProcessWindow> QtDialogs::processWindow()
{
    return std::make_unique<ProcessingWindow>(QApplication::activeWindow());
}
