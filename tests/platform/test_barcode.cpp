/*
 * Asks BarcodeService for images and judges them by their pixels, by reading the codes back, and
 * by the files and folders left on disk. The two request builders fill in the drawing settings, so
 * a case varies only what it tests. Single codes go through BARCODE; rows of keys and data go
 * through BARCODEBATCH or through an image batch filled with add and closed with finish. Further
 * cases cover refused input, private folders and saved request files removed by age. The folder
 * tmp_ is shared between cases, while those that count image files use a folder of their own.
 */
#include "common/BarcodeDecoding.h"
#include "platform/BarcodeService.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// One dpi and one X dimension serve both directions. With Inch1000s, lengths are thousandths of an
// inch, so a height of 725 at 203 dpi is 725 * 203 / 1000 = 147 pixels.
BarcodeRequest imageRequest(const QString &folder, const QString &symbology, const QString &codeSet,
                            const QString &data, uint8_t check, double height, double dpi, double xdim)
{
    BarcodeRequest r;
    r.BARCODESYMBOLOGY = symbology;
    r.IMAGEPATH = folder;
    r.BARCODEIMAGETYPE = QStringLiteral("Gif");
    r.CODE128CODESET = codeSet;
    r.BARCODEDATA = data;
    r.USECHECKCODE = check;
    r.GRAPHICSUNIT = QStringLiteral("Inch1000s");
    r.BARCODEHEIGHT = height;
    r.RESOLUTIONHEIGHT = dpi;
    r.RESOLUTIONWIDTH = dpi;
    r.DIMENSIONHEIGHT = xdim;
    r.DIMENSIONWIDTH = xdim;
    return r;
}

// A batch request's drawing settings (no rows).
BarcodeBatchRequest batchRequest(const QString &folder, const QString &symbology, const QString &codeSet, double height,
                                 double dpi, double xdim)
{
    BarcodeBatchRequest r;
    r.BARCODESYMBOLOGY = symbology;
    r.CODE128CODESET = codeSet;
    r.BARCODEIMAGETYPE = QStringLiteral("Gif");
    r.GRAPHICSUNIT = QStringLiteral("Inch1000s");
    r.BARCODEHEIGHT = height;
    r.RESOLUTIONHEIGHT = r.RESOLUTIONWIDTH = dpi;
    r.DIMENSIONHEIGHT = r.DIMENSIONWIDTH = xdim;
    r.IMAGEPATH = folder;
    return r;
}

// Looks at a link itself, not at its target, so a link in place of a folder does not pass as that
// folder. The mask keeps the setuid, setgid and sticky bits beside the permissions, so 0700 means
// that none of those is set either. A path that cannot be read gives -1, which equals no mode.
int modeOf(const QString &path)
{
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 07777);
}

} // namespace

class TestBarcode : public QObject {
    Q_OBJECT

private:
    // Lives as long as the test object and is deleted with it, together with images that a failed
    // case did not remove.
    QTemporaryDir tmp_;
    QString dataFolder() const { return tmp_.filePath(QStringLiteral("data")); }
    QString tempRoot() const { return tmp_.filePath(QStringLiteral("tmp")); }
    QString images() const { return tmp_.filePath(QStringLiteral("images")); }

    BarcodeService::Options options() const
    {
        BarcodeService::Options o;
        o.dataFolder = dataFolder();
        o.tempRoot = tempRoot();
        return o;
    }

private slots:
    // Qt Test runs this before the other cases. The folders have to exist by then, since a missing
    // image folder is refused and a missing data folder fails the version check.
    void initTestCase()
    {
        QVERIFY(tmp_.isValid());
        QVERIFY(QDir().mkpath(dataFolder()));
        QVERIFY(QDir().mkpath(tempRoot()));
        QVERIFY(QDir().mkpath(images()));
    }

