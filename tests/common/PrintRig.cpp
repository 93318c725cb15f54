#include "common/PrintRig.h"

#include "common/TableRows.h"
#include "core/settings/TagmediaSeed.h"
#include "platform/ProfileFile.h"

PrintRig::PrintRig(bool imported, const std::vector<JobFixture::Tag> &tags)
{
    AppContext &ctx = fx.ctx;
    tlg = fx.makeJob(tags, imported);
    files = std::make_unique<GlobalFiles>(ctx.glo.DATAPATH);
    SeedTagmediaIfNew(files->TME());
    job = fx.openJob(tlg);
    fillLines();

    ctx.tco.TRAY_NAME = QStringLiteral("TRAY");
    ctx.tco.SACK_NAME = QStringLiteral("SACK");
    ctx.tco.PALLET_NAME = QStringLiteral("PALLET");
    ctx.tco.MAILER = QStringLiteral("ACME MAILING");
    ctx.tco.MAILERID = 123456;
    ctx.tco.LTRAYPRINTERRESOLUTION = 203;
    ctx.tco.LPALPRINTERRESOLUTION = 600;
    ctx.tco.RIMTL_XDIM = 14.778;
    ctx.tco.RIMCL_XDIM = 23;
    ctx.tco.RIMCL4X7_XDIM = 21;
    ctx.tco.PRINTCIDORDER = 1;
    ctx.imb.PRINTIMTB = 1;
    ctx.glo.PALLETNUMBER = QStringLiteral("P0000001");
    ProfileFile::write(ctx.glo.SETTINGSFILE, QStringLiteral("Crateline Setup"), QStringLiteral("NewTagPrint"),
                       QStringLiteral("0"));

    barcodes = fx.startBarcodes();

    pdf = fx.dataFolder() + QStringLiteral("tags.pdf");
    env.ctx = &ctx;
    env.files = files.get();
    env.job = job.get();
    env.tlg = tlg;
    ctx.devices = &devices;
    devices.make = [this] { return PdfTarget(pdf); };
    env.drawImage = [&ctx](const TagImageSpec &spec, const QString &folder, TagImage &out) {
        return DrawTagImage(ctx, spec, folder, out);
    };
    env.assignSerials = [this](const std::vector<ImbRequestItem> &rows) {
        std::vector<ImbResponseItem> out;
        for (const ImbRequestItem &r : rows) {
            ImbResponseItem a;
            a.CONTAINERID = r.CONTAINERID;
            a.IMBUID = serial;
            if (r.IMBTYPE == QLatin1String("IMCL"))
                a.LABELBARCODECHAR24 = QStringLiteral("99M%1%2").arg(r.MAILERID, 6, 10, QLatin1Char('0'))
                                           .arg(serial, 12, 10, QLatin1Char('0'));
            else
                a.LABELBARCODECHAR24 = r.LABELBARCODECHAR10.left(8) + QStringLiteral("1")
                                       + QStringLiteral("%1").arg(r.MAILERID, 6, 10, QLatin1Char('0'))
                                       + QStringLiteral("%1").arg(serial, 8, 10, QLatin1Char('0')) + QStringLiteral("1");
            ++serial;
            out.push_back(a);
        }
        return out;
    };
    env.nextPalletNumber = [this] { return QStringLiteral("P%1").arg(++pallet, 7, 10, QLatin1Char('0')); };
}

void PrintRig::fillLines()
{
    for (auto &[row, m] : allRowsWithIds(job->MCL())) {
        const int n = m.CONTAINERID.toInt();
        m.DESTINATIONPRINT = QStringLiteral("DEST %1 IL %2").arg(n).arg(m.DESTZIP);
        m.ORIGINPRINT = QStringLiteral("CHICAGO IL 60601");
        m.EXTRANEOUSPRINT = QStringLiteral("EXTRA LINE %1").arg(n);
        m.LABELBARCODECHAR10 = m.DESTZIP + QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')) + QStringLiteral("01");
        job->MCL().updateRow(row, m);
    }
}

std::map<QString, mcont_label> PrintRig::tags()
{
    std::map<QString, mcont_label> out;
    for (const mcont_label &mcl : allRows(job->MCL()))
        out[mcl.CONTAINERID] = mcl;
    return out;
}

msegment PrintRig::segment(const QString &id)
{
    return fetchSegment(*job, id);
}

std::vector<JobFixture::Tag> trays(int count, uint8_t mark)
{
    std::vector<JobFixture::Tag> out;
    for (int i = 1; i <= count; ++i)
        out.push_back({"0001", "T", QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')), mark, mark});
    return out;
}
