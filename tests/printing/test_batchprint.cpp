/*
 * Tests the batch path of tag printing, which the NewTagPrint setting selects. A PrepareRun queues
 * the marked tags and asks for their barcode images in requests of at most 1000;
 * PrintLabelBarcodes then prints the queue and RemoveLabelImages deletes the image files. Most
 * tests go through PrintContainerTags, often with a RequestLog in place of the image service, and
 * then check that TAG marks, segment counters and the codes in the PDF tell the same story, also
 * after a cancel or a failure.
 */
#include "common/CancellingDialogs.h"
#include "common/DirectRig.h"
#include "common/PdfReadBack.h"
#include "common/PrintRig.h"
#include "common/TableRows.h"

#include "core/support/Dialogs.h"
#include "core/support/ProcessWindow.h"
#include "platform/ProfileFile.h"
#include "platform/Text.h"
#include "printing/PrintDispatch.h"
#include "printing/batch/BatchLabels.h"

#include <QFile>
#include <QImage>
#include <QtTest>

#include <algorithm>

namespace {

// Resolution at which the PDFs are read back for their barcodes; bothPathsAgree reads pallets at
// 200 instead.
constexpr int kTrayDpi = 300;

// Has to run before printing starts, since the path is taken from the settings file. "0" stands
// for the one-pass path and "1" for the batch path.
void useBatchPath(PrintRig &rig, const QString &value = QStringLiteral("1"))
{
    ProfileFile::write(rig.fx.ctx.glo.SETTINGSFILE, QStringLiteral("Crateline Setup"), QStringLiteral("NewTagPrint"),
                       value);
}

// Counts table rows and not container IDs, so repliesBySystemId gets 3 although its three tags
// share one ID.
int marked(PrintRig &rig, uint8_t mark)
{
    int n = 0;
    for (const mcont_label &m : allRows(rig.job->MCL()))
        n += m.TAG == mark;
    return n;
}

// Counts the image requests and their sizes, and keeps the files named.
struct RequestLog {
    // Number of tags in each image request, in the order the requests were made.
    std::vector<int> sizes;
    QStringList files;
    // When set, each request is answered with an error and the image service is not called.
    bool fail = false;
    void attach(PrintRig &rig)
    {
        // The handler refers to both this log and the rig, so the two must stay alive for as long
        // as the rig prints.
        rig.env.batchImages = [this, &rig](const BarcodeBatchRequest &req, BarcodeBatchResponse &resp) {
            // Logged before the outcome is known, so a failed request is counted as well.
            sizes.push_back(static_cast<int>(req.REQUESTQ.size()));
            if (fail) {
                resp.RESULT = 0;
                resp.EXCEPTION = QStringLiteral("service down");
                return false;
            }
            const bool ok = rig.barcodes->BARCODEBATCH(req, resp) != 0;
            // A reply row may come without an image name; it has no file that would need to be
            // checked later.
            for (const BarcodeBatchResponseRow &r : resp.RESPONSEQ)
                if (!r.IMAGENAME.isEmpty())
                    files << req.IMAGEPATH + r.IMAGENAME;
            return ok;
        };
    }
};

} // namespace