    void decodesWhatWasSent_data()
    {
        // The expected column is what the decoder should return. A leading FNC1 and the check
        // symbol of Code 128 do not appear in it, while the check character of Code 39 does, as it
        // is an ordinary character there.
        QTest::addColumn<QString>("symbology");
        QTest::addColumn<QString>("codeSet");
        QTest::addColumn<QString>("data");
        QTest::addColumn<int>("check");
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("dpi");
        QTest::addColumn<double>("xdim");
        QTest::addColumn<QString>("expected");

        QTest::newRow("24-digit tray code, 203 dpi")
            << "Code128" << "C" << "123456781123456000012341" << 1 << 725.0 << 203.0 << 14.778
            << "123456781123456000012341";
        QTest::newRow("24-digit tray code, 600 dpi")
            << "Code128" << "C" << "987654327123456789123458" << 1 << 700.0 << 600.0 << 14.778
            << "987654327123456789123458";
        QTest::newRow("99M pallet code, FNC1 as entity")
            << "Code128" << "B" << "&#202;99M123456000000001234" << 1 << 1020.0 << 600.0 << 23.0
            << "99M123456000000001234";
        QTest::newRow("99M pallet code, FNC1 as character")
            << "Code128" << "B" << QString(QChar(0x00CA)) + "99M123456789000001234" << 1 << 1020.0 << 203.0
            << 21.0 << "99M123456789000001234";
        QTest::newRow("10-digit Interleaved 2 of 5")
            << "Code25Interleaved" << "" << "1234567890" << 0 << 700.0 << 203.0 << 14.778 << "1234567890";
        // The check character is the sum of the character values modulo 43. A to D count 10 to 13
        // and make 46, the digits add 10, and 56 mod 43 is 13, which is D.
        QTest::newRow("Code 39 pallet number with check character")
            << "Code39" << "" << "ABCD0001234" << 1 << 1500.0 << 600.0 << 21.0 << "ABCD0001234D";
        // P counts 25 and the digits add 10; 35 is below 43 and stands for Z.
        QTest::newRow("Code 39 pallet number, another check character")
            << "Code39" << "" << "P0001234" << 1 << 1500.0 << 203.0 << 21.0 << "P0001234Z";
        QTest::newRow("Code 39 without check character")
            << "Code39" << "" << "P0001234" << 0 << 1500.0 << 203.0 << 21.0 << "P0001234";
    }

    void decodesWhatWasSent()
    {
        QFETCH(QString, symbology);
        QFETCH(QString, codeSet);
        QFETCH(QString, data);
        QFETCH(int, check);
        QFETCH(double, height);
        QFETCH(double, dpi);
        QFETCH(double, xdim);
        QFETCH(QString, expected);

        BarcodeService service(options());
        BarcodeResponse resp;
        const uint8_t rc = service.BARCODE(
            imageRequest(images(), symbology, codeSet, data, uint8_t(check), height, dpi, xdim), resp);
        QCOMPARE(int(rc), 1);
        QCOMPARE(int(resp.RESULT), 1);
        // IMAGEPATH ends with a slash, so the two parts join as they are.
        const QString file = resp.IMAGEPATH + resp.IMAGENAME;
        QVERIFY2(QFileInfo::exists(file), qPrintable(file));
        QCOMPARE(decodeBarcodeImage(file), QStringList{expected});
        QFile::remove(file);
    }

    // Pixels per module follow X dimension x dpi / 1000 (rounded); the bar
    // height is the request's height at its resolution; no quiet zone.
    void imageSizeFollowsResolution_data()
    {
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("codeSet");
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("dpi");
        QTest::addColumn<double>("xdim");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("pixelHeight");

        // 24 digits in code set C: start, 12 pairs, check, stop = 167 modules.
        QTest::newRow("tray 203 dpi") << "123456781123456000012341" << "C" << 725.0 << 203.0 << 14.778
                                      << 167 * 3 << 147;
        // 14.778 * 600 / 1000 is 8.87, rounded to 9 pixels a module; at 203 dpi the same dimension
        // gives 3.
        QTest::newRow("tray 600 dpi") << "123456781123456000012341" << "C" << 725.0 << 600.0 << 14.778
                                      << 167 * 9 << 435;
        // 2.0 * 203 / 1000 is 0.41 and would round to no pixel at all, so the module is held at a
        // width of one pixel.
        QTest::newRow("narrow bar below one pixel") << "123456781123456000012341" << "C" << 700.0
                                                    << 203.0 << 2.0 << 167 * 1 << 142;
        // FNC1, "99", "M", 18 digits: 15 symbols, check and stop = 189 modules.
        QTest::newRow("pallet 600 dpi") << "&#202;99M123456000000001234" << "B" << 1020.0 << 600.0
                                        << 23.0 << 189 * 14 << 612;
        // The 15 symbols are start B, FNC1, two nines, M, the switch to code set C and nine digit
        // pairs. With the check symbol that makes 16 * 11 = 176 modules, and the stop adds 13. An
        // X dimension of 21.0 gives 4.26 at 203 dpi, so 4 pixels each.
        QTest::newRow("pallet 203 dpi") << "&#202;99M123456000000001234" << "B" << 1020.0 << 203.0
                                        << 21.0 << 189 * 4 << 207;
    }

