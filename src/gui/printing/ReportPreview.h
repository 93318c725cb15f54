#pragma once
// The windows of a report run: its printer dialog (with copies) and the
// preview of its pages, from which they can be printed.
#include "core/support/OutputDevices.h"

class QWidget;

// Shows the printer dialog titled title over parent, starting from setup;
// true with the printer (or PDF file) and copies chosen.
bool RunReportPrinterDialog(const QString &title, PrinterSetup &setup, QWidget *parent);

// Shows the pages paint draws in the preview window over parent (its
// print button prints them on the printer of setup, or another chosen
// there). False with *why set when the pages could not be drawn.
bool RunReportPreview(const PrinterSetup &setup, const QString &title, const OutputDevices::PagePainter &paint,
                      QString *why, QWidget *parent);
