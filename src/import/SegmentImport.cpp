#include "import/SegmentImport.h"

#include "core/jobs/JobFile.h"

using enum MailDatVersion;

namespace {

constexpr VersionSet kOther = otherVersions();

#define ROW(versions, field, from, to, conv) {versions, &msegment::field, from, to, Conv::conv, #field}

} // namespace

const ColumnMap<msegment> &segmentColumnMap()
{
    static const ColumnMap<msegment> map{{
        ROW(allVersions(), JOB_ID, 1, 8, Text),
        ROW(allVersions(), SEGMENT_ID, 9, 12, Text),
        ROW(allVersions(), SEGMENT_DESC, 13, 72, Text),
        ROW(allVersions(), CLASS_DEF_PREP, 73, 73, Text),
        ROW(allVersions(), PROCESSING_CATEGORY, 74, 75, Text),
        ROW(allVersions(), STANDARD_SACK_CRITERIA_ECR, 76, 77, Text),
        ROW(allVersions(), STANDARD_SACK_CRITERIA_3_5, 78, 79, Text),
        ROW(allVersions(), STANDARD_SACK_CRITERIA_BASIC, 80, 81, Text),

        // Preparation fields.
        ROW(versionRange(V14_2, V26_1), SUB_CONT_PREP, 76, 76, Text),
        ROW(versionRange(V14_2, V26_1), NEWSPAPER_TREATMENT, 77, 77, Text),
        ROW(versionRange(V14_2, V26_1), CONTAINER_INDICATOR, 78, 78, Text),
        ROW(versionRange(V14_2, V26_1), PACKAGE_INDICATOR, 79, 79, Text),
        ROW(versionRange(V98_1, V14_1), SUB_CONT_PREP, 82, 82, Text),
        ROW(versionRange(V98_1, V14_1), NEWSPAPER_TREATMENT, 83, 83, Text),
        ROW(versionRange(V98_1, V14_1), CONTAINER_INDICATOR, 84, 84, Text),
        ROW(versionRange(V98_1, V14_1), PACKAGE_INDICATOR, 85, 85, Text),
        ROW(kOther, SUB_CONT_PREP, 92, 92, Text),
        ROW(kOther, NEWSPAPER_TREATMENT, 93, 93, Text),
        ROW(kOther, PACKAGE_INDICATOR, 94, 94, Text),
        ROW(versionRange(V98_1, V05_1), MORE_THAN_1000, 86, 86, Text),
        ROW(versionRange(V08_1, V14_1), PRODUCTION_SETUP_CODE, 86, 97, Text),
        ROW(versionRange(V98_1, V07_1), PRODUCTION_SETUP_CODE, 87, 98, Text),

        ROW(versionRange(V21_1, V25_1), USER_OPTION, 227, 246, Text),
        ROW(versionSet({V26_1}), USER_OPTION, 239, 258, Text),
        ROW(versionRange(V14_2, V19_1), USER_OPTION, 218, 237, Text),
        ROW(versionRange(V12_2, V14_1), USER_OPTION, 293, 312, Text),
        ROW(versionSet({V11_2, V12_1}), USER_OPTION, 271, 290, Text),
        ROW(versionSet({V09_1, V11_1}), USER_OPTION, 281, 300, Text),
        ROW(versionSet({V08_1, V08_2}), USER_OPTION, 263, 282, Text),
        ROW(versionRange(V05_1, V07_1), USER_OPTION, 164, 183, Text),
        ROW(versionSet({V02_1, V02_2}), USER_OPTION, 188, 207, Text),
        ROW(versionSet({V00_1}), USER_OPTION, 108, 127, Text),
        ROW(versionSet({V98_1, V98_2}), USER_OPTION, 99, 118, Text),
        ROW(kOther, USER_OPTION, 95, 114, Text),

        // Verification and confirm fields.
        ROW(versionRange(V14_2, V26_1), VERIFICATIONFACILITY, 88, 117, Text),
        ROW(versionRange(V14_2, V26_1), VERIFICATIONFACILITYZIP, 118, 126, Text),
        ROW(versionRange(V14_2, V26_1), LOTDIRECTIONINDICATOR, 127, 127, Text),
        ROW(versionRange(V14_2, V26_1), BARCODEVERIFIERINDICATOR, 128, 128, Text),
        ROW(versionRange(V08_1, V14_1), VERIFICATIONFACILITY, 107, 136, Text),
        ROW(versionRange(V08_1, V14_1), VERIFICATIONFACILITYZIP, 137, 145, Text),
        ROW(versionRange(V08_1, V14_1), CONFIRMINDICATOR, 146, 146, Text),
        ROW(versionRange(V08_1, V14_1), STATICCONFIRMCODE, 147, 159, Text),
        ROW(versionRange(V08_1, V14_1), LOTDIRECTIONINDICATOR, 162, 162, Text),
        ROW(versionRange(V08_1, V14_1), BARCODEVERIFIERINDICATOR, 163, 163, Text),
        ROW(versionRange(V02_1, V07_1), VERIFICATIONFACILITY, 108, 137, Text),
        ROW(versionRange(V02_1, V07_1), VERIFICATIONFACILITYZIP, 138, 146, Text),
        ROW(versionRange(V02_1, V07_1), CONFIRMINDICATOR, 147, 147, Text),
        ROW(versionRange(V02_1, V07_1), STATICCONFIRMCODE, 148, 160, Text),
        ROW(versionRange(V02_1, V07_1), LOTDIRECTIONINDICATOR, 161, 161, Text),
        ROW(versionRange(V02_1, V07_1), BARCODEVERIFIERINDICATOR, 162, 162, Text),
        ROW(versionSet({V02_1}), MAILOWNERSREFERENCEID, 163, 186, Text),

        // Packaging, coding dates and indicators.
        ROW(versionRange(V14_2, V26_1), PKGSERVPACKAGINGCRITERIA, 129, 130, Text),
        ROW(versionRange(V14_2, V26_1), AUTOMATIONCODINGDATE, 131, 138, Date),
        ROW(versionRange(V14_2, V26_1), CARRIERROUTECODINGDATE, 139, 146, Date),
        ROW(versionRange(V14_2, V26_1), CARRIERROUTESEQDATE, 147, 154, Date),
        ROW(versionRange(V14_2, V26_1), MOVEUPDATEDATE, 155, 162, Date),
        ROW(versionRange(V14_2, V26_1), DETACHEDLABELINDICATOR, 163, 163, Text),
        ROW(versionRange(V09_1, V14_1), PKGSERVPACKAGINGCRITERIA, 164, 165, Text),
        ROW(versionRange(V09_1, V14_1), AUTOMATIONCODINGDATE, 166, 173, Date),
        ROW(versionRange(V09_1, V14_1), CARRIERROUTECODINGDATE, 174, 181, Date),
        ROW(versionRange(V09_1, V14_1), CARRIERROUTESEQDATE, 182, 189, Date),
        ROW(versionRange(V09_1, V14_1), EMDBARCODEINDICATOR, 190, 190, Text),
        ROW(versionRange(V09_1, V14_1), EMDMAILINGGENPKGBARCODE, 191, 210, Text),
        ROW(versionRange(V09_1, V14_1), MOVEUPDATEDATE, 211, 218, Date),
        ROW(versionRange(V09_1, V14_1), DETACHEDLABELINDICATOR, 220, 220, Text),
        ROW(versionSet({V08_1, V08_2}), PKGSERVPACKAGINGCRITERIA, 165, 166, Text),
        ROW(versionSet({V08_1, V08_2}), AUTOMATIONCODINGDATE, 167, 174, Date),
        ROW(versionSet({V08_1, V08_2}), CARRIERROUTECODINGDATE, 175, 182, Date),
        ROW(versionSet({V08_1, V08_2}), CARRIERROUTESEQDATE, 183, 190, Date),
        ROW(versionSet({V08_1, V08_2}), EMDBARCODEINDICATOR, 191, 191, Text),
        ROW(versionSet({V08_1, V08_2}), EMDMAILINGGENPKGBARCODE, 192, 211, Text),
        ROW(versionSet({V08_1, V08_2}), MOVEUPDATEDATE, 212, 219, Date),
        ROW(versionSet({V08_1, V08_2}), DETACHEDLABELINDICATOR, 221, 221, Text),
        ROW(versionRange(V05_1, V07_1), PKGSERVPACKAGINGCRITERIA, 184, 185, Text),
        ROW(versionRange(V05_1, V07_1), AUTOMATIONCODINGDATE, 186, 193, Date),
        ROW(versionRange(V05_1, V07_1), CARRIERROUTECODINGDATE, 194, 201, Date),
        ROW(versionRange(V05_1, V07_1), CARRIERROUTESEQDATE, 202, 209, Date),
        ROW(versionRange(V05_1, V07_1), EMDBARCODEINDICATOR, 210, 210, Text),
        ROW(versionRange(V05_1, V07_1), EMDMAILINGGENPKGBARCODE, 211, 230, Text),
        ROW(versionRange(V05_1, V07_1), MOVEUPDATEDATE, 231, 238, Date),
        ROW(versionSet({V05_2, V07_1}), DETACHEDLABELINDICATOR, 240, 240, Text),
        ROW(versionSet({V02_1, V02_2}), PKGSERVPACKAGINGCRITERIA, 208, 209, Text),
        ROW(versionSet({V02_1, V02_2}), AUTOMATIONCODINGDATE, 210, 217, Date),
        ROW(versionSet({V02_1, V02_2}), CARRIERROUTECODINGDATE, 218, 225, Date),
        ROW(versionSet({V02_1, V02_2}), CARRIERROUTESEQDATE, 226, 233, Date),
        ROW(versionSet({V02_2}), EMDBARCODEINDICATOR, 234, 234, Text),
        ROW(versionSet({V02_2}), EMDMAILINGGENPKGBARCODE, 235, 254, Text),
        ROW(versionSet({V02_2}), MOVEUPDATEDATE, 255, 262, Date),

        // The declared layout, for a code outside the list.
        ROW(kOther, STANDARD_SACK_CRITERIA_RESIDUAL, 82, 83, Text),
        ROW(kOther, QO_ECR_CRRT, 84, 85, Text),
        ROW(kOther, QO_PRESORT_REQ, 86, 87, Text),
        ROW(kOther, QO_PRESORT_BASIC, 88, 89, Text),
        ROW(kOther, QO_RESIDUAL, 90, 91, Text),
    }};
    return map;
}

#undef ROW

void readSegmentRecord(std::string_view record, MailDatVersion version, const QString &mailingFacility,
                       msegment &rec)
{
    rec = msegment();
    segmentColumnMap().apply(version, record, rec);
    if (version == V00_1) {
        // The segment file of "00-1" has no facility; the header's mailing
        // facility holds a name of 20 characters and a ZIP.
        rec.VERIFICATIONFACILITY = mailingFacility.left(20);
        while (rec.VERIFICATIONFACILITY.endsWith(QLatin1Char(' ')))
            rec.VERIFICATIONFACILITY.chop(1);
        const QByteArray zip = mailingFacility.mid(20, 10).toLatin1();
        rec.VERIFICATIONFACILITYZIP =
            mdcol::digits(std::string_view(zip.constData(), static_cast<size_t>(zip.size()))).left(9);
    }
}

bool ImportSegments::step(ImportState &state, std::string_view record)
{
    readSegmentRecord(record, state.versionIndex, state.mailingFacility, mds_);
    return appendRecord(state, state.job->MDS(), mds_);
}

storage::TableCore &ImportSegments::output(JobFile &job) const
{
    return job.MDS();
}