    void imageSizeFollowsResolution()
    {
        QFETCH(QString, data);
        QFETCH(QString, codeSet);
        QFETCH(double, height);
        QFETCH(double, dpi);
        QFETCH(double, xdim);
        QFETCH(int, width);
        QFETCH(int, pixelHeight);

        BarcodeService service(options());
        BarcodeResponse resp;
        QCOMPARE(int(service.BARCODE(imageRequest(images(), "Code128", codeSet, data, 1, height, dpi, xdim), resp)), 1);
        QCOMPARE(int(resp.IMAGEWIDTH), width);
        QCOMPARE(int(resp.IMAGEHEIGHT), pixelHeight);
        // The file is loaded too, because the sizes in the reply could be right while the drawn
        // image is not.
        const QImage image(resp.IMAGEPATH + resp.IMAGENAME);
        QCOMPARE(image.width(), width);
        QCOMPARE(image.height(), pixelHeight);
        // No quiet zone: the first and last columns are bars.
        QCOMPARE(qGray(image.pixel(0, pixelHeight / 2)), 0);
        QCOMPARE(qGray(image.pixel(width - 1, pixelHeight / 2)), 0);
        QFile::remove(resp.IMAGEPATH + resp.IMAGENAME);
    }

    // The other symbologies scale the same way: the same modules at either
    // resolution, each exactly as wide as X dimension and dpi give.
    void otherSymbologiesScaleByWholeModules_data()
    {
        QTest::addColumn<QString>("symbology");
        QTest::addColumn<QString>("data");
        QTest::addColumn<int>("check");
        QTest::addColumn<double>("xdim");
        QTest::addColumn<int>("ppm203");
        QTest::addColumn<int>("ppm600");
        // 21.0 gives 4.26 and 12.6 pixels at the two resolutions, rounded to 4 and 13; 16.0 gives
        // 3.25 and 9.6, so 3 and 10.
        QTest::newRow("Code 39 with check character") << "Code39" << "ABCD0001234" << 1 << 21.0 << 4 << 13;
        QTest::newRow("Code 39 without") << "Code39" << "P0001234" << 0 << 16.0 << 3 << 10;
    }
    void otherSymbologiesScaleByWholeModules()
    {
        QFETCH(QString, symbology);
        QFETCH(QString, data);
        QFETCH(int, check);
        QFETCH(double, xdim);
        QFETCH(int, ppm203);
        QFETCH(int, ppm600);
        BarcodeService service(options());
        BarcodeResponse low, high;
        QCOMPARE(int(service.BARCODE(imageRequest(images(), symbology, "", data, check, 1000, 203, xdim), low)), 1);
        QCOMPARE(int(service.BARCODE(imageRequest(images(), symbology, "", data, check, 1000, 600, xdim), high)), 1);
        QCOMPARE(int(low.IMAGEHEIGHT), 203);
        QCOMPARE(int(high.IMAGEHEIGHT), 600);
        const int lowWidth = int(low.IMAGEWIDTH), highWidth = int(high.IMAGEWIDTH);
        // A width that divides evenly by the pixels per module leaves no fraction of a module, and
        // equal quotients show that both images have the same number of modules.
        QCOMPARE(lowWidth % ppm203, 0);
        QCOMPARE(highWidth % ppm600, 0);
        QCOMPARE(lowWidth / ppm203, highWidth / ppm600);
        const QImage image(high.IMAGEPATH + high.IMAGENAME);
        QCOMPARE(image.size(), QSize(highWidth, 600));
        // The narrowest bar at the left edge is one module wide.
        int bar = 0;
        // Row 300 is the middle of the 600 pixel height. The width is tested first, so an
        // all-black row ends the loop instead of reading past the edge.
        while (bar < image.width() && qGray(image.pixel(bar, 300)) == 0)
            ++bar;
        QCOMPARE(bar, ppm600);
        QFile::remove(low.IMAGEPATH + low.IMAGENAME);
        QFile::remove(high.IMAGEPATH + high.IMAGENAME);
    }

