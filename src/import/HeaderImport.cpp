#include "import/HeaderImport.h"

#include "core/jobs/JobFile.h"
#include "platform/Text.h"

using enum MailDatVersion;

namespace {

// "14-2" to "26-1", "02-1" to "14-1", and the old layout ("00-1", "98-1",
// "98-2", any other code).
constexpr VersionSet kFrom14_2 = versionRange(V14_2, V26_1);
constexpr VersionSet kNew14 = versionRange(V02_1, V14_1);
constexpr VersionSet kNew = kFrom14_2 | kNew14;
constexpr VersionSet kOld = versionRange(V98_1, V00_1) | otherVersions();

// Groups of the record counts.
constexpr VersionSet kCountsA = versionRange(V17_1, V26_1);
constexpr VersionSet kCountsB = versionRange(V12_1, V15_1);
constexpr VersionSet kCountsC = versionRange(V09_1, V11_2);
constexpr VersionSet kCountsD = versionRange(V05_1, V08_2);
constexpr VersionSet kCountsE = versionRange(V98_1, V02_2);
constexpr VersionSet kOther = otherVersions();
constexpr VersionSet kQtyF = versionSet({V14_2, V15_1});
constexpr VersionSet kQtyG = versionSet({V11_1, V11_2});
constexpr VersionSet kQtyH = versionRange(V98_1, V09_1) | versionRange(V12_1, V14_1);

int64_t countAt(std::string_view rec, int from, int to)
{
    const std::string_view c = mdcol::cols(rec, from, to);
    if (c.size() < static_cast<size_t>(to - from + 1) || text::isBlank(c))
        return -1;
    return mdcol::number(c);
}

#define F(field) &mheader::field
#define ROW(versions, field, from, to, conv) {versions, F(field), from, to, Conv::conv, #field}

} // namespace

