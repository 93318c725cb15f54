/*
 * Holds the rules behind the direct printer list and form without any window code: reading the
 * rows, finding one, starting a new record, checking and saving it. A save first applies the port
 * and prefix checks, then the dictionary's field check, and only then tidies the record and writes
 * it. The port and prefix tests are the ones a print run applies when it opens the printer, so
 * form and run agree on what is acceptable.
 */
#include "printing/direct/DirectPrinterRules.h"

#include "core/dictionary/FieldChecks.h"
#include "core/dictionary/StandardWarning.h"
#include "core/support/Messages.h"
#include "platform/Text.h"
#include "printing/direct/DirectTagPrint.h"
#include "printing/direct/PortNames.h"

std::vector<tagprinters> ListDirectPrinters(storage::Table<tagprinters> &table)
{
    std::vector<tagprinters> out;
    if (!table.isOpen() && !table.open())
        return out;
    auto cursor = table.inKeyOrder(tagprinters::NAMEKEY);
    tagprinters t;
    while (cursor.next(t))
        out.push_back(t);
    return out;
}

// Relies on rows being in name order, as ListDirectPrinters returns them, because it stops at the
// first name not below the text. With "Alpha", "Delta" and "Zebra", the text "c" gives 1, "zz"
// gives 2 and a blank text gives 0.
int LocateDirectPrinter(const std::vector<tagprinters> &rows, const QString &text)
{
    if (rows.empty())
        return -1;
    const QString want = text.trimmed();
    for (size_t i = 0; i < rows.size(); ++i)
        if (QString::compare(rows[i].PRINTERNAME.trimmed(), want, Qt::CaseInsensitive) >= 0)
            return static_cast<int>(i);
    return static_cast<int>(rows.size()) - 1;
}

tagprinters NewDirectPrinter()
{
    tagprinters t;
    t.PORT = QStringLiteral("LPT1");
    t.BAUD = 9600;
    t.PARITY = 0;
    t.DATABITS = 8;
    t.STOPBITS = 1;
    t.DARKNESS = 10;
    t.HANDSHAKE = 0;
    return t;
}

QString ParityText(uint16_t parity)
{
    switch (parity) {
    case 1: return QStringLiteral("Odd");
    case 2: return QStringLiteral("Even");
    default: return QStringLiteral("None");
    }
}

uint16_t ParityFromText(const QString &text)
{
    if (text == QLatin1String("Odd"))
        return 1;
    if (text == QLatin1String("Even"))
        return 2;
    return 0;
}

bool SerialParametersShown(const QString &port)
{
    return IsSerialPortText(port);
}

QString DirectPrinterActionText(int request)
{
    switch (request) {
    case 1: return QStringLiteral("Record will be Added");
    case 2: return QStringLiteral("Record will be Changed");
    case 3: return QStringLiteral("Record will be Deleted");
    default: return QStringLiteral("View Record");
    }
}

QString DirectPrinterProblem(const tagprinters &tpr)
{
    if (CanonicalPortName(tpr.PORT).isEmpty())
        return QStringLiteral("The port must be one of LPT1, LPT2, LPT3, COM1, COM2, COM3 and COM4.");
    if (!CommandFilePrefixAllowed(tpr.FILEPREFIX))
        return CommandFilePrefixRefusal(tpr);
    return QString();
}

bool SaveDirectPrinter(storage::Table<tagprinters> &table, int request, tagprinters &rec, Messages *messages)
{
    const auto report = [&] {
        if (messages)
            ReportStorageError(*messages, table.lastError());
        return false;
    };
    if (!table.isOpen() && !table.open())
        return report();
    // A separate record carries the key, so that the fetch does not write the old values over the
    // edits in rec.
    tagprinters stored;
    stored.PRINTERNUMBER = rec.PRINTERNUMBER;
    // Deleting comes before the checks, so a record whose port or prefix would be refused can
    // still be removed.
    if (request == 3)
        return (table.fetch(tagprinters::NUMBERKEY, stored) && table.remove()) || report();
    if (const QString problem = DirectPrinterProblem(rec); !problem.isEmpty()) {
        if (messages)
            messages->show(problem, QStringLiteral("Process Error"), Msg::Icon::Exclamation, Msg::Ok, Msg::Ok);
        return false;
    }
    if (ValidateTagprintersRecord(rec, true, messages) != FieldCheck::Benign)
        return false;
    // rec belongs to the caller, who sees these changes: a port typed as "lpt2 " comes back as
    // "LPT2", and the name is cut to 30 characters.
    rec.PORT = CanonicalPortName(rec.PORT);
    rec.PRINTERNAME = rec.PRINTERNAME.left(30);
    if (request == 1) {
        rec.PRINTERNUMBER = 0;
        return table.insert(rec) || report();
    }
    return (table.fetch(tagprinters::NUMBERKEY, stored) && table.update(rec)) || report();
}