    // Interleaved 2 of 5 "1234567890": 36 narrow and 21 wide elements, the
    // narrow ones a module wide, the wide ones the ratio times that (2.5
    // when the request gives none), so that the code fits beside a sack
    // tag's text.
    void interleavedWideElementsFollowTheRatio_data()
    {
        QTest::addColumn<double>("dpi");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<int>("narrow");
        QTest::addColumn<int>("wide");
        // An X dimension of 14.778 makes narrow elements of 3 pixels at 203 dpi and 9 at 600. The
        // ratio 2.5 then gives 7.5 and 22.5, and both halves round up, to 8 and 23.
        QTest::newRow("203 dpi, no ratio given") << 203.0 << 0.0 << 3 << 8;
        QTest::newRow("600 dpi, no ratio given") << 600.0 << 0.0 << 9 << 23;
        QTest::newRow("203 dpi, 3 to 1") << 203.0 << 3.0 << 3 << 9;
        QTest::newRow("203 dpi, 2 to 1") << 203.0 << 2.0 << 3 << 6;
        QTest::newRow("a ratio above 3 draws 3") << 203.0 << 5.0 << 3 << 9;
    }
    void interleavedWideElementsFollowTheRatio()
    {
        QFETCH(double, dpi);
        QFETCH(double, ratio);
        QFETCH(int, narrow);
        QFETCH(int, wide);
        BarcodeService service(options());
        BarcodeRequest rq = imageRequest(images(), "Code25Interleaved", "", "1234567890", 0, 500, dpi, 14.778);
        // The builder does not set RATIO. A 0 here means that the request gives none.
        rq.RATIO = ratio;
        BarcodeResponse resp;
        QCOMPARE(int(service.BARCODE(rq, resp)), 1);
        // Each of the ten digits takes three narrow and two wide elements, which makes 30 and 20.
        // The start adds four narrow ones and the stop one wide and two narrow, hence 36 and 21.
        // With 3 and 8 pixels the image is 276 wide.
        QCOMPARE(int(resp.IMAGEWIDTH), 36 * narrow + 21 * wide);
        const QString file = resp.IMAGEPATH + resp.IMAGENAME;
        const QImage image(file);
        QCOMPARE(image.width(), int(resp.IMAGEWIDTH));
        // The runs of the stop pattern, right to left: narrow bar, narrow
        // space, wide bar.
        const int y = image.height() / 2;
        // Counts the pixels of one colour from x leftwards, x included, and stops at the left
        // edge. x must lie inside the image, since its colour is read first.
        auto runFrom = [&](int x) {
            const bool dark = qGray(image.pixel(x, y)) == 0;
            int n = 0;
            while (x - n >= 0 && (qGray(image.pixel(x - n, y)) == 0) == dark)
                ++n;
            return n;
        };
        const int last = image.width() - 1;
        // Each call starts one run further left: the second skips the narrow bar, the third the
        // bar and the space. A wrong width in one run can therefore upset the next check as well.
        QCOMPARE(runFrom(last), narrow);
        QCOMPARE(runFrom(last - narrow), narrow);
        QCOMPARE(runFrom(last - 2 * narrow), wide);
        QCOMPARE(decodeBarcodeImage(file), QStringList{"1234567890"});
        QFile::remove(file);
    }

    void refusesWhatCannotBeDrawn_data()
    {
        // The reason is a piece of the message, compared without regard to case, so a row fails if
        // its request is refused for some other cause. An empty folder stands for the case's own
        // folder, which exists.
        QTest::addColumn<QString>("symbology");
        QTest::addColumn<QString>("data");
        QTest::addColumn<double>("dpi");
        QTest::addColumn<double>("xdim");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("reason");

        QTest::newRow("blank data") << "Code128" << "   " << 203.0 << 14.0 << "" << "no barcode data";
        QTest::newRow("letter in Interleaved 2 of 5") << "Code25Interleaved" << "12345A7890" << 203.0 << 14.0
                                                      << "" << "digits only";
        QTest::newRow("unknown symbology") << "QRCode" << "12345" << 203.0 << 14.0 << "" << "not supported";
        QTest::newRow("no resolution") << "Code128" << "12345" << 0.0 << 14.0 << "" << "resolution";
        QTest::newRow("no bar width") << "Code128" << "12345" << 203.0 << 0.0 << "" << "X dimension";
        QTest::newRow("FNC1 inside the data") << "Code128" << "12&#202;34" << 203.0 << 14.0 << ""
                                              << "FNC1";
        // At the start of Code 128 data FNC1 announces GS1 content, which has to open with a
        // numeric application identifier; M12 does not.
        QTest::newRow("FNC1 before data that is no GS1 element") << "Code128" << "&#202;M12" << 203.0 << 14.0
                                                                 << "" << "application identifier";
        QTest::newRow("missing folder") << "Code128" << "12345" << 203.0 << 14.0 << "missing" << "does not exist";
    }