class TestBatchPrint : public QObject {
    Q_OBJECT
private slots:
    void imageRequestsOfAThousand_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("requests");
        QTest::newRow("1000") << 1000 << QList<int>{1000};
        // One tag over the limit: the second request must carry just the one left over.
        QTest::newRow("1001") << 1001 << QList<int>{1000, 1};
    }
    void imageRequestsOfAThousand()
    {
        QFETCH(int, count);
        QFETCH(QList<int>, requests);
        PrintRig rig(true, trays(count));
        useBatchPath(rig);
        RequestLog log;
        log.attach(rig);
        rig.menus.answerPopup(1);
        PrintContainerTags(rig.env, 1);
        QCOMPARE(QList<int>(log.sizes.begin(), log.sizes.end()), requests);
        // Each printed tag ends at TAG 2, those of the second, smaller request included. The
        // counter check after it takes no starting value, so it relies on the segment beginning at
        // zero.
        QCOMPARE(marked(rig, 2), count);
        // the segment counted every printed tray
        QCOMPARE(rig.segment(QStringLiteral("0001")).PCS_MAILED, count);
        QVERIFY(rig.fx.messages.shown().empty());
        // the image files are gone afterwards
        QVERIFY(!log.files.isEmpty());
        // An empty list would pass this loop without checking a single file, which is why the list
        // is tested first.
        for (const QString &f : log.files)
            QVERIFY2(!QFile::exists(f), qPrintable(f));
    }

    // With the program's own service the images are drawn while the queue
    // fills, printed from memory as their files hold them, and the files
    // are gone afterwards.
    void programServiceImages()
    {
        PrintRig rig(true, trays(1001));
        useBatchPath(rig);
        rig.menus.answerPopup(1);
        LabelBatch labels;
        {
            // Runs the preparation by hand, without a progress window, so that the batch can be
            // examined between preparing and printing.
            PrepareRun run(rig.env, 1, labels);
            QVERIFY(run.start());
            // Steps of 250 tags until the run reports that nothing is left; 1001 tags need four
            // full steps and one more for the last tag.
            while (run.step(250)) {
            }
            run.finish();
        }
        QCOMPARE(labels.imageRequests, 2);
        QCOMPARE(int(labels.queue.size()), 1001);
        QCOMPARE(int(labels.images.size()), 1001);
        QStringList files;
        // queue and images run in parallel: the image at index i belongs to the queue row at index
        // i, so neither may be reordered alone.
        for (size_t i = 0; i < labels.queue.size(); ++i) {
            const TagLabelQueueRow::Image &img = labels.queue[i].IMAGEGROUP;
            QVERIFY(img.VALID);
            files << labels.options.IMAGEPATH + img.IMAGENAME;
            QVERIFY(QFile::exists(files.back()));
            // The image held in memory must equal the one in its file, or printing from memory
            // would give a different tag.
            QCOMPARE(labels.images[i], QImage(files.back()));
        }
        // The files may only be removed after printing, and the existence checks above have to
        // come before both calls.
        PrintLabelBarcodes(rig.env, labels);
        RemoveLabelImages(labels);
        // The batch's own count must agree with the marks found in the table.
        QCOMPARE(labels.marked, 1001);
        QCOMPARE(marked(rig, 2), 1001);
        for (const QString &f : files)
            QVERIFY2(!QFile::exists(f), qPrintable(f));
        QVERIFY(rig.fx.messages.shown().empty());
    }

    void cancelDuringPreparation()
    {
        PrintRig rig(true, trays(500));
        useBatchPath(rig);
        RequestLog log;
        log.attach(rig);
        rig.menus.answerPopup(1);
        // Twelve steps of 25 prepare 300 of the 500 tags before the cancel. The last slice lets
        // the run wind up, and its result is what the caller gets back.
        rig.menus.onProgress = [](SlicedRun &run, const ProgressLook &) {
            for (int i = 0; i < 12; ++i)
                static_cast<PrepareRun &>(run).step(25);
            run.cancel();
            return run.runSlice(std::chrono::milliseconds(10));
        };
        PrintContainerTags(rig.env, 1);
        // A cancel keeps what is already prepared: the 300 tags go out in one request, are printed
        // and marked, and the remaining 200 stay at 1.
        QCOMPARE(QList<int>(log.sizes.begin(), log.sizes.end()), QList<int>{300});
        QCOMPARE(marked(rig, 2), 300);
        QCOMPARE(marked(rig, 1), 200);
        QCOMPARE(rig.segment(QStringLiteral("0001")).PCS_MAILED, 300);
        QCOMPARE(PdfBarcodes(rig.pdf, kTrayDpi).size(), 300);
    }

    // Interrupted while printing: the labels printed so far go out and
    // exactly their tags are marked.
    void cancelDuringPrinting()
    {
        PrintRig rig(true, trays(60));
        useBatchPath(rig);
        // These dialogs replace the rig's own, so the menu answer has to be queued on them and not
        // on rig.menus.
        CancellingDialogs dialogs;
        dialogs.cancelAt = 3;
        dialogs.answerPopup(1);
        rig.fx.ctx.dialogs = &dialogs;
        rig.fx.messages.answer(Msg::Yes);
        PrintContainerTags(rig.env, 1);
        // The exact number printed is left open. The test takes it from the marks and demands that
        // the PDF and the segment counter agree with it.
        const int printed = marked(rig, 2);
        // Makes sure the run really was interrupted midway; with 0 or 60 printed the checks below
        // would prove little.
        QVERIFY(printed > 0 && printed < 60);
        QCOMPARE(marked(rig, 1), 60 - printed);
        QCOMPARE(PdfBarcodes(rig.pdf, kTrayDpi).size(), printed);
        QCOMPARE(rig.segment(QStringLiteral("0001")).PCS_MAILED, printed);
    }

    void unwritablePdfMarksNothing()
    {
        PrintRig rig(true, trays(30));
        useBatchPath(rig);
        rig.devices.make = [] { return PdfTarget(QStringLiteral("/nonexistent-folder/tags.pdf")); };
        // Taken before printing, since a failed output must leave the counters exactly as they
        // were.
        const msegment before = rig.segment(QStringLiteral("0001"));
        rig.menus.answerPopup(1);
        PrintContainerTags(rig.env, 1);
        // All 30 tags stay marked for printing, so the user can repeat the run once the output
        // works.
        QCOMPARE(marked(rig, 1), 30);
        QCOMPARE(rig.segment(QStringLiteral("0001")).PCS_MAILED, before.PCS_MAILED);
        QCOMPARE(rig.segment(QStringLiteral("0001")).PCS_TAGGED, before.PCS_TAGGED);
        QVERIFY(!rig.fx.messages.shown().empty());
    }

    // The same container ID in two segments and two container types: each
    // tag gets its own image.
    void repliesBySystemId()
    {
        PrintRig rig(true, {{"0001", "T", "000001", 1, 1}, {"0002", "T", "000001", 1, 1}, {"0002", "O", "000001", 1, 1}});
        useBatchPath(rig);
        RequestLog log;
        log.attach(rig);
        // The one answer for trays covers the type O container as well as the two of type T, hence
        // three printed tags.
        rig.menus.answerPopup(1);
        PrintContainerTags(rig.env, 1);
        QCOMPARE(marked(rig, 2), 3);
        QVERIFY(rig.fx.messages.shown().empty());
        // The codes are read from the table after printing and must all differ. If replies were
        // matched by container ID alone, tags would end up with each other's image.
        QStringList codes;
        for (const mcont_label &m : allRows(rig.job->MCL()))
            codes << text::clip(m.LABELBARCODECHAR24);
        QCOMPARE(codes.size(), 3);
        QCOMPARE(QSet<QString>(codes.begin(), codes.end()).size(), 3);
        QStringList read = PdfBarcodes(rig.pdf, kTrayDpi);
        // Both lists are sorted because only the set of codes matters here, not the order of the
        // pages.
        std::sort(codes.begin(), codes.end());
        std::sort(read.begin(), read.end());
        QCOMPARE(read, codes);
    }

    void failedImageRequestIsNamed()
    {
        PrintRig rig(true, trays(3));
        useBatchPath(rig);
        RequestLog log;
        log.fail = true;
        log.attach(rig);
        rig.menus.answerPopup(1);
        PrintContainerTags(rig.env, 1);
        // A failed request is made once and not repeated.
        QCOMPARE(log.sizes.size(), size_t(1));
        // The missing images do not stop the tags: all three are printed and marked, and a single
        // warning names them.
        QCOMPARE(marked(rig, 2), 3);
        QCOMPARE(rig.fx.messages.shown().size(), size_t(1));
        QCOMPARE(rig.fx.messages.shown().at(0).title, QStringLiteral("Warning..."));
        QCOMPARE(rig.fx.messages.shown().at(0).text,
                 QStringLiteral("These tags were printed without a barcode:|000001, 000002, 000003"));
        QVERIFY(PdfBarcodes(rig.pdf, kTrayDpi).isEmpty());
    }

    // One source of contents: the same job through both paths prints the
    // same text and the same codes.
    void bothPathsAgree_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("dpi");
        QTest::newRow("trays") << 1 << 300;
        QTest::newRow("sacks") << 2 << 300;
        QTest::newRow("pallets") << 3 << 200;
    }
    void bothPathsAgree()
    {
        QFETCH(int, kind);
        QFETCH(int, dpi);
        // Each answer finds two tags: two trays, two sacks, and for pallets one container of type
        // P and one of type M.
        PrintRig rig(true, {{"0001", "T", "000001", 1, 1}, {"0001", "S", "000002", 1, 1}, {"0001", "P", "000003", 1, 1},
                            {"0002", "T", "000004", 1, 1}, {"0002", "M", "000005", 1, 1}, {"0002", "S", "000006", 1, 1}});
        rig.fx.ctx.imb.PRINTIMCB = 1;
        // A first print gives the tags their codes; the two compared runs
        // print them again.
        QString texts[3];
        // Entry 0 stays empty in both arrays, because the first run is not compared.
        QStringList codes[3];
        for (int run = 0; run < 3; ++run) {
            // Runs 0 and 1 take path 0 and run 2 takes path 1, so runs 1 and 2 start from tags
            // that already have their codes.
            const int path = run == 0 ? 0 : run - 1;
            for (auto &[row, m] : allRowsWithIds(rig.job->MCL())) {
                // The run before left its tags at 2, so they must be marked again or the next run
                // would find nothing to print.
                m.TAG = 1;
                rig.job->MCL().updateRow(row, m);
            }
            useBatchPath(rig, QString::number(path));
            // A file for each run, so that no run overwrites the output of another.
            rig.pdf = rig.fx.dataFolder() + QStringLiteral("run%1.pdf").arg(run);
            rig.menus.answerPopup(kind);
            PrintContainerTags(rig.env, 1);
            // At least one of the six tags must have left the state 1, which shows that the run
            // printed something.
            QVERIFY(marked(rig, 1) < 6);
            if (run == 0)
                continue;
            PdfReadBack pdf(rig.pdf, dpi);
            texts[run] = pdf.text();
            codes[run] = pdf.barcodes();
        }
        // Two empty results would also be equal, so text and codes are first checked for being
        // there at all.
        QVERIFY(!texts[1].trimmed().isEmpty());
        QCOMPARE(texts[2], texts[1]);
        QVERIFY(!codes[1].isEmpty());
        QCOMPARE(codes[2], codes[1]);
    }

    void singleTagOnTheBatchPath()
    {
        PrintRig rig(true, {{"0001", "T", "000012", 1, 1}});
        useBatchPath(rig, QStringLiteral("7"));   // unknown: the batch path, written back
        RequestLog log;
        log.attach(rig);
        // The tag to print is handed over as a record of its own; after printing, both it and the
        // table row must show TAG 2.
        mcont_label mcl = rig.tag(QStringLiteral("000012"));
        rig.env.mcl = &mcl;
        const msegment before = rig.segment(QStringLiteral("0001"));
        QCOMPARE(PrintCurrentTag(rig.env), uint8_t(1));
        // A single tag goes through the same image request as a batch, with a size of 1.
        QCOMPARE(log.sizes, std::vector<int>{1});
        QCOMPARE(rig.tag(QStringLiteral("000012")).TAG, uint8_t(2));
        QCOMPARE(mcl.TAG, uint8_t(2));
        // moved once, by PrintCurrentTag
        QCOMPARE(rig.segment(QStringLiteral("0001")).PCS_MAILED - before.PCS_MAILED, 1);
        QCOMPARE(ProfileFile::read(rig.fx.ctx.glo.SETTINGSFILE, QStringLiteral("Crateline Setup"),
                                   QStringLiteral("NewTagPrint")),
                 QStringLiteral("1"));
    }

    // A direct printer on the batch path: each tag is marked once its lines went out.
    void directPrinterMarksWhatWentOut()
    {
        using namespace direct_rig;
        PrintRig rig(true, trays(3));
        useBatchPath(rig);
        AppContext &ctx = rig.fx.ctx;
        const QString lpt = rig.fx.dataFolder() + QStringLiteral("lpt1.prn");
        mapPort(ctx, rig.fx.dir.path() + QStringLiteral("/maker"), QStringLiteral("LPT1"), lpt);
        // The file name joins the printer's code DMO2 with the kind of tag, here a tray.
        writeCommandFile(ctx, QStringLiteral("DMO2tray.txt"), probeCommandFile(4));
        const tagprinters tpr = addPrinter(rig.files->TPR(), QStringLiteral("Thermal"), QStringLiteral("DMO2"),
                                           QStringLiteral("LPT1"));
        // Trays go to the direct printer because this number names its entry in the printer table.
        ctx.tco.TRAY_PRINTER_TYPE = static_cast<uint8_t>(tpr.PRINTERNUMBER);
        RequestLog log;
        log.attach(rig);
        rig.menus.answerPopup(1);
        PrintContainerTags(rig.env, 1);
        QVERIFY(rig.fx.messages.shown().empty());
        QCOMPARE(marked(rig, 2), 3);
        QCOMPARE(rig.segment(QStringLiteral("0001")).PCS_MAILED, 3);
        // direct printers draw their own codes
        QVERIFY(log.sizes.empty());
        QFile f(lpt);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray sent = f.readAll();
        // The codes go to the printer as text inside the command lines, so they can be searched
        // for in the raw bytes.
        for (const mcont_label &m : allRows(rig.job->MCL()))
            QVERIFY(sent.contains(text::clip(m.LABELBARCODECHAR10).toLatin1()));
    }

    void queueRowOfATag()
    {
        TagLines loc;
        loc.DESTINATIONPRINT = QStringLiteral("DEST");
        loc.copies = 3;
        loc.summary = {{QStringLiteral("Flat Trays:"), 4}, {QStringLiteral("Other:"), 2}};
        mcont_label mcl;
        // The short ID is filled up to six digits, 12 becoming 000012. The row takes it from
        // CONTAINERID and not from the display ID, which is all zeros here.
        mcl.CONTAINERID = QStringLiteral("12");
        mcl.CONTAINERTYPE = QStringLiteral("M");
        mcl.DISPLAYCONTAINERID = QStringLiteral("000000");
        mcont_summary mdc;
        mdc.PIECES = 40;
        mdc.CONTAINERGROSSWGT = 12.5;
        // Takes a tag into its queue row; LinesFromRow below turns the row back into lines, and
        // what was put in has to survive both steps.
        const TagLabelQueueRow row = QueueRowFrom(loc, mcl, &mdc);
        QCOMPARE(row.CONTAINERID, QStringLiteral("000012"));
        QCOMPARE(row.COPIES, 3);
        TagPrintOptions o;
        o.CONTAINERTYPE = 3;
        // The job number belongs to the whole batch, so it comes back from the options and not
        // from the row.
        o.ORIGINALJOBNO = QStringLiteral("JOB-7");
        const TagLines back = LinesFromRow(row, o);
        QCOMPARE(back.DESTINATIONPRINT, QStringLiteral("DEST"));
        QCOMPARE(back.pieces, 40);
        QCOMPARE(back.jobNumber, QStringLiteral("JOB-7"));
        QVERIFY(back.palletNo.isEmpty());
        // The weight goes in as the number 12.5 and comes back as finished text, the same text
        // GrossWeightLine gives.
        QCOMPARE(back.grossWeightLine, GrossWeightLine(12.5));
        QCOMPARE(back.summary.size(), size_t(2));
        QCOMPARE(back.summary[1].prompt, QStringLiteral("Other:"));
    }
};

QTEST_MAIN(TestBatchPrint)
#include "test_batchprint.moc"
