#include "common/MailDatWriter.h"
#include "common/TestSupport.h"

#include <QFile>

MailDatRecord::MailDatRecord(int length) : data_(length, ' ') {}

MailDatRecord &MailDatRecord::put(int from, std::string_view text)
{
    for (size_t i = 0; i < text.size(); ++i) {
        const qsizetype at = from - 1 + static_cast<qsizetype>(i);
        if (at >= 0 && at < data_.size())
            data_[at] = text[i];
    }
    return *this;
}

MailDatRecord &MailDatRecord::put(int from, const QString &text)
{
    const QByteArray b = text.toLatin1();
    return put(from, byteView(b));
}

MailDatRecord &MailDatRecord::put(int from, int to, std::string_view text)
{
    const int width = to - from + 1;
    std::string padded(text.substr(0, std::min<size_t>(text.size(), static_cast<size_t>(width))));
    padded.resize(static_cast<size_t>(width), ' ');
    return put(from, std::string_view(padded));
}

MailDatRecord &MailDatRecord::put(int from, int to, const QString &text)
{
    const QByteArray b = text.toLatin1();
    return put(from, to, byteView(b));
}

QByteArray MailDatRecord::bytes(bool trimmed) const
{
    if (!trimmed)
        return data_;
    qsizetype n = data_.size();
    while (n > 0 && data_[n - 1] == ' ')
        --n;
    return data_.left(n);
}

bool writeMailDatFile(const QString &path, const QList<QByteArray> &records, LineEnd end)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray eol = end == LineEnd::CRLF ? QByteArray("\r\n") : QByteArray("\n");
    for (const QByteArray &r : records) {
        if (f.write(r) != r.size() || f.write(eol) != eol.size())
            return false;
    }
    return f.flush();
}


namespace {

bool in(const QString &v, std::initializer_list<const char *> codes)
{
    for (const char *c : codes)
        if (v == QLatin1String(c))
            return true;
    return false;
}

const std::initializer_list<const char *> kAllCodes = {
    "98-1", "98-2", "00-1", "02-1", "02-2", "05-1", "05-2", "07-1", "08-1", "08-2", "09-1", "11-1", "11-2",
    "12-1", "12-2", "13-1", "14-1", "14-2", "15-1", "17-1", "17-2", "18-1", "19-1", "21-1", "22-1", "23-1",
    "24-1", "25-1", "26-1"};

bool other(const QString &v)
{
    return !in(v, kAllCodes);
}

void placeAll(MailDatRecord &r, const QList<MailDatField> &layout, const QMap<QString, QString> &values)
{
    for (const MailDatField &f : layout) {
        const auto it = values.constFind(f.name);
        if (it != values.constEnd())
            r.put(f.from, f.to, *it);
    }
}

} // namespace