    void refusesWhatCannotBeDrawn()
    {
        QFETCH(QString, symbology);
        QFETCH(QString, data);
        QFETCH(double, dpi);
        QFETCH(double, xdim);
        QFETCH(QString, folder);
        QFETCH(QString, reason);

        QTemporaryDir out;
        const QString target = folder.isEmpty() ? out.path() : out.filePath(folder);
        BarcodeService service(options());
        BarcodeResponse resp;
        QCOMPARE(int(service.BARCODE(imageRequest(target, symbology, "", data, 0, 700, dpi, xdim), resp)), 0);
        QVERIFY(resp.RESULT != 1);
        QVERIFY2(resp.EXCEPTION.contains(reason, Qt::CaseInsensitive), qPrintable(resp.EXCEPTION));
        QVERIFY(resp.IMAGENAME.isEmpty());
        // The folder must be wholly empty afterwards. That rules out hidden and half-written
        // files, and also shows that the folder called missing was not created on the way.
        QCOMPARE(QDir(out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size(), 0);
    }

    // The reply names a file by its base name only, inside the folder the
    // request named; two images never share a name.
    void replyNamesAFileInsideTheFolder()
    {
        // Both requests are identical, so the names cannot differ through the data, and two files
        // show that the second image did not overwrite the first.
        QTemporaryDir out;
        BarcodeService service(options());
        BarcodeResponse a, b;
        QCOMPARE(int(service.BARCODE(imageRequest(out.path(), "Code128", "C", "1234", 0, 700, 203, 15), a)), 1);
        QCOMPARE(int(service.BARCODE(imageRequest(out.path(), "Code128", "C", "1234", 0, 700, 203, 15), b)), 1);
        QCOMPARE(a.IMAGEPATH, out.path() + "/");
        QVERIFY(!a.IMAGENAME.contains('/') && !a.IMAGENAME.contains('\\'));
        QVERIFY(a.IMAGENAME != b.IMAGENAME);
        QCOMPARE(QDir(out.path()).entryList(QDir::Files).size(), 2);
    }

    void blankFolderUsesAPrivateFolderOfTheRun()
    {
        BarcodeService service(options());
        BarcodeResponse resp;
        QCOMPARE(int(service.BARCODE(imageRequest("", "Code128", "C", "1234", 0, 700, 203, 15), resp)), 1);
        QVERIFY(QFileInfo::exists(resp.IMAGEPATH + resp.IMAGENAME));
        QVERIFY(resp.IMAGEPATH.startsWith(tempRoot()));
        QString folder = resp.IMAGEPATH;
        // With the trailing slash, QFileInfo::path() would return this same folder, and the check
        // of the parent would test it twice.
        folder.chop(1);
        QCOMPARE(modeOf(folder), 0700);
        QCOMPARE(modeOf(QFileInfo(folder).path()), 0700);
    }

    void batchAnswersEachRowByKey()
    {
        QTemporaryDir out;
        BarcodeBatchRequest req = batchRequest(out.path(), "Code25Interleaved", "", 700, 203, 14.778);
        // Key 0 is refused although its digits are fine, and key 7 because of the letter; both
        // still get an answer in their place. The two drawable rows are enough for the batch as a
        // whole to succeed.
        req.REQUESTQ = {{12, "1234567890"}, {0, "1111111111"}, {7, "12345X7890"}, {13, "0987654321"}};

        BarcodeService service(options());
        BarcodeBatchResponse resp;
        QCOMPARE(int(service.BARCODEBATCH(req, resp)), 1);
        QCOMPARE(int(resp.RESULT), 1);
        QCOMPARE(int(resp.RESPONSEQ.size()), 4);
        const int keys[] = {12, 0, 7, 13};
        const int valid[] = {1, 0, 0, 1};
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(resp.RESPONSEQ[i].CONTAINERSYSID, keys[i]);
            QCOMPARE(int(resp.RESPONSEQ[i].VALID), valid[i]);
            QCOMPARE(resp.RESPONSEQ[i].IMAGENAME.isEmpty(), valid[i] == 0);
        }
        QCOMPARE(decodeBarcodeImage(resp.IMAGEPATH + resp.RESPONSEQ[0].IMAGENAME), QStringList{"1234567890"});
        QCOMPARE(decodeBarcodeImage(resp.IMAGEPATH + resp.RESPONSEQ[3].IMAGENAME), QStringList{"0987654321"});
        // Only the two drawn rows left files behind.
        QCOMPARE(QDir(out.path()).entryList(QDir::Files).size(), 2);
    }

