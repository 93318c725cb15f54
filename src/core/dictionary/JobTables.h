#pragma once
#include "platform/StorageTable.h"
#include "platform/TableDecl.h"

#include <QString>
#include <cstdint>

// Tables of a job file (queue/NNNNNNNN.tps), and mcont_qty of queue/xxxcqt.tps.

// One record per container of the Mail.Dat container summary.
struct mcont_summary {
    QString JOB_ID; // STRING(8)
    QString SEGMENT_ID; // STRING(4)
    QString CONTAINER_TYPE; // STRING(1)
    QString CONTAINER_ID; // STRING(6)
    QString DISPLAYCONTAINERID; // STRING(6)
    QString CONTAINER_DEST_ZIP; // STRING(6)
    QString CONTAINER_LEVEL; // STRING(2)
    QString ENTRY_POINT; // STRING(6)
    QString ENTRY_POINT_FACILITY_TYPE; // STRING(1)
    QString ENTRY_POINT_PHYSICAL; // STRING(9)
    QString MOTHER_PALLET_ID; // STRING(6)
    QString MOTHER_PALLET_DEST_ZIP; // STRING(6)
    QString MOTHER_PALLET_LEVEL; // STRING(2)
    QString DISPATCH_NO; // STRING(10)
    QString STOP_DESIGNATOR; // STRING(2)
    QString RESERVATION_NO; // STRING(15)
    int32_t CONTAINER_SHIP_DATE = 0;
    int32_t CONTAINER_ACCEPT_DATE = 0;
    int32_t IN_HOME_DATE = 0;
    QString IN_HOME_RANGE; // STRING(1)
    int32_t SCHE_INDUCTION_DATE = 0;
    int32_t SCHE_INDUCTION_TIME = 0;
    int32_t INTERNAL_DATE = 0;
    int32_t COPIES = 0;
    int32_t PIECES = 0;
    double TOTAL_WEIGHT = 0.0;
    QString UNIQUE_CONTAINER_ID; // STRING(12)
    QString CONTAINER_STATUS; // STRING(1)
    QString UPGRADEABLE_MAILPIECE; // STRING(1)
    uint8_t TAG = 0;
    int32_t CTL_NO = 0;
    int32_t PV_CTL = 0;
    int32_t STATEMENT_DATE = 0;
    uint8_t FLAG = 0;
    QString STATEMENT_FACILITY_TYPE; // STRING(1)
    QString BMC_DESTINATION; // STRING(9)
    QString SCF_DESTINATION; // STRING(9)
    QString BMC_ZIP; // STRING(5)
    QString SCF_ZIP; // STRING(5)
    QString LOT; // STRING(8)
    uint8_t ENTRY = 0;
    QString ENTRY_STR; // STRING(4)
    QString ZIP_REF; // STRING(8)
    QString POSTAGEGROUPINGID; // STRING(8)
    double CONTAINERGROSSWGT = 0.0;
    QString CONTAINERGROSSWGTSOURCE; // STRING(1)
    int16_t CONTAINERHEIGHT = 0;
    QString CONTAINERHEIGHTSOURCE; // STRING(1)
    QString CONFIRMBARCODE; // STRING(20)
    QString TRANSPORTATIONDUNSNO; // STRING(15)
    QString PHYSICALZIP; // STRING(9)

    static constexpr storage::Key<mcont_summary> SEGMENT_KEY{"SEGMENT_KEY"};
    static constexpr storage::Key<mcont_summary> DISPLAYKEY{"DISPLAYKEY"};
    static constexpr storage::Key<mcont_summary> TREE_KEY{"TREE_KEY"};
    static constexpr storage::Key<mcont_summary> STATEMENT_KEY{"STATEMENT_KEY"};
    static constexpr storage::Key<mcont_summary> GENERATION_KEY{"GENERATION_KEY"};
    static constexpr storage::Key<mcont_summary> LOCAL_KEY{"LOCAL_KEY"};
    static constexpr storage::Key<mcont_summary> DESTINATION_KEY{"DESTINATION_KEY"};
    static constexpr storage::Key<mcont_summary> TAG_KEY{"TAG_KEY"};
    static constexpr storage::Key<mcont_summary> CONTROL_KEY{"CONTROL_KEY"};
    static constexpr storage::Key<mcont_summary> FLAG_KEY{"FLAG_KEY"};
    static constexpr storage::Key<mcont_summary> CONTAINERID_KEY{"CONTAINERID_KEY"};

    static const storage::Layout<mcont_summary> &layout();
};

