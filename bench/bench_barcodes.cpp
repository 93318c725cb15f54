// The barcode service at print-job sizes: one batch of tray images (the
// batch path's 1000 labels), single 99M pallet images, and serials handed
// out one row per call as the print paths ask for them.
//   bench_barcodes [labels]
#include "platform/BarcodeService.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>

// One service and one timer serve all three measurements in turn. Each result is kept in its own
// variable, and printing waits until the last measurement is over, so console output is never part
// of a timing.
int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
            std::printf(
        "usage: bench_barcodes [LABELS]\n"
        "Times the barcode service: one batch of up to 1000 tray images (203 dpi),\n"
        "LABELS/10+1 pallet images one call each (600 dpi) and LABELS tray serials\n"
        "one call each. LABELS defaults to 1000.\n");
            return 0;
        }
    }
    QCoreApplication app(argc, argv);
    // Text that is not a number comes out of atoi as 0 and is raised to 1, which also keeps the
    // division by labels in the last line of output away from zero.
    const int labels = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
    QTemporaryDir tmp;
    BarcodeService::Options o;
    o.dataFolder = tmp.path();
    o.tempRoot = tmp.path();
    BarcodeService service(o);
    const QString images = tmp.filePath("images");
    QDir().mkpath(images);

    BarcodeBatchRequest batch;
    batch.BARCODESYMBOLOGY = "Code128";
    batch.CODE128CODESET = "C";
    batch.USECHECKCODE = 1;
    batch.GRAPHICSUNIT = "Inch1000s";
    batch.BARCODEHEIGHT = 725;
    batch.RESOLUTIONHEIGHT = batch.RESOLUTIONWIDTH = 203;
    batch.DIMENSIONHEIGHT = batch.DIMENSIONWIDTH = 14.778;
    batch.IMAGEPATH = images;
    // Only the batch is capped. With 2500 labels it holds 1000 rows, while the loops below still
    // make 251 pallet calls and 2500 serial calls.
    const int inBatch = std::min(labels, 1000);
    // Each row's data is 16 fixed digits, the row number in 7 digits and a closing 1. Row 1 ends
    // in 00000011, and the total of 24 is even, as code set C packs digits in pairs.
    for (int i = 1; i <= inBatch; ++i)
        batch.REQUESTQ.push_back({i, QStringLiteral("1234567811234560%1").arg(i, 7, 10, QLatin1Char('0')) + "1"});
    // Started once the batch is filled, so building the requests is not counted here. In the two
    // loops below it is.
    QElapsedTimer t;
    t.start();
    BarcodeBatchResponse br;
    service.BARCODEBATCH(batch, br);
    const qint64 batchMs = t.elapsed();

    t.restart();
    // The added 1 gives at least one image when labels is under 10.
    for (int i = 0; i < labels / 10 + 1; ++i) {
        BarcodeRequest r;
        r.BARCODESYMBOLOGY = "Code128";
        r.CODE128CODESET = "B";
        r.BARCODEDATA = QStringLiteral("&#202;99M123456%1").arg(i, 12, 10, QLatin1Char('0'));
        r.USECHECKCODE = 1;
        r.BARCODEHEIGHT = 1020;
        r.RESOLUTIONHEIGHT = r.RESOLUTIONWIDTH = 600;
        r.DIMENSIONHEIGHT = r.DIMENSIONWIDTH = 23;
        r.IMAGEPATH = images;
        BarcodeResponse resp;
        service.BARCODE(r, resp);
    }
    const qint64 palletMs = t.elapsed();

    t.restart();
    int assigned = 0;
    for (int i = 0; i < labels; ++i) {
        ImbmRequest req;
        req.REQUESTTYPE = "Assignment";
        KrdImbRequestRow row;
        row.MID = "123456";
        row.IMBTYPE = "IMTL";
        row.IMB24BARCODEBASE = "1234567811234561";
        row.CONTAINERID = i + 1;
        req.REQUESTQ.push_back(row);
        ImbmResponse resp;
        // The results are summed and printed beside the number of calls, so a shortfall shows in
        // the output.
        assigned += service.IMBM(req, resp);
    }
    const qint64 serialMs = t.elapsed();

    std::printf("batch of %d tray images (203 dpi): %lld ms, %d drawn\n", inBatch, (long long)batchMs,
                int(br.RESPONSEQ.size()));
    std::printf("%d pallet images (600 dpi), one call each: %lld ms\n", labels / 10 + 1, (long long)palletMs);
    std::printf("%d tray serials, one call each: %lld ms (%.2f ms per serial), %d assigned\n", labels,
                (long long)serialMs, double(serialMs) / labels, assigned);
    return 0;
}