const ColumnMap<mheader> &headerColumnMap()
{
    static const ColumnMap<mheader> map{{
        ROW(allVersions(), JOB_ID, 1, 8, Text),
        ROW(allVersions(), GCA_VERSION, 9, 12, Text),
        ROW(kNew, ORIG_JOB_NO, 26, 50, Text),
        ROW(kOld, ORIG_JOB_NO, 13, 20, Text),
        ROW(kNew, JOB_NAME, 51, 80, Text),
        ROW(kOld, JOB_NAME, 21, 50, Text),
        ROW(kNew, FILE_SOURCE, 81, 110, Text),
        ROW(kOld, FILE_SOURCE, 51, 80, Text),
        ROW(kNew, PROVIDER_CODE, 111, 114, Text),
        ROW(kOld, PROVIDER_CODE, 81, 84, Text),
        ROW(kNew, CONTACT_NAME, 115, 144, Text),
        ROW(kOld, CONTACT_NAME, 85, 114, Text),
        ROW(kNew, CONTACT_PHONE, 145, 154, Text),
        ROW(kOld, CONTACT_PHONE, 115, 124, Text),
        ROW(kOld, MAILING_FACILITY, 125, 154, Text),
        ROW(kFrom14_2, DATE_PREPARED, 215, 222, Date),
        ROW(kNew14 | kOld, DATE_PREPARED, 155, 162, Date),
        ROW(kFrom14_2, TIME_PREPARED, 223, 227, Time),
        ROW(kNew14 | kOld, TIME_PREPARED, 163, 167, Time),
        ROW(kNew14 | kOld, SEGMENT_CRITERIA, 168, 227, Text),

        // Record counts of six digits, each with its status character.
        ROW(kCountsA, SEGMENT_REC_COUNT, 233, 238, Number),
        ROW(kCountsA, SEGMENT_FILE_STATUS, 239, 239, Text),
        ROW(kCountsB | kCountsC | kCountsD | kCountsE | kOther, SEGMENT_REC_COUNT, 228, 233, Number),
        ROW(kCountsB | kCountsC | kCountsD | kCountsE | kOther, SEGMENT_FILE_STATUS, 234, 234, Text),
        ROW(kCountsA, MPU_REC_COUNT, 240, 245, Number),
        ROW(kCountsA, MPU_FILE_STATUS, 246, 246, Text),
        ROW(kCountsB | kCountsC | kCountsD | kCountsE | kOther, MPU_REC_COUNT, 235, 240, Number),
        ROW(kCountsB | kCountsC | kCountsD | kCountsE | kOther, MPU_FILE_STATUS, 241, 241, Text),
        ROW(kCountsA, MPU_C_RELATIONSHIP_REC_COUNT, 247, 252, Number),
        ROW(kCountsA, MPU_C_RELATIONSHIP_FILE_STATUS, 253, 253, Text),
        ROW(kCountsB | kCountsC | kCountsD | kCountsE | kOther, MPU_C_RELATIONSHIP_REC_COUNT, 242, 247, Number),
        ROW(kCountsB | kCountsC | kCountsD | kCountsE | kOther, MPU_C_RELATIONSHIP_FILE_STATUS, 248, 248, Text),
        ROW(kCountsA, COMPONENT_REC_COUNT, 261, 266, Number),
        ROW(kCountsA, COMPONENT_FILE_STATUS, 267, 267, Text),
        ROW(kCountsB | kCountsC | kCountsD, COMPONENT_REC_COUNT, 256, 261, Number),
        ROW(kCountsB | kCountsC | kCountsD, COMPONENT_FILE_STATUS, 262, 262, Text),
        ROW(kCountsE | kOther, COMPONENT_REC_COUNT, 249, 254, Number),
        ROW(kCountsE | kOther, COMPONENT_FILE_STATUS, 255, 255, Text),
        ROW(kCountsA, CONT_SUMM_REC_COUNT, 275, 280, Number),
        ROW(kCountsA, CONT_SUMM_FILE_STATUS, 281, 281, Text),
        ROW(kCountsB, CONT_SUMM_REC_COUNT, 270, 275, Number),
        ROW(kCountsB, CONT_SUMM_FILE_STATUS, 276, 276, Text),
        ROW(kCountsC | kCountsD, CONT_SUMM_REC_COUNT, 263, 268, Number),
        ROW(kCountsC | kCountsD, CONT_SUMM_FILE_STATUS, 269, 269, Text),
        ROW(kCountsE | kOther, CONT_SUMM_REC_COUNT, 256, 261, Number),
        ROW(kCountsE | kOther, CONT_SUMM_FILE_STATUS, 262, 262, Text),
        // The container label count is 0 and blank from "05-1" on.
        ROW(kCountsE | kOther, CONT_LABEL_REC_COUNT, 263, 268, Number),
        ROW(kCountsE | kOther, CONT_LABEL_FILE_STATUS, 269, 269, Text),
        ROW(kCountsD | kCountsE, INTNTL_CONT_LABEL_COUNT, 270, 275, Number),
        ROW(kCountsD | kCountsE, INTNTL_CONT_LABEL_STATUS, 276, 276, Text),

        // Record counts of eight digits.
        ROW(kCountsA, CONT_QTY_REC_COUNT, 282, 289, Number),
        ROW(kCountsA, CONT_QTY_FILE_STATUS, 290, 290, Text),
        ROW(kQtyF | kQtyH, CONT_QTY_REC_COUNT, 277, 284, Number),
        ROW(kQtyF | kQtyH, CONT_QTY_FILE_STATUS, 285, 285, Text),
        ROW(kQtyG | kOther, CONT_QTY_REC_COUNT, 270, 277, Number),
        ROW(kQtyG | kOther, CONT_QTY_FILE_STATUS, 278, 278, Text),
        ROW(kCountsA, PACKAGE_QTY_REC_COUNT, 291, 298, Number),
        ROW(kCountsA, PACKAGE_QTY_FILE_STATUS, 299, 299, Text),
        ROW(kQtyF | kQtyH, PACKAGE_QTY_REC_COUNT, 286, 293, Number),
        ROW(kQtyF | kQtyH, PACKAGE_QTY_FILE_STATUS, 294, 294, Text),
        ROW(kQtyG | kOther, PACKAGE_QTY_REC_COUNT, 279, 286, Number),
        ROW(kQtyG | kOther, PACKAGE_QTY_FILE_STATUS, 287, 287, Text),
        ROW(kCountsA, WALK_SEQ_REC_COUNT, 300, 307, Number),
        ROW(kCountsA, WALK_SEQ_FILE_STATUS, 308, 308, Text),
        ROW(kQtyF | kQtyH, WALK_SEQ_REC_COUNT, 295, 302, Number),
        ROW(kQtyF | kQtyH, WALK_SEQ_FILE_STATUS, 303, 303, Text),
        ROW(kQtyG, WALK_SEQ_REC_COUNT, 288, 295, Number),
        ROW(kQtyG, WALK_SEQ_FILE_STATUS, 296, 296, Text),
        ROW(kCountsA, SEED_NAME_REC_COUNT, 309, 316, Number),
        ROW(kCountsA, SEED_NAME_FILE_STATUS, 317, 317, Text),
        ROW(kQtyF | kQtyH, SEED_NAME_REC_COUNT, 304, 311, Number),
        ROW(kQtyF | kQtyH, SEED_NAME_FILE_STATUS, 312, 312, Text),
        ROW(kQtyG, SEED_NAME_REC_COUNT, 297, 304, Number),
        ROW(kQtyG, SEED_NAME_FILE_STATUS, 305, 305, Text),
        ROW(kQtyG, PACKAGE_LABEL_REC_COUNT, 306, 313, Number),
        ROW(kQtyG, PACKAGE_LABEL_FILE_STATUS, 314, 314, Text),
        ROW(kQtyH, PACKAGE_LABEL_REC_COUNT, 313, 320, Number),
        ROW(kQtyH, PACKAGE_LABEL_FILE_STATUS, 321, 321, Text),
        ROW(kOther, PACKAGE_LABEL_REC_COUNT, 288, 295, Number),
        ROW(kOther, PACKAGE_LABEL_FILE_STATUS, 296, 296, Text),
        ROW(kCountsA, IJ_C_RELATIONSHIP_REC_COUNT, 318, 325, Number),
        ROW(kCountsA, IJ_C_RELATIONSHIP_FILE_STATUS, 326, 326, Text),
        ROW(kQtyF, IJ_C_RELATIONSHIP_REC_COUNT, 313, 320, Number),
        ROW(kQtyF, IJ_C_RELATIONSHIP_FILE_STATUS, 321, 321, Text),
        ROW(kQtyG, IJ_C_RELATIONSHIP_REC_COUNT, 315, 322, Number),
        ROW(kQtyG, IJ_C_RELATIONSHIP_FILE_STATUS, 323, 323, Text),
        ROW(kQtyH, IJ_C_RELATIONSHIP_REC_COUNT, 322, 329, Number),
        ROW(kQtyH, IJ_C_RELATIONSHIP_FILE_STATUS, 330, 330, Text),

        // User option (20 characters) and the software fields.
        ROW(versionRange(V18_1, V23_1), USER_OPTION, 773, 792, Text),
        ROW(versionRange(V24_1, V26_1), USER_OPTION, 777, 796, Text),
        ROW(versionRange(V18_1, V26_1), MDPRESENTATIONCATEGORY, 471, 471, Text),
        ROW(versionRange(V18_1, V26_1), MDSOFTWAREVENDORNAME, 602, 631, Text),
        ROW(versionRange(V18_1, V26_1), MDSOFTWAREPRODUCTNAME, 632, 661, Text),
        ROW(versionRange(V18_1, V26_1), MDSOFTWAREVERSION, 662, 671, Text),
        ROW(versionRange(V18_1, V26_1), MDSOFTWAREVENDOREMAIL, 672, 731, Text),
        ROW(versionRange(V14_2, V26_1), LICENSEDUSERSEMAIL, 155, 214, Text),

        ROW(versionSet({V17_2}), USER_OPTION, 738, 757, Text),
        ROW(versionSet({V17_2}), MDPRESENTATIONCATEGORY, 436, 436, Text),
        ROW(versionSet({V17_2}), MDSOFTWAREVENDORNAME, 567, 596, Text),
        ROW(versionSet({V17_2}), MDSOFTWAREPRODUCTNAME, 597, 626, Text),
        ROW(versionSet({V17_2}), MDSOFTWAREVERSION, 627, 636, Text),
        ROW(versionSet({V17_2}), MDSOFTWAREVENDOREMAIL, 637, 696, Text),

        ROW(versionSet({V17_1}), USER_OPTION, 716, 735, Text),
        ROW(versionSet({V17_1}), MDPRESENTATIONCATEGORY, 414, 414, Text),
        ROW(versionSet({V17_1}), MDSOFTWAREVENDORNAME, 545, 574, Text),
        ROW(versionSet({V17_1}), MDSOFTWAREPRODUCTNAME, 575, 604, Text),
        ROW(versionSet({V17_1}), MDSOFTWAREVERSION, 605, 614, Text),
        ROW(versionSet({V17_1}), MDSOFTWAREVENDOREMAIL, 615, 674, Text),

        ROW(versionSet({V15_1}), USER_OPTION, 700, 719, Text),
        ROW(versionSet({V15_1}), MDPRESENTATIONCATEGORY, 398, 398, Text),
        ROW(versionSet({V15_1}), MDSOFTWAREVENDORNAME, 529, 558, Text),
        ROW(versionSet({V15_1}), MDSOFTWAREPRODUCTNAME, 559, 588, Text),
        ROW(versionSet({V15_1}), MDSOFTWAREVERSION, 589, 598, Text),
        ROW(versionSet({V15_1}), MDSOFTWAREVENDOREMAIL, 599, 658, Text),

        ROW(versionSet({V14_2}), USER_OPTION, 689, 708, Text),
        ROW(versionSet({V14_2}), MDPRESENTATIONCATEGORY, 387, 387, Text),
        ROW(versionSet({V14_2}), MDSOFTWAREVENDORNAME, 518, 547, Text),
        ROW(versionSet({V14_2}), MDSOFTWAREPRODUCTNAME, 548, 577, Text),
        ROW(versionSet({V14_2}), MDSOFTWAREVERSION, 578, 587, Text),
        ROW(versionSet({V14_2}), MDSOFTWAREVENDOREMAIL, 588, 647, Text),

        ROW(versionSet({V13_1, V14_1}), USER_OPTION, 755, 774, Text),
        ROW(versionSet({V13_1, V14_1}), MDPRESENTATIONCATEGORY, 392, 392, Text),
        ROW(versionSet({V13_1, V14_1}), MDSOFTWAREVENDORNAME, 523, 552, Text),
        ROW(versionSet({V13_1, V14_1}), MDSOFTWAREPRODUCTNAME, 553, 582, Text),
        ROW(versionSet({V13_1, V14_1}), MDSOFTWAREVERSION, 583, 592, Text),
        ROW(versionSet({V13_1, V14_1}), MDSOFTWAREVENDOREMAIL, 593, 652, Text),
        ROW(versionSet({V13_1, V14_1}), LICENSEDUSERSEMAIL, 653, 712, Text),

        ROW(versionSet({V12_2}), USER_OPTION, 747, 766, Text),
        ROW(versionSet({V12_1}), USER_OPTION, 727, 746, Text),
        ROW(versionSet({V12_1, V12_2}), MDPRESENTATIONCATEGORY, 396, 396, Text),
        ROW(versionSet({V12_1, V12_2}), MDSOFTWAREVENDORNAME, 527, 556, Text),
        ROW(versionSet({V12_1, V12_2}), MDSOFTWAREPRODUCTNAME, 557, 586, Text),
        ROW(versionSet({V12_1, V12_2}), MDSOFTWAREVERSION, 587, 596, Text),
        ROW(versionSet({V12_1, V12_2}), MDSOFTWAREVENDOREMAIL, 597, 656, Text),
        ROW(versionSet({V12_1, V12_2}), LICENSEDUSERSEMAIL, 657, 716, Text),

        ROW(versionSet({V11_2}), USER_OPTION, 742, 761, Text),
        ROW(versionSet({V11_2}), MDPRESENTATIONCATEGORY, 411, 411, Text),
        ROW(versionSet({V11_2}), MDSOFTWAREVENDORNAME, 542, 571, Text),
        ROW(versionSet({V11_2}), MDSOFTWAREPRODUCTNAME, 572, 601, Text),
        ROW(versionSet({V11_2}), MDSOFTWAREVERSION, 602, 611, Text),
        ROW(versionSet({V11_2}), MDSOFTWAREVENDOREMAIL, 612, 671, Text),
        ROW(versionSet({V11_2}), LICENSEDUSERSEMAIL, 672, 731, Text),

        ROW(versionSet({V11_1}), USER_OPTION, 731, 750, Text),
        ROW(versionSet({V11_1}), MDPRESENTATIONCATEGORY, 400, 400, Text),
        ROW(versionSet({V11_1}), MDSOFTWAREVENDORNAME, 531, 560, Text),
        ROW(versionSet({V11_1}), MDSOFTWAREPRODUCTNAME, 561, 590, Text),
        ROW(versionSet({V11_1}), MDSOFTWAREVERSION, 591, 600, Text),
        ROW(versionSet({V11_1}), MDSOFTWAREVENDOREMAIL, 601, 660, Text),
        ROW(versionSet({V11_1}), LICENSEDUSERSEMAIL, 661, 720, Text),

        ROW(versionSet({V09_1}), USER_OPTION, 739, 758, Text),
        ROW(versionSet({V09_1}), MDPRESENTATIONCATEGORY, 408, 408, Text),
        ROW(versionSet({V09_1}), MDSOFTWAREVENDORNAME, 539, 568, Text),
        ROW(versionSet({V09_1}), MDSOFTWAREPRODUCTNAME, 569, 598, Text),
        ROW(versionSet({V09_1}), MDSOFTWAREVERSION, 599, 608, Text),
        ROW(versionSet({V09_1}), MDSOFTWAREVENDOREMAIL, 609, 668, Text),
        ROW(versionSet({V09_1}), LICENSEDUSERSEMAIL, 669, 728, Text),

        ROW(versionSet({V08_2}), USER_OPTION, 593, 612, Text),
        ROW(versionSet({V08_2}), MDPRESENTATIONCATEGORY, 392, 392, Text),
        ROW(versionSet({V08_2}), MDSOFTWAREVENDORNAME, 393, 422, Text),
        ROW(versionSet({V08_2}), MDSOFTWAREPRODUCTNAME, 423, 452, Text),
        ROW(versionSet({V08_2}), MDSOFTWAREVERSION, 453, 462, Text),
        ROW(versionSet({V08_2}), MDSOFTWAREVENDOREMAIL, 463, 522, Text),
        ROW(versionSet({V08_2}), LICENSEDUSERSEMAIL, 523, 582, Text),

        ROW(versionSet({V08_1}), USER_OPTION, 592, 611, Text),
        ROW(versionSet({V08_1}), MDPRESENTATIONCATEGORY, 391, 391, Text),
        ROW(versionSet({V08_1}), MDSOFTWAREVENDORNAME, 392, 421, Text),
        ROW(versionSet({V08_1}), MDSOFTWAREPRODUCTNAME, 422, 451, Text),
        ROW(versionSet({V08_1}), MDSOFTWAREVERSION, 452, 461, Text),
        ROW(versionSet({V08_1}), MDSOFTWAREVENDOREMAIL, 462, 521, Text),
        ROW(versionSet({V08_1}), LICENSEDUSERSEMAIL, 522, 581, Text),

        ROW(versionSet({V07_1}), USER_OPTION, 601, 620, Text),
        ROW(versionSet({V07_1}), MDPRESENTATIONCATEGORY, 400, 400, Text),
        ROW(versionSet({V07_1}), MDSOFTWAREVENDORNAME, 401, 430, Text),
        ROW(versionSet({V07_1}), MDSOFTWAREPRODUCTNAME, 431, 460, Text),
        ROW(versionSet({V07_1}), MDSOFTWAREVERSION, 461, 470, Text),
        ROW(versionSet({V07_1}), MDSOFTWAREVENDOREMAIL, 471, 530, Text),
        ROW(versionSet({V07_1}), LICENSEDUSERSEMAIL, 531, 590, Text),

        ROW(versionSet({V02_1, V02_2}), USER_OPTION, 573, 592, Text),
        ROW(versionSet({V05_1, V05_2}), USER_OPTION, 583, 602, Text),
        ROW(versionRange(V02_1, V05_2), MDPRESENTATIONCATEGORY, 382, 382, Text),
        ROW(versionRange(V02_1, V05_2), MDSOFTWAREVENDORNAME, 383, 412, Text),
        ROW(versionRange(V02_1, V05_2), MDSOFTWAREPRODUCTNAME, 413, 442, Text),
        ROW(versionRange(V02_1, V05_2), MDSOFTWAREVERSION, 443, 452, Text),
        ROW(versionRange(V02_1, V05_2), MDSOFTWAREVENDOREMAIL, 453, 512, Text),
        ROW(versionRange(V02_1, V05_2), LICENSEDUSERSEMAIL, 513, 572, Text),

        ROW(versionSet({V00_1}), USER_OPTION, 414, 433, Text),
        ROW(versionSet({V00_1}), MDPRESENTATIONCATEGORY, 383, 383, Text),
        ROW(versionSet({V98_1, V98_2}), USER_OPTION, 331, 350, Text),
        ROW(kOther, USER_OPTION, 297, 316, Text),
    }};
    return map;
}

