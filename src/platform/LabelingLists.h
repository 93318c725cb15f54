#pragma once
#include "platform/LabelingListsRecords.h"

#include <QDate>
#include <QString>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace SQLite {
class Database;
class Statement;
}

// The USPS labeling lists: read from a folder of plain-text list files
// (format in data/labeling-lists/README.md) into a SQLite cache that is
// rebuilt whenever a list file changes. The user folder layers over the
// list folder file by file, and its USPS list exports (*.csv) replace the
// lists they give. A load that fails keeps the lists loaded before (or
// those of the cache file) and says why in updateProblem(). Every list call empties nothing:
// it appends its rows to the caller's queue and returns the number added.
// A call that adds no row leaves its reason in lastErrNo()/lastErrMsg().
class LabelingLists {
public:
    // Error numbers of lastErrNo().
    enum Error : int32_t {
        NoError = 0,
        NotLoaded = 1,        // initialize() has not succeeded
        FolderMissing = 2,    // the list folder does not exist
        FileMissing = 3,      // a list file is missing or unreadable
        BadListFile = 4,      // a list file holds a line that cannot be read
        CacheFailed = 5,      // the cache database could not be built or read
        NothingFound = 6,     // the call found no rows
        BadArgument = 7,      // a row head or an argument is not valid
        UserFileFailed = 8,   // the user's ACT code file cannot be written
    };

    struct Options {
        QString listFolder;   // folder of the list files
        QString cacheFile;    // SQLite cache; blank keeps it in memory
        QString userFolder;   // its files take the place of listFolder's; *.csv: USPS lists
        QString userActFile;  // the ACT codes the user changed; blank keeps them in the cache only
    };

    explicit LabelingLists(Options options);
    ~LabelingLists();
    LabelingLists(const LabelingLists &) = delete;
    LabelingLists &operator=(const LabelingLists &) = delete;

    const Options &options() const { return options_; }
    void setListFolder(const QString &folder) { options_.listFolder = folder; }
    bool isLoaded() const { return loaded_; }
    // The folder the lists were last read from (or looked for): the user
    // folder when it exists.
    QString folderInUse() const { return folderInUse_; }
    // Why the last load kept the previous lists; blank when it read them all.
    QString updateProblem() const { return updateProblem_; }

    // Loads the lists; rebuilds the cache first when the files changed.
    // Returns 1 when the lists are loaded.
    uint8_t initialize(const TYPGQNLLINIT &init, int32_t flag);
    void reset();
    int32_t lastErrNo() const { return errNo_; }
    QString lastErrMsg() const { return errMsg_; }

    // Content identifiers with their destination for one destination ZIP.
    // withDestination 1 fills the destination fields from the destination
    // lists; a row whose destination is not listed for the ZIP is left out.
    int32_t listCin(const QString &cls, const QString &type, const QString &sortation,
                    const QString &subtype, const QString &originZip, const QString &destZip,
                    const QString &recordTypeFilter, int32_t withDestination, uint8_t palletFlag,
                    std::vector<TYPQQNCININFO> &queue);
    int32_t listLlcsz(const QString &recordType, const QString &zipKey, const QString &city,
                      const QString &state, const QString &zipCode, const QString &zipTag,
                      const QString &condition, const QString &cls, const QString &originZip,
                      std::vector<TYPQQNLLCSZINFO> &queue, int32_t date);
    int32_t listLlcszStateId(std::vector<TYPQQNLLCSZSTATEIDINFO> &queue);
    int32_t listMailClass(const QString &clsFilter, const QString &clsNoFilter,
                          std::vector<TYPQQNMAILCLASSINFO> &queue);
    int32_t listMailType(const QString &cls, const QString &typeFilter,
                         std::vector<TYPQQNMAILTYPEINFO> &queue);
    int32_t listMailSort(const QString &cls, const QString &type, const QString &sortFilter,
                         uint8_t palletFlag, std::vector<TYPQQNMAILSORTINFO> &queue);
    int32_t listMailSubtype(const QString &cls, const QString &type, const QString &sortation,
                            const QString &subtypeFilter, uint8_t palletFlag,
                            std::vector<TYPQQNMAILSUBTYPEINFO> &queue);
    // ACT codes. zip: blank, a 3-digit prefix or a 5-digit ZIP. Rows come
    // most specific first: the ZIP itself, then the entries that cover it
    // (longest first), then the entries inside it in ZIP order; with a
    // blank ZIP every entry in ZIP order.
    int32_t listMailAct(const QString &zip, const QString &code,
                        std::vector<TYPQQNMAILACTINFO> &queue);
    // Stores a new ACT code for a listed ZIP (as text of its own width) in
    // the user's ACT code file and the cache; kept when the lists reload or
    // the cache is rebuilt. A failure changes neither.
    uint8_t updMailAct(const QString &zip, const QString &code);

    // Dates of list 1 to 3, packed as day byte, month byte and 16-bit
    // year (packDate); 0 when the list has no such date.
    int32_t getPublicationDate(int32_t reserved, uint8_t list);
    int32_t getEffectiveDate(int32_t reserved, uint8_t list);
    int32_t getMandatoryDate(int32_t reserved, uint8_t list);
    int32_t getExpirationDate(int32_t reserved, uint8_t list);
    QString getCurrentVersion();
    // Name of list 1 to 3 (the files that give it); blank when none.
    QString getListName(uint8_t list);
    // Reloads the lists from the list folder; force rebuilds the cache even
    // when no file changed. Returns 1 when lists are loaded afterwards: the
    // new ones, or the previous ones with updateProblem() saying why.
    uint8_t requestOnDemandDownload(uint8_t force, int32_t flag);
    void tracing(uint8_t on) { tracing_ = on != 0; }

    static int32_t packDate(const QDate &date);
    static QDate unpackDate(int32_t packed);
    // "010" for "10", "01001" for "1001": a ZIP held as a number back to text.
    static QString zipText(const QString &zip);

    // Names of the list files, in load order.
    static const std::vector<QString> &listFileNames();

private:
    bool load(bool force);
    void fail(int32_t no, const QString &msg);
    void succeed();
    bool requireLoaded();
    int32_t dateOf(const char *column, uint8_t list);
    bool writeUserActFile(const std::vector<std::pair<std::string, std::string>> &codes);

    Options options_;
    QString folderInUse_;
    std::unique_ptr<SQLite::Database> db_;
    bool loaded_ = false;
    bool tracing_ = false;
    int32_t errNo_ = NotLoaded;
    QString errMsg_;
    int32_t loadErrNo_ = NotLoaded;
    QString loadErrMsg_;
    QString updateProblem_;
    // Statements of the lookups run per container, prepared once per list
    // cache; reset after each call so that no read stays open.
    SQLite::Statement &kept(const char *sql);
    void releaseKept();
    std::map<const char *, std::unique_ptr<SQLite::Statement>> kept_;
    SQLite::Database *keptDb_ = nullptr;
};