// The Mail.Dat header of the job.
struct mheader {
    QString JOB_ID; // STRING(8)
    QString GCA_VERSION; // STRING(4)
    QString ORIG_JOB_NO; // STRING(25)
    QString JOB_NAME; // STRING(30)
    QString FILE_SOURCE; // STRING(30)
    QString PROVIDER_CODE; // STRING(4)
    QString CONTACT_NAME; // STRING(30)
    QString CONTACT_PHONE; // STRING(10)
    QString MAILING_FACILITY; // STRING(30)
    int32_t DATE_PREPARED = 0;
    int32_t TIME_PREPARED = 0;
    QString SEGMENT_CRITERIA; // STRING(60)
    int32_t SEGMENT_REC_COUNT = 0;
    QString SEGMENT_FILE_STATUS; // STRING(1)
    int32_t MPU_REC_COUNT = 0;
    QString MPU_FILE_STATUS; // STRING(1)
    int32_t MPU_C_RELATIONSHIP_REC_COUNT = 0;
    QString MPU_C_RELATIONSHIP_FILE_STATUS; // STRING(1)
    int32_t COMPONENT_REC_COUNT = 0;
    QString COMPONENT_FILE_STATUS; // STRING(1)
    int32_t CONT_SUMM_REC_COUNT = 0;
    QString CONT_SUMM_FILE_STATUS; // STRING(1)
    int32_t CONT_LABEL_REC_COUNT = 0;
    QString CONT_LABEL_FILE_STATUS; // STRING(1)
    int32_t INTNTL_CONT_LABEL_COUNT = 0;
    QString INTNTL_CONT_LABEL_STATUS; // STRING(1)
    int32_t CONT_QTY_REC_COUNT = 0;
    QString CONT_QTY_FILE_STATUS; // STRING(1)
    int32_t PACKAGE_QTY_REC_COUNT = 0;
    QString PACKAGE_QTY_FILE_STATUS; // STRING(1)
    int32_t WALK_SEQ_REC_COUNT = 0;
    QString WALK_SEQ_FILE_STATUS; // STRING(1)
    int32_t SEED_NAME_REC_COUNT = 0;
    QString SEED_NAME_FILE_STATUS; // STRING(1)
    int32_t PACKAGE_LABEL_REC_COUNT = 0;
    QString PACKAGE_LABEL_FILE_STATUS; // STRING(1)
    int32_t IJ_C_RELATIONSHIP_REC_COUNT = 0;
    QString IJ_C_RELATIONSHIP_FILE_STATUS; // STRING(1)
    QString USER_OPTION; // STRING(20)
    uint8_t FLAG = 0;
    QString LOT; // STRING(8)
    QString MDPRESENTATIONCATEGORY; // STRING(1)
    QString MDSOFTWAREVENDORNAME; // STRING(30)
    QString MDSOFTWAREPRODUCTNAME; // STRING(30)
    QString MDSOFTWAREVERSION; // STRING(10)
    QString MDSOFTWAREVENDOREMAIL; // STRING(60)
    QString LICENSEDUSERSEMAIL; // STRING(60)

    static constexpr storage::Key<mheader> JOB_ID_KEY{"JOB_ID_KEY"};

    static const storage::Layout<mheader> &layout();
};

// One record per Mail.Dat segment, with the tag counters of the segment.
struct msegment {
    QString JOB_ID; // STRING(8)
    QString SEGMENT_ID; // STRING(4)
    QString SEGMENT_DESC; // STRING(60)
    QString CLASS_DEF_PREP; // STRING(1)
    QString PROCESSING_CATEGORY; // STRING(2)
    QString STANDARD_SACK_CRITERIA_ECR; // STRING(2)
    QString STANDARD_SACK_CRITERIA_3_5; // STRING(2)
    QString STANDARD_SACK_CRITERIA_BASIC; // STRING(2)
    QString STANDARD_SACK_CRITERIA_RESIDUAL; // STRING(2)
    QString QO_ECR_CRRT; // STRING(2)
    QString QO_PRESORT_REQ; // STRING(2)
    QString QO_PRESORT_BASIC; // STRING(2)
    QString QO_RESIDUAL; // STRING(2)
    QString SUB_CONT_PREP; // STRING(1)
    QString NEWSPAPER_TREATMENT; // STRING(1)
    QString CONTAINER_INDICATOR; // STRING(1)
    QString PACKAGE_INDICATOR; // STRING(1)
    QString MORE_THAN_1000; // STRING(1)
    QString PRODUCTION_SETUP_CODE; // STRING(12)
    QString USER_OPTION; // STRING(20)
    uint8_t TAG = 0;
    int32_t PCS_TAGGED = 0;
    int32_t PCS_MAILED = 0;
    int32_t TOTAL_PCS = 0;
    uint8_t FLAG = 0;
    QString LOT; // STRING(8)
    double PIECE_WT = 0.0;
    QString BATCH; // STRING(10)
    QString VERIFICATIONFACILITY; // STRING(30)
    QString VERIFICATIONFACILITYZIP; // STRING(9)
    QString CONFIRMINDICATOR; // STRING(1)
    QString STATICCONFIRMCODE; // STRING(13)
    QString LOTDIRECTIONINDICATOR; // STRING(1)
    QString BARCODEVERIFIERINDICATOR; // STRING(1)
    QString MAILOWNERSREFERENCEID; // STRING(24)
    QString PKGSERVPACKAGINGCRITERIA; // STRING(2)
    int32_t AUTOMATIONCODINGDATE = 0; // day number
    int32_t CARRIERROUTECODINGDATE = 0; // day number
    int32_t CARRIERROUTESEQDATE = 0; // day number
    QString EMDBARCODEINDICATOR; // STRING(1)
    QString EMDMAILINGGENPKGBARCODE; // STRING(20)
    int32_t MOVEUPDATEDATE = 0; // day number
    QString DETACHEDLABELINDICATOR; // STRING(1)