    // The images handed back in memory are the ones the files hold, pixel
    // for pixel, so the printer need not read the files.
    void batchImagesInMemoryAreWhatTheFilesHold_data()
    {
        QTest::addColumn<QString>("symbology");
        QTest::addColumn<QString>("codeSet");
        QTest::addColumn<QString>("data");
        QTest::addColumn<double>("dpi");
        QTest::addColumn<double>("xDim");

        QTest::newRow("tray code 203 dpi") << "Code128" << "C" << "999123456712345678000012" << 203.0 << 15.0;
        QTest::newRow("tray code 300 dpi") << "Code128" << "C" << "999123456712345678000012" << 300.0 << 15.0;
        QTest::newRow("interleaved 2 of 5") << "Code25Interleaved" << "" << "3030412301" << 203.0 << 14.778;
        QTest::newRow("pallet code 39") << "Code39" << "" << "P1234567" << 600.0 << 21.0;
    }

    void batchImagesInMemoryAreWhatTheFilesHold()
    {
        QFETCH(QString, symbology);
        QFETCH(QString, codeSet);
        QFETCH(QString, data);
        QFETCH(double, dpi);
        QFETCH(double, xDim);

        QTemporaryDir out;
        BarcodeBatchRequest req = batchRequest(out.path(), symbology, codeSet, 725, dpi, xDim);
        // The middle row has key 0 and is not drawn. It still has its place among the images, as a
        // null image, so an index means the same row there and in RESPONSEQ.
        req.REQUESTQ = {{1, data}, {0, data}, {2, data}};
        BarcodeService service(options());
        BarcodeBatchResponse resp;
        std::vector<QImage> images;
        QCOMPARE(int(service.BARCODEBATCH(req, resp, &images)), 1);
        QCOMPARE(int(images.size()), 3);
        QVERIFY(images[1].isNull());
        for (int i : {0, 2}) {
            const QImage file(resp.IMAGEPATH + resp.RESPONSEQ[i].IMAGENAME);
            QVERIFY(!file.isNull());
            // Equal pixel indices mean equal colours only if the colour tables match, which is why
            // format and table are compared before the pixels.
            QCOMPARE(images[i].format(), file.format());
            QCOMPARE(images[i].colorTable(), file.colorTable());
            QCOMPARE(images[i].size(), file.size());
            QCOMPARE(QSizeF(images[i].width(), images[i].height()),
                     QSizeF(resp.RESPONSEQ[i].IMAGEWIDTH, resp.RESPONSEQ[i].IMAGEHEIGHT));
            for (int y = 0; y < file.height(); ++y)
                for (int x = 0; x < file.width(); ++x)
                    QCOMPARE(images[i].pixelIndex(x, y), file.pixelIndex(x, y));
        }
    }

