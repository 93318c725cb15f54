#pragma once
#include "platform/KrdRecords.h"
#include "platform/SerialStore.h"

#include <QDateTime>
#include <QImage>
#include <QString>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

class QTemporaryDir;
class BarcodeService;

// A batch image request filled row by row: each row's image is drawn and
// written on a worker thread as soon as the row is added, while the caller
// goes on. finish() sends the request (its request file names every row),
// waits for the last image and answers as BARCODEBATCH does. Dropped
// unfinished, it waits for its threads and removes the files they wrote.
class BarcodeImageBatch {
public:
    ~BarcodeImageBatch();
    BarcodeImageBatch(const BarcodeImageBatch &) = delete;
    BarcodeImageBatch &operator=(const BarcodeImageBatch &) = delete;

    // False, drawing nothing, once the batch holds its 1000 rows or is finished.
    bool add(const BarcodeBatchRequestRow &row);
    size_t size() const;
    // With images given, each image written comes back in it as well (at
    // its row's place; null where none was written): the file holds exactly it.
    uint8_t finish(BarcodeBatchResponse &response, std::vector<QImage> *images = nullptr);

private:
    friend class BarcodeService;
    struct State;
    BarcodeImageBatch(BarcodeService &service, const BarcodeBatchRequest &settings);
    std::unique_ptr<State> d_;
};

// The barcode and serial-number service: Intelligent Mail serials from a
// serial store in the data folder, barcode images drawn into a folder,
// zip listing and unpacking, and the request files it keeps.
//
// Every operation fills the response it is given (clear it first) and
// answers RESULT 1 on success; on failure RESULT is 0 and EXCEPTION says
// why. Operations never throw.
class BarcodeService {
public:
    struct Options {
        QString dataFolder;            // holds the serial store
        QString storeFile;             // blank: dataFolder + "imbserials.db"
        QString requestFolder;         // kept request files; blank: dataFolder + "krdrequests"
        QString tempRoot;              // blank: the system's temporary folder
        std::function<QDateTime()> clock; // blank: the current time
    };

    explicit BarcodeService(Options options);
    ~BarcodeService();
    BarcodeService(const BarcodeService &) = delete;
    BarcodeService &operator=(const BarcodeService &) = delete;

    // Not 0 when the serial store and the temporary folder are usable.
    uint8_t KRDVERSIONVALIDATION(const KrdVersionRequest &request, KrdVersionResponse &response);
    // Removes kept request files older than the age in days (0: all).
    void DELETEXMLFILES(int32_t days);
    // "Assignment" gives each row a serial (answer rows in request order);
    // "Delete" releases the serial in SEQUENCENUMBER. Not 0 on success.
    uint8_t IMBM(const ImbmRequest &request, ImbmResponse &response);
    // One image into IMAGEPATH (or a private folder of the run); with image
    // given, the image comes back in it and no file is written.
    uint8_t BARCODE(const BarcodeRequest &request, BarcodeResponse &response, QImage *image = nullptr);
    // Up to 1000 images, answered by CONTAINERSYSID in request order (images
    // as BarcodeImageBatch::finish).
    uint8_t BARCODEBATCH(const BarcodeBatchRequest &request, BarcodeBatchResponse &response,
                         std::vector<QImage> *images = nullptr);
    // A batch request with the drawing settings of `settings` (its rows are
    // not read), to be filled row by row.
    std::unique_ptr<BarcodeImageBatch> openImageBatch(const BarcodeBatchRequest &settings);
    // "QueryContents" lists and "UnCompress" unpacks the members matching FILESPEC.
    uint8_t COMPRESSION(const CompressionRequest &request, CompressionResponse &response);

    // For a run that takes many serials: while blocks are held, "Assignment"
    // takes serials from blocks reserved in the store (one transaction a
    // block, growing up to kMaxSerialBlock, or as large as the request's
    // rows left, up to that). The job and container of the
    // serials handed out are written with the next block, by
    // saveSerialUses, or by endSerialBlocks, which also gives the serials
    // reserved but not handed out back. A run that is killed loses at most
    // its last block: those serials stay held for the 45 days, never handed
    // out twice.
    void beginSerialBlocks();
    bool saveSerialUses(QString *error = nullptr);
    void endSerialBlocks();
    bool holdsSerialBlocks() const { return blocksHeld_; }
    static constexpr int kMaxSerialBlock = 256;

    // The run's private temporary folder (mode 0700), made on first use;
    // blank when it cannot be made.
    QString runFolder();
    QString requestFolder() const { return requestFolder_; }
    QString storeFile() const { return storeFile_; }

    // A folder of the current user only (mode 0700, owned by the user, not a
    // link) under the temporary folder; made when missing. Blank when no
    // such folder can be had.
    static QString userTempFolder(const QString &tempRoot = QString());
    // "VxTempBarcodeImages" inside userTempFolder(), mode 0700, made when
    // missing; blank when it cannot be made (callers then use the data folder).
    static QString batchImageFolder(const QString &tempRoot = QString());

private:
    friend class BarcodeImageBatch;
    QDateTime now() const;
    void keepRequestFile(const QString &operation, const KrdConnectionOptions &connection,
                         const std::vector<std::pair<QString, QString>> &fields);
    SerialStore *store(QString *error);
    struct SerialBlock {
        QString mid, kind;
        int width = 0;
        int32_t today = 0, heldFrom = 0;
        std::deque<int64_t> free;  // reserved, not handed out, in taking order
        int64_t last = 0;          // the last one reserved (where the cursor went)
        int64_t back = 0;          // the last one handed out, or the cursor before the block
        int size = 32;             // of the next reservation
    };
    struct SerialUse {
        QString mid, kind;
        int64_t serial = 0;
        SerialStore::Use use;
    };
    // A serial from the run's blocks (0 with why on a store failure); a new
    // block holds `wanted` serials when that is more than its growth gives.
    int64_t blockSerial(SerialStore &s, const QString &mid, const QString &kind, int width,
                        const SerialStore::Use &use, int wanted, size_t *block, QString *why);
    bool saveUses(SerialStore &s, QString *why);

    Options options_;
    QString storeFile_;
    QString requestFolder_;
    std::unique_ptr<SerialStore> store_;
    std::unique_ptr<QTemporaryDir> runDir_;
    int requestFileCount_ = 0;
    bool requestFolderReady_ = false;
    bool blocksHeld_ = false;
    std::vector<SerialBlock> blocks_;
    std::vector<SerialUse> uses_;
};
