#pragma once
#include "core/settings/tagsetup.h"
#include "core/support/WindowRequest.h"
#include "platform/Folders.h"
#include "platform/ProfileFile.h"
#include "platform/Trace.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

class Messages;
class Dialogs;
class OutputDevices;
class ImportMark;
class LabelingLists;
class BarcodeService;
class GlobalFiles;
class Counters;
struct VandrelState;

// The run-time variables (GLO:).
struct Glo {
    QString PROGRAM;
    QString COMPANY;
    QString PHONE;
    QString WEBSITE;
    QString DATAPATH;          // data folder, with a trailing "/"
    QString SETTINGSFILE;      // DATAPATH + "tagtco.ini"
    QString WINDOWSETTINGSFILE;// DATAPATH + "crln.ini"
    uint8_t JOBMODE = 0;
    uint8_t COPIES = 0;
    uint8_t CONTINUOUS_INSERT = 0;
    uint8_t PRINT_ON_ENTER = 0;
    uint8_t PRINT_ACT = 0;
    uint8_t ACT_ON_LABEL = 0;
    int16_t CMD_NEWJOB = 3;
    int16_t CMD_OPENJOB = 4;
    int16_t CMD_COPYJOB = 5;
    int16_t CMD_DELETEJOB = 6;
    int16_t CMD_IMPORT = 8;
    int16_t PENDINGCOMMAND = 0;
    QList<int16_t> CMD_RUNNABLE; // the job commands above that the main window can run
    QString DELIVERYDAY;
    uint8_t BFORCEMANUALQNLLDATAUPDATE = 0;
    QString PALLETNUMBER;
    int32_t IMTBSERIAL = 0;
    int32_t PRODUCTNUMBER = 0;
};

// Everything process-wide, built once by RunProgram (or by a test on its
// own temporary folders) and passed by reference.
struct AppContext {
    AppContext() { folders.tracer = &trace; }
    AppContext(const AppContext &) = delete;
    AppContext &operator=(const AppContext &) = delete;

    Glo glo;
    tagsetup tco;
    imbsetup imb;
    WindowRequest request;     // the GUI thread's request and response
    QStringList arguments;     // the command line, program name first
    Folders folders;
    Tracer trace;
    Messages *messages = nullptr;
    Dialogs *dialogs = nullptr;        // pop-up menus, file choices, job form, progress windows
    OutputDevices *devices = nullptr;  // printers (PDF files in tests)
    LabelingLists *lists = nullptr;
    BarcodeService *barcodes = nullptr;
    GlobalFiles *files = nullptr;      // the open global data files
    Counters *counters = nullptr;      // tray serial and pallet counters
    std::shared_ptr<void> storage;     // owns *files and *counters when openStorage made them
    std::shared_ptr<LabelingLists> ownedLists;     // *lists, when the start-up made it
    std::shared_ptr<BarcodeService> ownedBarcodes; // *barcodes, when the start-up made it
    std::shared_ptr<ImportMark> jobFormGate;       // held while a job form keeps a reserved number
    std::shared_ptr<VandrelState> vandrel;         // the postal reference product, found at start-up

    // The program settings file ("tagtco.ini") and the window-position file
    // ("crln.ini"), read afresh.
    ProfileFile settingsFile() const { return ProfileFile(glo.SETTINGSFILE); }
    ProfileFile windowSettingsFile() const { return ProfileFile(glo.WINDOWSETTINGSFILE); }
};