    // Rows added one by one are drawn as they come; the answer is the one
    // the whole request gets, in the rows' order.
    void imageBatchAnswersAsTheWholeRequest()
    {
        QTemporaryDir out;
        BarcodeBatchRequest req = batchRequest(out.path(), "Code25Interleaved", "", 700, 203, 14.778);
        BarcodeService service(options());
        auto batch = service.openImageBatch(req);
        // Only row 30 has a letter and cannot be drawn. The others encode 30304 and the row number
        // in five digits, so row 45, at index 44, reads 3030400045.
        for (int i = 1; i <= 60; ++i)
            QVERIFY(batch->add({i, i == 30 ? QStringLiteral("12345X7890") : QStringLiteral("30304%1").arg(i, 5, 10, QLatin1Char('0'))}));
        QCOMPARE(int(batch->size()), 60);
        BarcodeBatchResponse resp;
        QCOMPARE(int(batch->finish(resp)), 1);
        // Once finished, a batch takes no more rows.
        QVERIFY(!batch->add({61, "1234567890"}));
        QCOMPARE(int(resp.RESPONSEQ.size()), 60);
        for (int i = 0; i < 60; ++i) {
            QCOMPARE(resp.RESPONSEQ[i].CONTAINERSYSID, i + 1);
            QCOMPARE(int(resp.RESPONSEQ[i].VALID), i == 29 ? 0 : 1);
        }
        // A bad row does not fail the batch, but EXCEPTION is filled in although finish returned
        // 1.
        QVERIFY(resp.EXCEPTION.contains(QStringLiteral("1 of 60")));
        QCOMPARE(decodeBarcodeImage(resp.IMAGEPATH + resp.RESPONSEQ[44].IMAGENAME), QStringList{"3030400045"});
        QCOMPARE(QDir(out.path()).entryList(QDir::Files).size(), 59);
    }

    // A batch dropped before it was answered leaves no image behind.
    void unansweredImageBatchLeavesNoFiles()
    {
        QTemporaryDir out;
        const BarcodeBatchRequest req = batchRequest(out.path(), "Code128", "C", 725, 203, 15);
        BarcodeService service(options());
        {
            // The inner block destroys the batch without a call to finish. Rows are drawn as they
            // come, so files may exist by then, and they have to be gone once the batch is.
            auto batch = service.openImageBatch(req);
            // Nineteen fixed digits and five counted ones give 24, an even number, as the digit
            // pairs of code set C need.
            for (int i = 1; i <= 200; ++i)
                batch->add({i, QStringLiteral("9991234567123456780%1").arg(i, 5, 10, QLatin1Char('0'))});
        }
        QCOMPARE(QDir(out.path()).entryList(QDir::Files).size(), 0);
    }

    void batchLimitsAndFailures_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("data");
        QTest::addColumn<int>("result");

