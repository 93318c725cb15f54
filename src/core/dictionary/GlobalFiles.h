#pragma once
#include "core/dictionary/GlobalTables.h"
#include "core/dictionary/JobTables.h"
#include "platform/StorageTable.h"

#include <QString>
#include <memory>

// The global data files of the data folder, each an SQLite file under its
// own name: "tagtlg.tps" (taglog), "tagprint.tps" (tagprinters),
// "tagtme.tps" (tagmedia), "MDUCFCON.tps", "MDIMTBCO.tps", "qtmenu.tps"
// (QTEnclosedMailMenu, seeded when empty, beside the unused QTTypeMenu,
// QTSortMenu and QTClassMenu), "tagtwo.tps" (tagwork), "tagtlk.tps"
// (taglookup and its alias taglookupa), "queue/xxxcqt.tps" (mcont_qty) and
// "queue/xxxmpu.tps" (mmpu). Tables open on first use; open() opens
// (creating) those that start-up opens.
class GlobalFiles {
public:
    explicit GlobalFiles(const QString &dataPath);
    ~GlobalFiles();
    GlobalFiles(const GlobalFiles &) = delete;
    GlobalFiles &operator=(const GlobalFiles &) = delete;

    bool open();    // false with lastError of the first that failed
    void close();
    const storage::Error &lastError() const { return error_; }
    const QString &dataPath() const { return dataPath_; }

    storage::Table<taglog> &TLG();
    storage::Table<tagprinters> &TPR();
    storage::Table<tagmedia> &TME();
    storage::Table<MDUCFControl> &UCF();
    storage::Table<MDIMTBControl> &MDI();
    storage::Table<QTEnclosedMailMenu> &QTE();
    storage::Table<tagwork> &TWO();
    storage::Table<mcont_qty> &MDQ();
    storage::Table<taglookup> &TLK();
    storage::Table<taglookup> &ALK();   // the alias taglookupa
    storage::Table<QTTypeMenu> &QTT();
    storage::Table<QTSortMenu> &QTS();
    storage::Table<QTClassMenu> &QTC();
    storage::Table<mmpu> &MPU();

    // Removes tagtwo.tps (the purge and reindex windows start and end empty).
    bool removeWorkFile();

    static QString pathOf(const QString &dataPath, const QString &fileName);

private:
    struct Files;
    QString dataPath_;
    std::unique_ptr<Files> f_;
    storage::Error error_;
};

// The enclosed-mail codes shipped with the program.
const std::vector<QTEnclosedMailMenu> &enclosedMailSeed();
