#pragma once
#include <QString>
#include <cstdint>
#include <vector>

// Requests and responses of the barcode and serial-number service
// (BarcodeService), in field order. A STRING(n) field is a QString that the
// service cuts to n characters (trailing blanks do not count); a queue is a
// std::vector that the caller leaves empty in a response and the service
// fills. Clear a record with `= {}` before each call.
//
// Serial numbers are 64-bit wherever they travel: a container serial can
// have twelve digits.

// The first part of every request.
struct KrdConnectionOptions {
    uint8_t CALLINGPROGRAMWILLMAKEKRDREQUEST = 0;
    uint8_t WRITEXMLTOFILE = 0;                 // keep the request file
    QString REQUESTORID;                        // STRING(20)
    uint8_t DONOTCHECKFORCONNECTIONPROBLEMS = 0;
    uint8_t ATTEMPTTORESTARTKRD = 0;
    uint8_t TESTONLY = 0;
    uint8_t CONNECTVIAPROXY = 0;
    QString HOST;                               // STRING(40)
    QString PORT;                               // STRING(40)
    QString USER;                               // STRING(50)
    QString CONNECTPASSWORD;                    // STRING(40), never written to a request file
    QString PROXYTYPE;                          // STRING(40)
    uint8_t DONOTCACHE = 0;
    uint8_t KEEPALIVE = 0;
    uint8_t SECURE = 0;
    int32_t PRIORITY = 0;
    QString SQLINSTANCE;                        // STRING(6)
};

struct KrdFileListRow {
    QString FILENAME;                           // STRING(516)
};

// The first part of every response.
struct KrdResponseHeader {
    uint8_t RESULT = 0;                         // 1 on success
    QString EXCEPTION;                          // STRING(500), the failure text
    uint8_t KRDCALLRESULT = 0;
    std::vector<KrdFileListRow> *QNJTSFILELIST = nullptr; // never given
};

// KRDVERSIONVALIDATION
struct KrdVersionRequest : KrdConnectionOptions {
    uint8_t DONOTDISPLAYINVALIDVERSION = 0;
};
struct KrdVersionResponse : KrdResponseHeader {
    QString DLLVERSION;                         // STRING(10)
    QString KRDVERSION;                         // STRING(10)
};

// IMBM: Intelligent Mail serials.
struct KrdImbRequestRow {
    QString MID;                                // STRING(20), Mailer ID digits (6 or 9)
    QString IMBTYPE;                            // STRING(4), "IMTL" or "IMCL"
    int32_t DATEOFMAILING = 0;                  // day number
    QString CLASSOFMAIL;                        // STRING(1)
    QString JOBNUMBER;                          // STRING(50)
    uint8_t OVERRIDE45DAYSTOLERENCE = 0;
    int32_t CLASYSID = 0;
    int32_t CONTAINERID = 0;
    int32_t DATEOFMAILINGSTART = 0;
    int32_t DATEOFMAILINGEND = 0;
    QString SEQUENCENUMBER;                     // STRING(20), the serial to release ("Delete")
    QString IMB24BARCODEBASE;                   // STRING(30), code without its serial
    QString IMB24BARCODE;                       // STRING(30)
    QString BEFOREIMB10BARCODE;                 // STRING(30)
    QString SIBLINGPARENTIMB24BARCODE;          // STRING(30)
    int32_t SIBLINGPARENTCONTAINERID = 0;
    uint8_t ISSIBLING = 0;
};

struct KrdImbResponseRow {
    QString MID;                                // STRING(20)
    QString IMBTYPE;                            // STRING(4)
    int32_t DATEOFMAILING = 0;
    QString CLASSOFMAIL;                        // STRING(1)
    QString JOBNUMBER;                          // STRING(50)
    QString SEQUENCENUMBER;                     // STRING(20), the serial as digits
    int32_t CLASYSID = 0;
    int32_t CONTAINERID = 0;
    QString IMB24BARCODEBASE;                   // STRING(30)
    QString IMB24BARCODE;                       // STRING(30), the complete code
    QString RESULT;                             // STRING(20), "Assigned", "Released" or why not
    QString BEFOREIMB10BARCODE;                 // STRING(30)
    uint8_t ISSIBLING = 0;
    QString SIBLINGPARENTIMB24BARCODE;          // STRING(30)
    int32_t SIBLINGPARENTCONTAINERID = 0;
};