QList<MailDatField> mailDatHeaderLayout(const QString &v)
{
    using K = MailDatField;
    QList<MailDatField> l;
    auto add = [&](const char *name, int from, int to, K::Kind kind = K::Text) {
        l.append({QString::fromLatin1(name), from, to, kind});
    };
    const bool nine = in(v, {"14-2", "15-1", "17-1", "17-2", "18-1", "19-1", "21-1", "22-1", "23-1", "24-1",
                             "25-1", "26-1"});
    const bool fourteen = in(v, {"02-1", "02-2", "05-1", "05-2", "07-1", "08-1", "08-2", "09-1", "11-1", "11-2",
                                 "12-1", "12-2", "13-1", "14-1"});
    const bool oldLayout = !nine && !fourteen;

    add("JOB_ID", 1, 8);
    add("GCA_VERSION", 9, 12);
    if (oldLayout) {
        add("ORIG_JOB_NO", 13, 20);
        add("JOB_NAME", 21, 50);
        add("FILE_SOURCE", 51, 80);
        add("PROVIDER_CODE", 81, 84);
        add("CONTACT_NAME", 85, 114);
        add("CONTACT_PHONE", 115, 124);
        add("MAILING_FACILITY", 125, 154);
    } else {
        add("ORIG_JOB_NO", 26, 50);
        add("JOB_NAME", 51, 80);
        add("FILE_SOURCE", 81, 110);
        add("PROVIDER_CODE", 111, 114);
        add("CONTACT_NAME", 115, 144);
        add("CONTACT_PHONE", 145, 154);
    }
    if (nine) {
        add("DATE_PREPARED", 215, 222, K::Date);
        add("TIME_PREPARED", 223, 227, K::Time);
    } else {
        add("DATE_PREPARED", 155, 162, K::Date);
        add("TIME_PREPARED", 163, 167, K::Time);
        add("SEGMENT_CRITERIA", 168, 227);
    }

    // Six-digit counts and their status characters.
    auto count = [&](const char *name, const char *status, int from) {
        add(name, from, from + 5, K::Count);
        add(status, from + 6, from + 6);
    };
    auto count8 = [&](const char *name, const char *status, int from) {
        add(name, from, from + 7, K::Count);
        add(status, from + 8, from + 8);
    };
    if (in(v, {"17-1", "17-2", "18-1", "19-1", "21-1", "22-1", "23-1", "24-1", "25-1", "26-1"})) {
        count("SEGMENT_REC_COUNT", "SEGMENT_FILE_STATUS", 233);
        count("MPU_REC_COUNT", "MPU_FILE_STATUS", 240);
        count("MPU_C_RELATIONSHIP_REC_COUNT", "MPU_C_RELATIONSHIP_FILE_STATUS", 247);
        count("COMPONENT_REC_COUNT", "COMPONENT_FILE_STATUS", 261);
        count("CONT_SUMM_REC_COUNT", "CONT_SUMM_FILE_STATUS", 275);
        count8("CONT_QTY_REC_COUNT", "CONT_QTY_FILE_STATUS", 282);
        count8("PACKAGE_QTY_REC_COUNT", "PACKAGE_QTY_FILE_STATUS", 291);
        count8("WALK_SEQ_REC_COUNT", "WALK_SEQ_FILE_STATUS", 300);
        count8("SEED_NAME_REC_COUNT", "SEED_NAME_FILE_STATUS", 309);
        count8("IJ_C_RELATIONSHIP_REC_COUNT", "IJ_C_RELATIONSHIP_FILE_STATUS", 318);
    } else {
        count("SEGMENT_REC_COUNT", "SEGMENT_FILE_STATUS", 228);
        count("MPU_REC_COUNT", "MPU_FILE_STATUS", 235);
        count("MPU_C_RELATIONSHIP_REC_COUNT", "MPU_C_RELATIONSHIP_FILE_STATUS", 242);
        const bool b = in(v, {"12-1", "12-2", "13-1", "14-1", "14-2", "15-1"});
        const bool c = in(v, {"09-1", "11-1", "11-2"});
        const bool d = in(v, {"05-1", "05-2", "07-1", "08-1", "08-2"});
        const bool e = in(v, {"98-1", "98-2", "00-1", "02-1", "02-2"});
        if (b || c || d)
            count("COMPONENT_REC_COUNT", "COMPONENT_FILE_STATUS", 256);
        else
            count("COMPONENT_REC_COUNT", "COMPONENT_FILE_STATUS", 249);
        if (b)
            count("CONT_SUMM_REC_COUNT", "CONT_SUMM_FILE_STATUS", 270);
        else if (c || d)
            count("CONT_SUMM_REC_COUNT", "CONT_SUMM_FILE_STATUS", 263);
        else
            count("CONT_SUMM_REC_COUNT", "CONT_SUMM_FILE_STATUS", 256);
        if (e || other(v))
            count("CONT_LABEL_REC_COUNT", "CONT_LABEL_FILE_STATUS", 263);
        if (d || e)
            count("INTNTL_CONT_LABEL_COUNT", "INTNTL_CONT_LABEL_STATUS", 270);

        if (in(v, {"14-2", "15-1"})) {
            count8("CONT_QTY_REC_COUNT", "CONT_QTY_FILE_STATUS", 277);
            count8("PACKAGE_QTY_REC_COUNT", "PACKAGE_QTY_FILE_STATUS", 286);
            count8("WALK_SEQ_REC_COUNT", "WALK_SEQ_FILE_STATUS", 295);
            count8("SEED_NAME_REC_COUNT", "SEED_NAME_FILE_STATUS", 304);
            count8("IJ_C_RELATIONSHIP_REC_COUNT", "IJ_C_RELATIONSHIP_FILE_STATUS", 313);
        } else if (in(v, {"11-1", "11-2"})) {
            count8("CONT_QTY_REC_COUNT", "CONT_QTY_FILE_STATUS", 270);
            count8("PACKAGE_QTY_REC_COUNT", "PACKAGE_QTY_FILE_STATUS", 279);
            count8("WALK_SEQ_REC_COUNT", "WALK_SEQ_FILE_STATUS", 288);
            count8("SEED_NAME_REC_COUNT", "SEED_NAME_FILE_STATUS", 297);
            count8("PACKAGE_LABEL_REC_COUNT", "PACKAGE_LABEL_FILE_STATUS", 306);
            count8("IJ_C_RELATIONSHIP_REC_COUNT", "IJ_C_RELATIONSHIP_FILE_STATUS", 315);
        } else if (other(v)) {
            count8("CONT_QTY_REC_COUNT", "CONT_QTY_FILE_STATUS", 270);
            count8("PACKAGE_QTY_REC_COUNT", "PACKAGE_QTY_FILE_STATUS", 279);
            count8("PACKAGE_LABEL_REC_COUNT", "PACKAGE_LABEL_FILE_STATUS", 288);
        } else {
            count8("CONT_QTY_REC_COUNT", "CONT_QTY_FILE_STATUS", 277);
            count8("PACKAGE_QTY_REC_COUNT", "PACKAGE_QTY_FILE_STATUS", 286);
            count8("WALK_SEQ_REC_COUNT", "WALK_SEQ_FILE_STATUS", 295);
            count8("SEED_NAME_REC_COUNT", "SEED_NAME_FILE_STATUS", 304);
            count8("PACKAGE_LABEL_REC_COUNT", "PACKAGE_LABEL_FILE_STATUS", 313);
            count8("IJ_C_RELATIONSHIP_REC_COUNT", "IJ_C_RELATIONSHIP_FILE_STATUS", 322);
        }
    }

    // User option and the software fields: user option, presentation
    // category, vendor, product, version, vendor e-mail, licensed e-mail.
    struct Soft {
        int uo, cat, vendor, product, version, vendorMail, licensedMail;
    };
    auto soft = [&](const Soft &s) {
        add("USER_OPTION", s.uo, s.uo + 19);
        add("MDPRESENTATIONCATEGORY", s.cat, s.cat);
        add("MDSOFTWAREVENDORNAME", s.vendor, s.vendor + 29);
        add("MDSOFTWAREPRODUCTNAME", s.product, s.product + 29);
        add("MDSOFTWAREVERSION", s.version, s.version + 9);
        add("MDSOFTWAREVENDOREMAIL", s.vendorMail, s.vendorMail + 59);
        add("LICENSEDUSERSEMAIL", s.licensedMail, s.licensedMail + 59);
    };
    if (in(v, {"24-1", "25-1", "26-1"}))
        soft({777, 471, 602, 632, 662, 672, 155});
    else if (in(v, {"18-1", "19-1", "21-1", "22-1", "23-1"}))
        soft({773, 471, 602, 632, 662, 672, 155});
    else if (v == QLatin1String("17-2"))
        soft({738, 436, 567, 597, 627, 637, 155});
    else if (v == QLatin1String("17-1"))
        soft({716, 414, 545, 575, 605, 615, 155});
    else if (v == QLatin1String("15-1"))
        soft({700, 398, 529, 559, 589, 599, 155});
    else if (v == QLatin1String("14-2"))
        soft({689, 387, 518, 548, 578, 588, 155});
    else if (in(v, {"13-1", "14-1"}))
        soft({755, 392, 523, 553, 583, 593, 653});
    else if (v == QLatin1String("12-2"))
        soft({747, 396, 527, 557, 587, 597, 657});
    else if (v == QLatin1String("12-1"))
        soft({727, 396, 527, 557, 587, 597, 657});
    else if (v == QLatin1String("11-2"))
        soft({742, 411, 542, 572, 602, 612, 672});
    else if (v == QLatin1String("11-1"))
        soft({731, 400, 531, 561, 591, 601, 661});
    else if (v == QLatin1String("09-1"))
        soft({739, 408, 539, 569, 599, 609, 669});
    else if (v == QLatin1String("08-2"))
        soft({593, 392, 393, 423, 453, 463, 523});
    else if (v == QLatin1String("08-1"))
        soft({592, 391, 392, 422, 452, 462, 522});
    else if (v == QLatin1String("07-1"))
        soft({601, 400, 401, 431, 461, 471, 531});
    else if (in(v, {"02-1", "02-2"}))
        soft({573, 382, 383, 413, 443, 453, 513});
    else if (in(v, {"05-1", "05-2"}))
        soft({583, 382, 383, 413, 443, 453, 513});
    else if (v == QLatin1String("00-1")) {
        add("USER_OPTION", 414, 433);
        add("MDPRESENTATIONCATEGORY", 383, 383);
    } else if (in(v, {"98-1", "98-2"}))
        add("USER_OPTION", 331, 350);
    else
        add("USER_OPTION", 297, 316);
    return l;
}

