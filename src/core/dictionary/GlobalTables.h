#pragma once
#include "platform/StorageTable.h"
#include "platform/TableDecl.h"

#include <QString>
#include <cstdint>

// Tables of the global data files in the data folder.

// The job list, one record per print job.
struct taglog {
    int32_t SYSID = 0;
    QString JOB_ID; // STRING(8)
    QString JOBNUMBER; // STRING(25)
    QString DESCRIPTION; // STRING(40)
    QString FILENAME; // STRING(12)
    uint8_t IMPORTED = 0;
    int32_t CREATION_DATE = 0;
    int32_t CREATION_TIME = 0;
    uint8_t SAVED = 0;

    static constexpr storage::Key<taglog> SYSID_KEY{"SYSID_KEY"};
    static constexpr storage::Key<taglog> JOB_ID_KEY{"JOB_ID_KEY"};
    static constexpr storage::Key<taglog> JOBNUMBER_KEY{"JOBNUMBER_KEY"};

    static const storage::Layout<taglog> &layout();
};

// The direct tag printers.
struct tagprinters {
    uint32_t PRINTERNUMBER = 0;
    QString PRINTERNAME; // STRING(30)
    QString FILEPREFIX; // STRING(80)
    QString PORT; // STRING(4)
    int32_t BAUD = 0;
    uint16_t DATABITS = 0;
    uint16_t STOPBITS = 0;
    uint16_t PARITY = 0;
    uint16_t HANDSHAKE = 0;
    int16_t DARKNESS = 0;
    uint8_t SENSORTYPE = 0;
    uint8_t OTHER1 = 0;
    uint8_t OTHER2 = 0;
    uint8_t OTHER3 = 0;
    uint8_t OTHER4 = 0;

    static constexpr storage::Key<tagprinters> NUMBERKEY{"NUMBERKEY"};
    static constexpr storage::Key<tagprinters> NAMEKEY{"NAMEKEY"};

    static const storage::Layout<tagprinters> &layout();
};

// The tag stock formats; sizes in thousandths of an inch.
struct tagmedia {
    QString DESC; // STRING(40)
    QString PAPER; // STRING(20)
    QString FEED; // STRING(20)
    QString BREAK_FIELD; // STRING(20)
    QString COLOR; // STRING(10)
    int32_t REFLECTBG = 0;
    int32_t REFLECTMRD = 0;
    QString NAME; // STRING(10)
    int32_t SHEETSIZEX = 0;
    int32_t SHEETSIZEY = 0;
    int32_t SHEETOFFY = 0;
    int32_t SHEETOFFX = 0;
    int32_t SHEETGAP = 0;
    int32_t TAGSIZEX = 0;
    int32_t TAGSIZEY = 0;
    int32_t TAGGAPX = 0;
    int32_t TAGGAPY = 0;
    uint8_t LANDSCAPE = 0;
    uint8_t TYPE = 0;
    uint8_t ISTWOINCHSACK = 0;

    static constexpr storage::Key<tagmedia> DESC_KEY{"DESC_KEY"};
    static constexpr storage::Key<tagmedia> NAME_KEY{"NAME_KEY"};

    static const storage::Layout<tagmedia> &layout();
};

// The pallet number counter: one record with SYSID 1.
struct MDUCFControl {
    int32_t SYSID = 0;
    int32_t PALLETCOUNT = 0;
    int32_t TRAYCOUNT = 0;
    int32_t SACKCOUNT = 0;

    static constexpr storage::Key<MDUCFControl> SYSIDKEY{"SYSIDKEY"};

    static const storage::Layout<MDUCFControl> &layout();
};

// The tray-barcode serial counter: one record with SYSID 1.
struct MDIMTBControl {
    int32_t SYSID = 0;
    int32_t IMTBCOUNT = 0;

    static constexpr storage::Key<MDIMTBControl> SYSIDKEY{"SYSIDKEY"};

    static const storage::Layout<MDIMTBControl> &layout();
};