struct ImbmRequest : KrdConnectionOptions {
    uint8_t CHECKFORDUPLICATES = 0;
    QString REQUESTTYPE;                        // STRING(20), "Assignment" or "Delete"
    std::vector<KrdImbRequestRow> REQUESTQ;
};
struct ImbmResponse : KrdResponseHeader {
    uint8_t CHECKFORDUPLICATES = 0;
    int32_t RECORDSIMPORTED = 0;
    std::vector<KrdImbResponseRow> RESPONSEQ;
};

// BARCODE: one image. Sizes in thousandths of an inch, resolutions in dots
// per inch; the image is drawn without quiet zone unless one is asked for.
struct BarcodeRequest : KrdConnectionOptions {
    QString BARCODESYMBOLOGY;                   // STRING(20), "Code128", "Code39", "Code25Interleaved"
    QString IMAGEPATH;                          // STRING(516), folder; blank: a private folder of the run
    QString BARCODEIMAGETYPE;                   // STRING(4), "Bmp" gives BMP, anything else PNG
    QString CODE128CODESET;                     // STRING(1), "B", "C" or blank
    QString BARCODEDATA;                        // STRING(100)
    uint8_t USECHECKCODE = 0;
    uint8_t VERTICAL = 0;
    double RATIO = 0;
    int32_t ALIGNMENT = 0;
    QString GRAPHICSUNIT;                       // STRING(20), "Inch1000s"
    double BARCODEHEIGHT = 0;
    double RESOLUTIONHEIGHT = 0;
    double RESOLUTIONWIDTH = 0;
    double DIMENSIONHEIGHT = 0;
    double DIMENSIONWIDTH = 0;                  // X dimension (mils)
    double QUIETZONEHEIGHT = 0;
    double QUIETZONEWIDTH = 0;
    uint8_t CONVERTTOBW = 0;
};
struct BarcodeResponse : KrdResponseHeader {
    QString IMAGEPATH;                          // STRING(516), the folder, with a trailing "/"
    QString IMAGENAME;                          // STRING(256), a base name inside IMAGEPATH
    uint8_t VALID = 0;
    double IMAGEHEIGHT = 0;                     // pixels
    double IMAGEWIDTH = 0;                      // pixels
};

// BARCODEBATCH: many images of one kind, at most 1000 rows.
struct BarcodeBatchRequestRow {
    int32_t CONTAINERSYSID = 0;                 // the caller's key; 0 draws nothing
    QString BARCODEDATA;                        // STRING(100)
};
struct BarcodeBatchResponseRow {
    int32_t CONTAINERSYSID = 0;
    QString BARCODEDATA;                        // STRING(100)
    QString IMAGENAME;                          // STRING(256), a base name inside IMAGEPATH
    double IMAGEHEIGHT = 0;
    double IMAGEWIDTH = 0;
    uint8_t VALID = 0;
};

