#pragma once
#include <QString>
#include <cstdint>

// Rows exchanged with the labeling-list library. Every row starts with
// VERSIONNO (101) and GROUPSIZE (the packed size of the row in bytes).
// Texts are held clipped; the library cuts them to the width given beside
// each field (kWidth... constants) when it fills a row.

inline constexpr int32_t kLabelingListRowVersion = 101;

struct TYPGQNLLINIT {
    static constexpr int32_t kSize = 8;
    int32_t VERSIONNO = kLabelingListRowVersion;
    int32_t GROUPSIZE = kSize;
};

struct TYPQQNMAILCLASSINFO {
    static constexpr int32_t kSize = 53;
    int32_t VERSIONNO = kLabelingListRowVersion;
    int32_t GROUPSIZE = kSize;
    int32_t MAILCLASSID = 0;
    QString CLS;        // 40
    uint8_t CLSNO = 0;
};

struct TYPQQNMAILTYPEINFO {
    static constexpr int32_t kSize = 92;
    int32_t VERSIONNO = kLabelingListRowVersion;
    int32_t GROUPSIZE = kSize;
    int32_t MAILTYPEID = 0;
    QString CLS;        // 40
    QString TYPE;       // 40
};

struct TYPQQNMAILSORTINFO {
    static constexpr int32_t kSize = 133;
    int32_t VERSIONNO = kLabelingListRowVersion;
    int32_t GROUPSIZE = kSize;
    int32_t MAILSORTID = 0;
    QString CLS;        // 40
    QString TYPE;       // 40
    QString SORTATION;  // 40
    uint8_t PALLETCODE = 0;
};

struct TYPQQNMAILSUBTYPEINFO {
    static constexpr int32_t kSize = 173;
    int32_t VERSIONNO = kLabelingListRowVersion;
    int32_t GROUPSIZE = kSize;
    int32_t MAILSUBTYPEID = 0;
    QString CLS;        // 40
    QString TYPE;       // 40
    QString SORTATION;  // 40
    QString SUBTYPE;    // 40
    uint8_t PALLETCODE = 0;
};

struct TYPQQNMAILACTINFO {
    static constexpr int32_t kSize = 19;
    int32_t VERSIONNO = kLabelingListRowVersion;
    int32_t GROUPSIZE = kSize;
    int32_t MAILACTID = 0;
    int32_t ZIP = 0;    // the ZIP (3-digit prefix or 5-digit ZIP) as a number
    QString CODE;       // 3
    QString ZIPTEXT;    // the ZIP as listed, 3 or 5 digits: "021" and "00021" stay apart
};

struct TYPQQNLLCSZSTATEIDINFO {
    static constexpr int32_t kSize = 30;
    int32_t VERSIONNO = kLabelingListRowVersion;
    int32_t GROUPSIZE = kSize;
    QString STATEID;    // 2
    QString STATENAME;  // 20
};

struct TYPQQNLLCSZINFO {
    static constexpr int32_t kSize = 91;
    int32_t VERSIONNO = kLabelingListRowVersion;
    int32_t GROUPSIZE = kSize;
    int32_t LLCSZID = 0;
    QString RECORDTYPE; // 10
    QString ZIPKEY;     // 5
    QString CITY;       // 30
    QString STATEID;    // 2
    QString ZIPCODE;    // 5
    QString ZIPTAG;     // 20
    QString CONDITION;  // 2
    uint8_t SOURCE = 0;
    int32_t DATESOURCE = 0; // day number
};

struct TYPQQNCININFO {
    static constexpr int32_t kSize = 324;
    int32_t VERSIONNO = kLabelingListRowVersion;
    int32_t GROUPSIZE = kSize;
    int32_t CINID = 0;
    QString CLS;            // 40
    QString TYPE;           // 40
    QString SORTATION;      // 40
    uint8_t DIGITS = 0;
    QString SUBTYPE;        // 40
    QString CONTENTS;       // 40
    QString PCODE;          // 2
    QString CIN;            // 3
    QString LLCSZRECORDTYPE;// 10
    uint8_t APPENDZIP = 0;
    uint8_t ISMXD = 0;
    uint8_t ISZEBRA = 0;
    QString FOOTNOTE;       // 4
    QString VENDORCODE;     // 1
    QString ZIPKEY;         // 5
    QString CITY;           // 30
    QString STATEID;        // 2
    QString ZIPCODE;        // 5
    QString ZIPTAG;         // 20
    QString CONDITION;      // 2
    QString DMM;            // 8
    uint8_t SOURCE = 0;
    int32_t DATESOURCE = 0; // day number
    QString ADJLLCSZRECORDTYPE; // 10
    uint8_t PALLETCODE = 0;
};