    static constexpr storage::Key<msegment> JOB_ID_KEY{"JOB_ID_KEY"};
    static constexpr storage::Key<msegment> TAG_KEY{"TAG_KEY"};

    static const storage::Layout<msegment> &layout();
};

// One record per container tag of a job (alias mcont_labela: a second buffer over the same table).
struct mcont_label {
    QString JOBID; // STRING(8)
    QString SEGMENTID; // STRING(4)
    QString CONTAINERTYPE; // STRING(1)
    QString CONTAINERID; // STRING(6)
    QString DISPLAYCONTAINERID; // STRING(6)
    QString DESTLINE1; // STRING(30)
    QString DESTLINE2; // STRING(30)
    QString CONTENTS1; // STRING(30)
    QString CONTENTS2; // STRING(20)
    QString ENTRYPNTLINE; // STRING(30)
    QString USERINFO; // STRING(40)
    QString CONTBARCODE; // STRING(12)
    QString ALTDEL1; // STRING(30)
    QString ALTDEL2; // STRING(30)
    QString ALTDEL3; // STRING(30)
    QString ALTDEL4; // STRING(30)
    QString ALTDEL5; // STRING(30)
    QString RESERVED; // STRING(1)
    uint8_t TAG = 0;
    uint8_t FLAG = 0;
    int32_t SYSID = 0;
    QString NAME; // STRING(10)
    QString CLS; // STRING(40)
    QString TYPE; // STRING(40)
    QString SORTATION; // STRING(40)
    int16_t DIGITS = 0;
    uint8_t ENCLOSEDMAILCODE = 0;
    QString SUBTYPE; // STRING(40)
    QString ZIPCODE; // STRING(5)
    QString ROUTETYPE; // STRING(1)
    QString ROUTENUMBER; // STRING(3)
    QString DESTZIP; // STRING(5)
    QString DESTINATIONPRINT; // STRING(30)
    QString CONTENTPRINT; // STRING(30)
    QString ORIGINPRINT; // STRING(40)
    QString BARCODEPRINT; // STRING(10)
    QString EXTRANEOUSPRINT; // STRING(40)
    uint8_t ZEBRA = 0;
    QString ORIGIN_ZIP; // STRING(5)
    QString MAILER; // STRING(40)
    QString ACT; // STRING(3)
    QString ZIPTAG; // STRING(20)
    int32_t COPIES = 0;
    QString UNIQUECONTAINERID; // STRING(12)
    QString LABELBARCODECHAR24; // STRING(24)
    QString LABELBARCODECHAR10; // STRING(10)
    int32_t IMTBUID = 0;

    static constexpr storage::Key<mcont_label> SYSID_KEY{"SYSID_KEY"};
    static constexpr storage::Key<mcont_label> SEGMENTID_KEY{"SEGMENTID_KEY"};
    static constexpr storage::Key<mcont_label> CONTAINERID_KEY{"CONTAINERID_KEY"};
    static constexpr storage::Key<mcont_label> TAG_KEY{"TAG_KEY"};
    static constexpr storage::Key<mcont_label> CONTAINER_KEY{"CONTAINER_KEY"};
    static constexpr storage::Key<mcont_label> DISPLAYCONTAINERID_KEY{"DISPLAYCONTAINERID_KEY"};
    static constexpr storage::Key<mcont_label> DISPLAY_KEY{"DISPLAY_KEY"};

    static const storage::Layout<mcont_label> &layout();
    // The same table seen through the alias (key descriptions "AMC:...").
    static const storage::Layout<mcont_label> &aliasLayout();
};