        // A batch of 1000 rows is still accepted. One more refuses the whole request, and no image
        // is left for the first 1000 either.
        QTest::newRow("1000 rows") << 1000 << "1234567890" << 1;
        QTest::newRow("1001 rows") << 1001 << "1234567890" << 0;
        // Letters do not fit Interleaved 2 of 5, so none of the three rows can be drawn and the
        // batch fails as a whole.
        QTest::newRow("nothing drawable") << 3 << "ABCDEFGHIJ" << 0;
    }

    void batchLimitsAndFailures()
    {
        QFETCH(int, rows);
        QFETCH(QString, data);
        QFETCH(int, result);

        QTemporaryDir out;
        BarcodeBatchRequest req;
        req.BARCODESYMBOLOGY = "Code25Interleaved";
        req.BARCODEHEIGHT = 700;
        req.RESOLUTIONHEIGHT = req.RESOLUTIONWIDTH = 203;
        req.DIMENSIONHEIGHT = req.DIMENSIONWIDTH = 10;
        req.IMAGEPATH = out.path();
        for (int i = 1; i <= rows; ++i)
            req.REQUESTQ.push_back({i, data});
        BarcodeService service(options());
        BarcodeBatchResponse resp;
        QCOMPARE(int(service.BARCODEBATCH(req, resp)), result);
        QCOMPARE(int(resp.RESULT), result);
        if (result == 1) {
            QCOMPARE(int(resp.RESPONSEQ.size()), rows);
            QCOMPARE(QDir(out.path()).entryList(QDir::Files).size(), rows);
        } else {
            QVERIFY(!resp.EXCEPTION.isEmpty());
            QCOMPARE(QDir(out.path()).entryList(QDir::Files).size(), 0);
        }
    }

    void batchImageFolderIsPrivate()
    {
        QTemporaryDir root;
        // The images lie two levels down, in a folder named after the user's ID and then the image
        // folder, and both levels have to be closed to others.
        const QString folder = BarcodeService::batchImageFolder(root.path());
        QVERIFY(!folder.isEmpty());
        QCOMPARE(QFileInfo(folder).fileName(), QStringLiteral("VxTempBarcodeImages"));
        QCOMPARE(modeOf(folder), 0700);
        QCOMPARE(modeOf(QFileInfo(folder).path()), 0700);
        QCOMPARE(QFileInfo(folder).path(), root.filePath(QStringLiteral("crateline-%1").arg(::getuid())));
        // Asked again, the same folder.
        QCOMPARE(BarcodeService::batchImageFolder(root.path()), folder);
    }

    void batchImageFolderTightensOrRefuses()
    {
        QTemporaryDir root, elsewhere;
        const QString user = root.filePath(QStringLiteral("crateline-%1").arg(::getuid()));
        // Someone else's planted link is never used.
        QVERIFY(QFile::link(elsewhere.path(), user));
        // An empty text is the refusal. Nothing may have been created behind the link either.
        QVERIFY(BarcodeService::batchImageFolder(root.path()).isEmpty());
        QVERIFY(!QFileInfo::exists(elsewhere.filePath("VxTempBarcodeImages")));
        // Removes the link, not the folder it points to, and frees the name for a real folder.
        QVERIFY(QFile::remove(user));
        // An open folder of our own is closed to others.
        QVERIFY(QDir().mkdir(user));
        // The mode mkdir gives depends on the umask, so it is set outright to make sure that the
        // folder is open before the call.
        QVERIFY(::chmod(QFile::encodeName(user).constData(), 0777) == 0);
        QVERIFY(!BarcodeService::batchImageFolder(root.path()).isEmpty());
        QCOMPARE(modeOf(user), 0700);
    }

    void versionCheckAnswersWhenUsable()
    {
        BarcodeService service(options());
        KrdVersionRequest req;
        KrdVersionResponse resp;
        QCOMPARE(int(service.KRDVERSIONVALIDATION(req, resp)), 1);

        BarcodeService::Options bad = options();
        bad.dataFolder = tmp_.filePath("no/such/folder");
        BarcodeService broken(bad);
        KrdVersionResponse resp2;
        QCOMPARE(int(broken.KRDVERSIONVALIDATION(req, resp2)), 0);
        QVERIFY(!resp2.EXCEPTION.isEmpty());
    }

    void requestFilesAreKeptPrivatelyAndRemovedByAge()
    {
        QTemporaryDir data;
        QDateTime clock = QDateTime::currentDateTime();
        BarcodeService::Options o = options();
        o.dataFolder = data.path();
        // The service reads this local through a reference, so a new value of clock moves its
        // time. clock is declared before the service and therefore outlives it.
        o.clock = [&clock] { return clock; };
        BarcodeService service(o);

        KrdVersionRequest req;
        req.WRITEXMLTOFILE = 1;
        req.CONNECTPASSWORD = "s3cret-value";
        KrdVersionResponse resp;
        service.KRDVERSIONVALIDATION(req, resp);
        // This second request must not write a file, which is why exactly one is found below.
        req.WRITEXMLTOFILE = 0;
        service.KRDVERSIONVALIDATION(req, resp);

        QDir dir(service.requestFolder());
        QCOMPARE(modeOf(dir.path()), 0700);
        QStringList files = dir.entryList({"*.xml"}, QDir::Files);
        QCOMPARE(files.size(), 1);
        QFile f(dir.filePath(files.first()));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        // The field name shows that the request was really written, so the password is not missing
        // merely because the file is empty.
        QVERIFY(text.contains("DONOTDISPLAYINVALIDVERSION"));
        QVERIFY(!text.contains("s3cret-value"));
        f.close();

        // Younger than the age: kept; older: removed; 0 removes all.
        service.DELETEXMLFILES(30);
        QCOMPARE(dir.entryList({"*.xml"}, QDir::Files).size(), 1);
        // Moving the clock 31 days puts the file past the limit of 30 without any waiting.
        clock = clock.addDays(31);
        service.DELETEXMLFILES(30);
        QCOMPARE(dir.entryList({"*.xml"}, QDir::Files).size(), 0);
        req.WRITEXMLTOFILE = 1;
        service.KRDVERSIONVALIDATION(req, resp);
        QCOMPARE(dir.entryList({"*.xml"}, QDir::Files).size(), 1);
        service.DELETEXMLFILES(0);
        QCOMPARE(dir.entryList({"*.xml"}, QDir::Files).size(), 0);
    }
};

// QImage works without a GUI application, so a plain QCoreApplication is enough. The moc output is
// included below because the test class is defined in a source file.
QTEST_GUILESS_MAIN(TestBarcode)
#include "test_barcode.moc"