struct BarcodeBatchRequest : KrdConnectionOptions {
    QString BARCODESYMBOLOGY;                   // STRING(20)
    QString BARCODEIMAGETYPE;                   // STRING(4)
    QString CODE128CODESET;                     // STRING(1)
    uint8_t USECHECKCODE = 0;
    uint8_t VERTICAL = 0;
    double RATIO = 0;
    int32_t ALIGNMENT = 0;
    QString GRAPHICSUNIT;                       // STRING(20)
    double BARCODEHEIGHT = 0;
    double RESOLUTIONHEIGHT = 0;
    double RESOLUTIONWIDTH = 0;
    double DIMENSIONHEIGHT = 0;
    double DIMENSIONWIDTH = 0;
    double QUIETZONEHEIGHT = 0;
    double QUIETZONEWIDTH = 0;
    uint8_t CONVERTTOBW = 0;
    QString FONTSTYLE;                          // STRING(10)
    double SIZE = 0;
    QString FAMILYNAME;                         // STRING(50)
    QString IMAGEPATH;                          // STRING(516)
    std::vector<BarcodeBatchRequestRow> REQUESTQ;
    uint8_t DONOTDELETECSVFILES = 0;
};
struct BarcodeBatchResponse : KrdResponseHeader {
    QString IMAGEPATH;                          // STRING(516), with a trailing "/"
    QString RESPONSECSVFILENAME;                // STRING(516)
    int32_t RESPONSECSVRECORDS = 0;
    std::vector<BarcodeBatchResponseRow> RESPONSEQ;
};

// COMPRESSION: zip listing ("QueryContents") and unpacking ("UnCompress").
struct CompressionRequest : KrdConnectionOptions {
    QString COMPRESSIONACTION;                  // STRING(20)
    QString COMPRESSIONFILETYPE;                // STRING(3), "ZIP"
    uint8_t DONOTOVERWRITEEXISTING = 0;
    uint8_t DONOTRESETREADONLYATTRIBUTE = 0;
    uint8_t DONOTCREATENONEXTANTTARGETUNCPATH = 0;
    QString SOURCEUNCPATH;                      // STRING(516), the zip's folder (or full path)
    std::vector<KrdFileListRow> *FILELIST = nullptr; // never given
    QString FILESPEC;                           // STRING(516), "*.HDR", "a.HDR|a.SEG", blank for all
    QString TARGETUNCPATH;                      // STRING(516)
    QString TARGETFILENAME;                     // STRING(256)
    QString SOURCEUNCFILENAME;                  // STRING(516), the zip's name
    int32_t COMPRESSIONLEVEL = 0;
    uint8_t DISPLAYPROGRESSWINDOW = 0;
};
struct CompressionResponse : KrdResponseHeader {
    QString UNCPATH;                            // STRING(516)
    int32_t RECORDSIMPORTED = 0;                // files listed or unpacked
    std::vector<KrdFileListRow> FILELIST;       // member names, "/" between folders
    uint8_t CANCELPRESSED = 0;
    QString ERRORCODE;                          // STRING(4)
    QString ERRORDESCRIPTION;                   // STRING(512)
    QString XMLFILENAME;                        // STRING(516)
};

// The serial requests that callers hand to AssignIMbSerials.
struct ImbRequestItem {
    QString IMBTYPE;                            // STRING(20), "IMTL" tray or sack, "IMCL" container
    QString JOBID;                              // STRING(8)
    int32_t CLASYSID = 0;                       // print job record number
    int32_t MAILERID = 0;
    uint8_t ISSIBLING = 0;
    QString LABELBARCODECHAR10;                 // STRING(10)
    int32_t CONTAINERID = 0;
    int32_t CONTAINERSHIPDATE = 0;              // day number, 0: none
    QString PIECECLASS;                         // STRING(40), MCL:CLS
    QString SIBLINGPARENTIMB24BARCODE;          // STRING(24)
    int32_t SIBLINGPARENTCONTAINERID = 0;
    QString CONTAINERTYPE;                      // STRING(1)
    QString UNIQUECONTAINERID;                  // STRING(12)
    QString LABELBARCODECHAR24;                 // STRING(24)
    int64_t IMBUID = 0;                         // current serial
};

// The answers AssignIMbSerials hands back.
struct ImbResponseItem {
    int32_t CONTAINERID = 0;
    QString JOBID;                              // STRING(8)
    QString LABELBARCODECHAR10;                 // STRING(10)
    int64_t IMBUID = 0;                         // the assigned serial
    QString LABELBARCODECHAR24;                 // STRING(24), the complete code ("99M" code for a pallet)
    QString IMBTYPE;                            // STRING(20)
    uint8_t ISSIBLING = 0;
};