// Tags per job, segment and container type.
struct tagsegment {
    QString JOBID; // STRING(8)
    QString SEGMENTID; // STRING(4)
    QString CONTAINERTYPE; // STRING(1)
    int32_t COUNT = 0;

    static constexpr storage::Key<tagsegment> JOBID_KEY{"JOBID_KEY"};

    static const storage::Layout<tagsegment> &layout();
};

// Contents of a pallet that holds other containers.
struct tagcontainer {
    QString JOBID; // STRING(8)
    QString SEGMENTID; // STRING(4)
    QString CONTAINERTYPE; // STRING(1)
    QString CONTAINERID; // STRING(6)
    int32_t SACKS1 = 0;
    int32_t SACKS2 = 0;
    int32_t SACKS3 = 0;
    int32_t HALFTRAYS = 0;
    int32_t TRAYS = 0;
    int32_t TRAYSCARDBOARD = 0;
    int32_t EMMTRAYS = 0;
    int32_t FLATTRAYS = 0;
    int32_t OTHER = 0;

    static constexpr storage::Key<tagcontainer> CONTAINERID_KEY{"CONTAINERID_KEY"};

    static const storage::Layout<tagcontainer> &layout();
};

// Mail.Dat container quantities, one file for all jobs (queue/xxxcqt.tps).
struct mcont_qty {
    QString JOB_ID; // STRING(8)
    QString SEGMENT_ID; // STRING(4)
    QString CONTAINER_TYPE; // STRING(1)
    QString CONTAINER_ID; // STRING(6)
    QString DIGIT_RECORD_3_5; // STRING(1)
    QString DIGIT_3_5; // STRING(5)
    QString MPUID; // STRING(5)
    QString ZONE_DEST_ENTRY; // STRING(1)
    QString RATE_CATEGORY; // STRING(1)
    QString PARCEL_RATE_INDICATOR; // STRING(1)
    QString SUB_INDICATOR; // STRING(1)
    QString IN_COUNTY; // STRING(1)
    int32_t COPIES = 0;
    int32_t PIECES = 0;
    double PIECE_WT = 0.0;
    uint8_t TAG = 0;
    uint8_t FLAG = 0;
    QString ENTRY_ZIP; // STRING(5)
    QString LOT; // STRING(8)
    QString DESTINATION; // STRING(9)

    static constexpr storage::Key<mcont_qty> CONTAINER_ID_KEY{"CONTAINER_ID_KEY"};
    static constexpr storage::Key<mcont_qty> DESTINATION_KEY{"DESTINATION_KEY"};
    static constexpr storage::Key<mcont_qty> TAG_KEY{"TAG_KEY"};
    static constexpr storage::Key<mcont_qty> MPU_ID_KEY{"MPU_ID_KEY"};

    static const storage::Layout<mcont_qty> &layout();
};

// Mail.Dat mail piece units, one file for all jobs (queue/xxxmpu.tps).
// Declared so that an existing file stays readable; the program does not
// use it.
struct mmpu {
    QString JOB_ID; // STRING(8)
    QString SEGMENT_ID; // STRING(4)
    QString MPU_ID; // STRING(5)
    QString NAME; // STRING(12)
    QString DESCRIPTION; // STRING(30)
    double WEIGHT = 0.0;
    QString WEIGHT_SOURCE; // STRING(1)
    QString WEIGHT_STATUS; // STRING(1)
    double LENGTH = 0.0;
    double WIDTH = 0.0;
    double THICKNESS = 0.0;
    double AD_PERCENT = 0.0;
    QString AD_PERCENT_STATUS; // STRING(1)
    QString CLS; // STRING(1)
    QString RATE_TYPE; // STRING(1)
    QString PROCESS_CATEGORY; // STRING(2)
    QString COUNTRY; // STRING(3)
    QString NON_STANDARD_SURCHARGE; // STRING(1)
    QString CO_PALLET_CODE; // STRING(2)
    int32_t WALK_SEQ_UPDATE = 0;
    int32_t FIVE_DIGIT_SCHEME_UPDATE = 0;
    int32_t ISSUE_DATE = 0;
    int16_t FREQUENCY = 0;

    static constexpr storage::Key<mmpu> MPUID_KEY{"MPUID_KEY"};

    static const storage::Layout<mmpu> &layout();
};

// Instantiated once, in JobTables.cpp.
extern template class storage::Table<mcont_summary>;
extern template class storage::Table<mheader>;
extern template class storage::Table<msegment>;
extern template class storage::Table<mcont_label>;
extern template class storage::Table<tagsegment>;
extern template class storage::Table<tagcontainer>;
extern template class storage::Table<mcont_qty>;
extern template class storage::Table<mmpu>;