#undef ROW
#undef F

HeaderRecordCounts headerRecordCounts(std::string_view rec)
{
    const MailDatVersion v = mailDatVersionIndex(mdcol::cols(rec, 9, 12));
    HeaderRecordCounts out;
    out.segment = kCountsA.contains(v) ? countAt(rec, 233, 238) : countAt(rec, 228, 233);
    if (kCountsA.contains(v))
        out.containerSummary = countAt(rec, 275, 280);
    else if (kCountsB.contains(v))
        out.containerSummary = countAt(rec, 270, 275);
    else if ((kCountsC | kCountsD).contains(v))
        out.containerSummary = countAt(rec, 263, 268);
    else
        out.containerSummary = countAt(rec, 256, 261);
    if ((kCountsE | kOther).contains(v))
        out.containerLabel = countAt(rec, 263, 268);
    return out;
}

bool readHeaderRecord(std::string_view record, mheader &rec)
{
    rec = mheader();
    const MailDatVersion v = mailDatVersionIndex(mdcol::cols(record, 9, 12));
    headerColumnMap().apply(v, record, rec);
    if (versionRange(V02_1, V26_1).contains(v))
        return mdcol::col(record, 17) == 'C';
    if (v == V00_1)
        return mdcol::col(record, 382) == 'C';
    return true;
}

bool ImportHeader::step(ImportState &state, std::string_view record)
{
    const bool store = readHeaderRecord(record, mdh_);
    state.version = mdh_.GCA_VERSION;
    state.versionIndex = mailDatVersionIndex(mdcol::cols(record, 9, 12));
    state.mailingFacility = mdh_.MAILING_FACILITY;
    return !store || appendRecord(state, state.job->MDH(), mdh_);
}

storage::TableCore &ImportHeader::output(JobFile &job) const
{
    return job.MDH();
}
