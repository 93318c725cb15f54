#pragma once
#include "platform/KrdRecords.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>

class SerialStore;
class QTemporaryDir;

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
    // One image into IMAGEPATH (or a private folder of the run).
    uint8_t BARCODE(const BarcodeRequest &request, BarcodeResponse &response);
    // Up to 1000 images, answered by CONTAINERSYSID in request order.
    uint8_t BARCODEBATCH(const BarcodeBatchRequest &request, BarcodeBatchResponse &response);
    // "QueryContents" lists and "UnCompress" unpacks the members matching FILESPEC.
    uint8_t COMPRESSION(const CompressionRequest &request, CompressionResponse &response);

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
    QDateTime now() const;
    void keepRequestFile(const QString &operation, const KrdConnectionOptions &connection,
                         const std::vector<std::pair<QString, QString>> &fields);
    SerialStore *store(QString *error);

    Options options_;
    QString storeFile_;
    QString requestFolder_;
    std::unique_ptr<SerialStore> store_;
    std::unique_ptr<QTemporaryDir> runDir_;
    int requestFileCount_ = 0;
};