QList<MailDatField> mailDatSegmentLayout(const QString &v)
{
    using K = MailDatField;
    QList<MailDatField> l;
    auto add = [&](const char *name, int from, int to, K::Kind kind = K::Text) {
        l.append({QString::fromLatin1(name), from, to, kind});
    };
    add("JOB_ID", 1, 8);
    add("SEGMENT_ID", 9, 12);
    add("SEGMENT_DESC", 13, 72);
    add("CLASS_DEF_PREP", 73, 73);
    add("PROCESSING_CATEGORY", 74, 75);
    add("STANDARD_SACK_CRITERIA_ECR", 76, 77);
    add("STANDARD_SACK_CRITERIA_3_5", 78, 79);
    add("STANDARD_SACK_CRITERIA_BASIC", 80, 81);

    const bool v21 = in(v, {"21-1", "22-1", "23-1", "24-1", "25-1", "26-1"});
    const bool v14 = in(v, {"14-2", "15-1", "17-1", "17-2", "18-1", "19-1"});
    if (v21 || v14) {
        // these overlap the sack criteria columns on purpose
        add("SUB_CONT_PREP", 76, 76);
        add("NEWSPAPER_TREATMENT", 77, 77);
        add("CONTAINER_INDICATOR", 78, 78);
        add("PACKAGE_INDICATOR", 79, 79);
        const int uo = v == QLatin1String("26-1") ? 239 : v21 ? 227 : 218;
        add("USER_OPTION", uo, uo + 19);
    } else if (other(v)) {
        add("SUB_CONT_PREP", 92, 92);
        add("NEWSPAPER_TREATMENT", 93, 93);
        add("PACKAGE_INDICATOR", 94, 94);
        add("USER_OPTION", 95, 114);
        add("STANDARD_SACK_CRITERIA_RESIDUAL", 82, 83);
        add("QO_ECR_CRRT", 84, 85);
        add("QO_PRESORT_REQ", 86, 87);
        add("QO_PRESORT_BASIC", 88, 89);
        add("QO_RESIDUAL", 90, 91);
    } else {
        add("SUB_CONT_PREP", 82, 82);
        add("NEWSPAPER_TREATMENT", 83, 83);
        add("CONTAINER_INDICATOR", 84, 84);
        add("PACKAGE_INDICATOR", 85, 85);
        if (in(v, {"05-1", "02-1", "02-2", "00-1", "98-1", "98-2"}))
            add("MORE_THAN_1000", 86, 86);
        if (in(v, {"12-2", "13-1", "14-1", "11-2", "12-1", "09-1", "11-1", "08-1", "08-2"}))
            add("PRODUCTION_SETUP_CODE", 86, 97);
        else
            add("PRODUCTION_SETUP_CODE", 87, 98);
        int uo = 0;
        if (in(v, {"12-2", "13-1", "14-1"}))
            uo = 293;
        else if (in(v, {"11-2", "12-1"}))
            uo = 271;
        else if (in(v, {"09-1", "11-1"}))
            uo = 281;
        else if (in(v, {"08-1", "08-2"}))
            uo = 263;
        else if (in(v, {"05-1", "05-2", "07-1"}))
            uo = 164;
        else if (in(v, {"02-1", "02-2"}))
            uo = 188;
        else if (v == QLatin1String("00-1"))
            uo = 108;
        else
            uo = 99;
        add("USER_OPTION", uo, uo + 19);
    }

    if (v21 || v14) {
        add("VERIFICATIONFACILITY", 88, 117);
        add("VERIFICATIONFACILITYZIP", 118, 126);
        add("LOTDIRECTIONINDICATOR", 127, 127);
        add("BARCODEVERIFIERINDICATOR", 128, 128);
        add("PKGSERVPACKAGINGCRITERIA", 129, 130);
        add("AUTOMATIONCODINGDATE", 131, 138, K::Date);
        add("CARRIERROUTECODINGDATE", 139, 146, K::Date);
        add("CARRIERROUTESEQDATE", 147, 154, K::Date);
        add("MOVEUPDATEDATE", 155, 162, K::Date);
        add("DETACHEDLABELINDICATOR", 163, 163);
    } else if (in(v, {"08-1", "08-2", "09-1", "11-1", "11-2", "12-1", "12-2", "13-1", "14-1"})) {
        add("VERIFICATIONFACILITY", 107, 136);
        add("VERIFICATIONFACILITYZIP", 137, 145);
        add("CONFIRMINDICATOR", 146, 146);
        add("STATICCONFIRMCODE", 147, 159);
        add("LOTDIRECTIONINDICATOR", 162, 162);
        add("BARCODEVERIFIERINDICATOR", 163, 163);
        const int shift = in(v, {"08-1", "08-2"}) ? 1 : 0;
        add("PKGSERVPACKAGINGCRITERIA", 164 + shift, 165 + shift);
        add("AUTOMATIONCODINGDATE", 166 + shift, 173 + shift, K::Date);
        add("CARRIERROUTECODINGDATE", 174 + shift, 181 + shift, K::Date);
        add("CARRIERROUTESEQDATE", 182 + shift, 189 + shift, K::Date);
        add("EMDBARCODEINDICATOR", 190 + shift, 190 + shift);
        add("EMDMAILINGGENPKGBARCODE", 191 + shift, 210 + shift);
        add("MOVEUPDATEDATE", 211 + shift, 218 + shift, K::Date);
        add("DETACHEDLABELINDICATOR", 220 + shift, 220 + shift);
    } else if (in(v, {"02-1", "02-2", "05-1", "05-2", "07-1"})) {
        add("VERIFICATIONFACILITY", 108, 137);
        add("VERIFICATIONFACILITYZIP", 138, 146);
        add("CONFIRMINDICATOR", 147, 147);
        add("STATICCONFIRMCODE", 148, 160);
        add("LOTDIRECTIONINDICATOR", 161, 161);
        add("BARCODEVERIFIERINDICATOR", 162, 162);
        if (v == QLatin1String("02-1"))
            add("MAILOWNERSREFERENCEID", 163, 186);
        if (in(v, {"02-1", "02-2"})) {
            add("PKGSERVPACKAGINGCRITERIA", 208, 209);
            add("AUTOMATIONCODINGDATE", 210, 217, K::Date);
            add("CARRIERROUTECODINGDATE", 218, 225, K::Date);
            add("CARRIERROUTESEQDATE", 226, 233, K::Date);
            if (v == QLatin1String("02-2")) {
                add("EMDBARCODEINDICATOR", 234, 234);
                add("EMDMAILINGGENPKGBARCODE", 235, 254);
                add("MOVEUPDATEDATE", 255, 262, K::Date);
            }
        } else {
            add("PKGSERVPACKAGINGCRITERIA", 184, 185);
            add("AUTOMATIONCODINGDATE", 186, 193, K::Date);
            add("CARRIERROUTECODINGDATE", 194, 201, K::Date);
            add("CARRIERROUTESEQDATE", 202, 209, K::Date);
            add("EMDBARCODEINDICATOR", 210, 210);
            add("EMDMAILINGGENPKGBARCODE", 211, 230);
            add("MOVEUPDATEDATE", 231, 238, K::Date);
            if (v != QLatin1String("05-1"))
                add("DETACHEDLABELINDICATOR", 240, 240);
        }
    }
    return l;
}

MailDatRecord mailDatHeaderRecord(const QString &version, const QMap<QString, QString> &values, char status,
                                  char filler)
{
    MailDatRecord r(2000);
    if (filler != ' ')
        r.put(1, QByteArray(2000, filler).constData());
    placeAll(r, mailDatHeaderLayout(version), values);
    r.put(9, 12, version);
    const char s[1] = {status};
    if (in(version, {"02-1", "02-2", "05-1", "05-2", "07-1", "08-1", "08-2", "09-1", "11-1", "11-2", "12-1",
                     "12-2", "13-1", "14-1", "14-2", "15-1", "17-1", "17-2", "18-1", "19-1", "21-1", "22-1",
                     "23-1", "24-1", "25-1", "26-1"}))
        r.put(17, std::string_view(s, 1));
    else if (version == QLatin1String("00-1"))
        r.put(382, std::string_view(s, 1));
    return r;
}

MailDatRecord mailDatSegmentRecord(const QString &version, const QMap<QString, QString> &values, char filler)
{
    MailDatRecord r(411);
    if (filler != ' ')
        r.put(1, QByteArray(411, filler).constData());
    placeAll(r, mailDatSegmentLayout(version), values);
    return r;
}