// The enclosed-mail codes of the tag form.
struct QTEnclosedMailMenu {
    uint8_t MAILCODE = 0;
    QString MAILCODEDESC; // STRING(40)
    uint8_t MENUNO = 0;
    uint8_t STATUS = 0;

    static constexpr storage::Key<QTEnclosedMailMenu> MAILCODEKEY{"MAILCODEKEY"};
    static constexpr storage::Key<QTEnclosedMailMenu> MENUKEY{"MENUKEY"};

    static const storage::Layout<QTEnclosedMailMenu> &layout();
};

// A ZIP lookup table of the labeling lists (alias taglookupa: a second
// buffer over the same table). Opened with the tag form's files; no record
// is read or written.
struct taglookup {
    QString FILE; // STRING(8)
    QString ZIPKEY; // STRING(3)
    QString RESERVED; // STRING(20)
    QString CITY; // STRING(30)
    QString STATE; // STRING(2)
    QString ZIP; // STRING(5)
    QString ZIPTAG; // STRING(20)
    QString CONDITION; // STRING(2)
    QString TABLE; // STRING(2)
    QString LINK; // STRING(8)

    static constexpr storage::Key<taglookup> MAIN_KEY{"MAIN_KEY"};
    static constexpr storage::Key<taglookup> STATE_KEY{"STATE_KEY"};

    static const storage::Layout<taglookup> &layout();
    // The same table seen through the alias (key descriptions "alk:...").
    static const storage::Layout<taglookup> &aliasLayout();
};

// Menus of the tag form's class, type and sortation, beside
// QTEnclosedMailMenu in "qtmenu.tps"; declared, never used.
struct QTTypeMenu {
    QString CLS; // STRING(40)
    QString TYP; // STRING(40)
    uint8_t MENUNO = 0;
    uint8_t STATUS = 0;

    static constexpr storage::Key<QTTypeMenu> CLASSKEY{"CLASSKEY"};
    static constexpr storage::Key<QTTypeMenu> MENUKEY{"MENUKEY"};

    static const storage::Layout<QTTypeMenu> &layout();
};

struct QTSortMenu {
    QString CLS; // STRING(40)
    QString TYP; // STRING(40)
    QString SORTATION; // STRING(40)
    uint8_t MENUNO = 0;
    uint8_t STATUS = 0;

    static constexpr storage::Key<QTSortMenu> CLASSKEY{"CLASSKEY"};
    static constexpr storage::Key<QTSortMenu> MENUKEY{"MENUKEY"};

    static const storage::Layout<QTSortMenu> &layout();
};

struct QTClassMenu {
    QString CLS; // STRING(40)
    uint8_t MENUNO = 0;
    uint8_t STATUS = 0;

    static constexpr storage::Key<QTClassMenu> CLASSKEY{"CLASSKEY"};
    static constexpr storage::Key<QTClassMenu> MENUKEY{"MENUKEY"};

    static const storage::Layout<QTClassMenu> &layout();
};

// Work list of the purge and reindex windows.
struct tagwork {
    int32_t CTLNO = 0;
    QString DESC; // STRING(40)
    uint8_t QUEUE = 0;
    int32_t DATE = 0;
    int32_t TIME = 0;
    QString FILENAME; // job file name, or the full path of a system file (not cut)
    int32_t SYSID = 0;
    uint8_t TAG = 0;

    static constexpr storage::Key<tagwork> CTLNO_KEY{"CTLNO_KEY"};

    static const storage::Layout<tagwork> &layout();
};

// Instantiated once, in GlobalTables.cpp.
extern template class storage::Table<taglog>;
extern template class storage::Table<tagprinters>;
extern template class storage::Table<tagmedia>;
extern template class storage::Table<MDUCFControl>;
extern template class storage::Table<MDIMTBControl>;
extern template class storage::Table<QTEnclosedMailMenu>;
extern template class storage::Table<tagwork>;
extern template class storage::Table<taglookup>;
extern template class storage::Table<QTTypeMenu>;
extern template class storage::Table<QTSortMenu>;
extern template class storage::Table<QTClassMenu>;
