#pragma once
// The standard printer dialog: the system's printers and printing to a PDF file.
#include "core/support/OutputDevices.h"

class QPrinter;
class QWidget;

// Sets the printer up as the choice says (a blank choice keeps the
// system's default printer).
void ApplyPrinterChoice(QPrinter &printer, const PrinterChoice &choice);
// What the printer, as the dialog left it, stands for.
PrinterChoice PrinterChoiceOf(const QPrinter &printer);

// Shows the dialog over parent, starting from the choice; true with the
// new choice when the user pressed Print.
bool RunPrinterDialog(PrinterChoice &choice, QWidget *parent);
