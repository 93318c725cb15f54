#pragma once
#include <QString>
#include <cstdint>

// The program settings record (prefix TCO), kept under "Crateline Setup"
// of the settings file. Fields in declaration order.
struct tagsetup {
    QString MAILER;                 // STRING(40)
    QString ORIGIN_ZIP;             // STRING(5)
    QString ORIGIN_CITY;            // STRING(40)
    QString TRAY_PRINTER;           // STRING(64)
    uint8_t TRAY_PRINTER_TYPE = 0;
    QString SACK_PRINTER;           // STRING(64)
    uint8_t SACK_PRINTER_TYPE = 0;
    QString PALLET_PRINTER;         // STRING(64)
    uint8_t PALLET_PRINTER_TYPE = 0;
    QString ACT_PRINTER;            // STRING(64)
    uint8_t ACT_PRINTER_TYPE = 0;
    QString TRAY_FORMAT;            // STRING(40)
    QString TRAY_NAME;              // STRING(10)
    QString SACK_FORMAT;            // STRING(40)
    QString SACK_NAME;              // STRING(20)
    QString PALLET_FORMAT;          // STRING(40)
    QString PALLET_NAME;            // STRING(20)
    QString ACT_FORMAT;             // STRING(40)
    QString ACT_NAME;               // STRING(20)
    QString DEFAULT_TAG;            // STRING(5)
    QString MAILDAT_DIRECTORY;      // STRING(260)
    uint8_t CONTINUOUS_INSERT = 0;
    uint8_t DISPLAY_PREV_LABEL = 0;
    uint8_t CONTAINER_ID = 0;
    uint8_t AUTO_CONTAINER_ID = 0;
    uint8_t TAG_TO_PRINT = 0;
    uint8_t PIECES = 0;
    uint8_t PACKAGES = 0;
    uint8_t JOBNUMBER = 0;
    uint8_t DATE = 0;
    uint8_t TIME = 0;
    QString USER_PROMPT1;           // STRING(20) each
    QString USER_PROMPT2;
    QString USER_PROMPT3;
    QString USER_FIELD1;
    QString USER_FIELD2;
    QString USER_FIELD3;
    QString USER_PROMPT4;
    QString USER_FIELD4;
    uint8_t STARTUP = 0;            // 0 normal, 1 view last print job
    uint8_t PRINT_ON_ENTER = 0;
    uint8_t PRINT_ACT = 0;
    uint8_t ACT_ON_LABEL = 0;
    uint8_t NO_OVER_RIDES = 0;
    QString NO_ACT_1;               // STRING(3) each
    QString NO_ACT_2;
    QString NO_ACT_3;
    QString NO_ACT_4;
    QString NO_ACT_5;
    QString NO_ACT_6;
    QString DEF_CLASS;              // STRING(40)
    QString DEF_PIECE;              // STRING(40)
    QString DEF_PRESORT;            // STRING(40)
    QString DEF_PREPARATION;        // STRING(40)
    int16_t COPIES = 0;
    uint8_t EXTRANEOUSOVERRIDE = 0;
    uint8_t PRINTCIDORDER = 0;      // 0 display container ID, 1 record order, 2 pallet then record
    uint8_t USEFASTBARCODE = 0;
    uint8_t BOPTIONTOOVERRIDEMDUCID = 0;
    uint8_t BDIRECTPRINTISTWOINCHSACK = 0;
    int32_t MAILERID = 0;
    QString GCAPROVIDERCODE;        // STRING(4)
    int32_t LTRAYPRINTERRESOLUTION = 0;
    double RIMTL_XDIM = 0;          // DECIMAL(7,4)
    double RCHAR10_XDIM = 0;        // DECIMAL(7,4)
    double RCHAR10_RATIO = 0;       // DECIMAL(3,2)
    uint8_t BPP4X7 = 0;
    int32_t LPALPRINTERRESOLUTION = 0;
    double RIMCL_XDIM = 0;          // DECIMAL(7,4)
    double RIMCL4X7_XDIM = 0;       // DECIMAL(7,4)
    uint8_t WRITEOUTKRDXMLFILES = 0;
    int32_t DELETEKRDXMLFILESOLDERTHANDAYS = 0;
};

// The Intelligent Mail flags (prefix IMB), kept beside the record.
struct imbsetup {
    uint8_t PARTICIPATEINIMB = 0;
    uint8_t OVERWRITEPALLETSWITHUCID = 0;
    uint8_t OVERWRITETRAYSACKSLABEL24 = 0;
    uint8_t PRINTIMTB = 0;
    uint8_t PRINTIMCB = 0;
};
