/*
 * Runs requests for Intelligent Mail container codes through AssignIMbSerials and a working
 * BarcodeService, and checks the answers, the messages shown and the files left behind. init()
 * builds a new data folder, context and service before each test row and cleanup() takes them
 * down, so serials start again at 1. The context points at the service, the lists and the recorded
 * messages, which the test class owns. Some tests step around the service: one edits its SQLite
 * store, one changes a file's age, and others replace it with a broken one or none.
 */
#include "common/TestSupport.h"
#include "core/AppContext.h"
#include "core/containers/LabelLines.h"
#include "core/dictionary/GlobalTables.h"
#include "core/dictionary/JobTables.h"
#include "core/services/BarcodeServiceStart.h"
#include "core/settings/tagsetup.h"
#include "core/services/ImbSerials.h"
#include "core/support/Messages.h"
#include "platform/BarcodeService.h"
#include "platform/LabelingLists.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A complete tray row in which only the container, the 10-character code and the Mailer ID vary.
// The fixed JOBID is what the answers are compared with later.
ImbRequestItem trayRow(int32_t container, const QString &code10, int32_t mailerId)
{
    ImbRequestItem r;
    r.IMBTYPE = "IMTL";
    r.JOBID = "JOB00001";
    r.CLASYSID = 7;
    r.MAILERID = mailerId;
    r.LABELBARCODECHAR10 = code10;
    r.CONTAINERID = container;
    r.PIECECLASS = "Standard";
    r.CONTAINERTYPE = "T";
    return r;
}

// Starts from a tray row with an empty 10-character code, which is allowed for IMCL rows: they are
// sent without one.
ImbRequestItem palletRow(int32_t container, int32_t mailerId, const QString &type = "P")
{
    ImbRequestItem r = trayRow(container, QString(), mailerId);
    r.IMBTYPE = "IMCL";
    r.CONTAINERTYPE = type;
    return r;
}

} // namespace

class TestImbSerials : public QObject {
    Q_OBJECT

    QTemporaryDir tmp_;
    std::unique_ptr<QTemporaryDir> data_;
    // Refers to messages_, service_ and lists_ without owning them, so they must live at least as
    // long as the context is used.
    std::unique_ptr<AppContext> ctx_;
    std::unique_ptr<BarcodeService> service_;
    std::unique_ptr<LabelingLists> lists_;
    ScriptedMessages messages_;

    AppContext &ctx() { return *ctx_; }

private slots:
    // Qt Test calls this before each test function, and again before each data row. The data path
    // has to be set before CreateBarcodeService, which builds the service from this context.
    void init()
    {
        data_ = std::make_unique<QTemporaryDir>();
        ctx_ = std::make_unique<AppContext>();
        ctx_->glo.DATAPATH = data_->path() + "/";
        ctx_->imb.PARTICIPATEINIMB = 1;
        // The age limit that versionCheckClearsOldRequestFiles goes just beyond with a file 31
        // days old.
        ctx_->tco.DELETEKRDXMLFILESOLDERTHANDAYS = 30;
        messages_.clear();
        ctx_->messages = &messages_;
        service_ = CreateBarcodeService(*ctx_);
        ctx_->barcodes = service_.get();
    }

    // The order matters: the context goes first because it points at the service and the lists,
    // and the folder goes last, after the service that was built on it.
    void cleanup()
    {
        ctx_.reset();
        service_.reset();
        lists_.reset();
        data_.reset();
    }

    // Two widths exist: numbers of up to six digits are filled with zeros to six, longer ones to
    // nine. So 45 gives "000045" and 1234567 gives "001234567".
    void mailerIdText_data()
    {
        QTest::addColumn<qlonglong>("id");
        QTest::addColumn<QString>("text");
        QTest::newRow("two digits") << 45LL << "000045";
        QTest::newRow("five digits") << 12345LL << "012345";
        QTest::newRow("six digits") << 123456LL << "123456";
        QTest::newRow("seven digits") << 1234567LL << "001234567";
        QTest::newRow("eight digits") << 12345678LL << "012345678";
        QTest::newRow("nine digits") << 123456789LL << "123456789";
    }

    void mailerIdText()
    {
        QFETCH(qlonglong, id);
        QFETCH(QString, text);
        QCOMPARE(MailerIdText(id), text);
    }

    // The base is the code without its serial. For "1234567801" and "123456" it is the first eight
    // digits, the last digit 1, the Mailer ID and a closing 1. The code ending in 07 gets 7 and a
    // closing 8 instead. A pallet has "99M" and the Mailer ID, and an unknown type gives an empty
    // base.
    void codeBase_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("code10");
        QTest::addColumn<QString>("mid");
        QTest::addColumn<QString>("base");
        QTest::newRow("tray 01, 6-digit Mailer ID") << "IMTL" << "1234567801" << "123456" << "1234567811234561";
        QTest::newRow("tray 07, 9-digit Mailer ID") << "IMTL" << "1234567807" << "001234567" << "1234567870012345678";
        QTest::newRow("pallet") << "IMCL" << "" << "000045" << "99M000045";
        QTest::newRow("other type") << "IMXX" << "1234567801" << "123456" << "";
    }

    void codeBase()
    {
        QFETCH(QString, type);
        QFETCH(QString, code10);
        QFETCH(QString, mid);
        QFETCH(QString, base);
        QCOMPARE(ImbCodeBase(type, code10, mid), base);
    }

    // The complete code the service sends back for each kind of row.
    void assignsCompleteCodes_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("code10");
        QTest::addColumn<int>("mailerId");
        QTest::addColumn<QString>("code24");
        QTest::addColumn<qlonglong>("serial");

        // The serial goes in before the closing digit and fills the code up to 24 digits. A
        // six-digit Mailer ID leaves eight places: 12345678, 1, 123456, 00000001, 1. A nine-digit
        // one leaves five: 12345678, 7, 001234567, 00001, 8.
        QTest::newRow("tray ending 01, 6-digit Mailer ID") << "IMTL" << "1234567801" << 123456
                                                           << "123456781123456000000011" << 1LL;
        QTest::newRow("tray ending 07, 7-digit Mailer ID") << "IMTL" << "1234567807" << 1234567
                                                           << "123456787001234567000018" << 1LL;
        // Pallet codes are 21 characters long with the serial at the end: twelve places after a
        // six-digit Mailer ID, nine after a nine-digit one.
        QTest::newRow("pallet, Mailer ID 45") << "IMCL" << "" << 45 << "99M000045000000000001" << 1LL;
        QTest::newRow("pallet, 9-digit Mailer ID") << "IMCL" << "" << 123456789 << "99M123456789000000001" << 1LL;
    }

    void assignsCompleteCodes()
    {
        QFETCH(QString, type);
        QFETCH(QString, code10);
        QFETCH(int, mailerId);
        QFETCH(QString, code24);
        QFETCH(qlonglong, serial);

        ImbRequestItem row = type == "IMTL" ? trayRow(12, code10, mailerId) : palletRow(12, mailerId);
        std::vector<ImbResponseItem> answers;
        // The return value is the number of answers, not a status; zero stands for nothing
        // assigned.
        QCOMPARE(AssignIMbSerials(ctx(), {row}, answers), 1);
        QCOMPARE(int(answers.size()), 1);
        QCOMPARE(answers[0].LABELBARCODECHAR24, code24);
        QCOMPARE(qlonglong(answers[0].IMBUID), serial);
        QCOMPARE(answers[0].CONTAINERID, 12);
        QCOMPARE(answers[0].JOBID, QStringLiteral("JOB00001"));
        QCOMPARE(answers[0].IMBTYPE, type);
        QVERIFY(messages_.shown().empty());
    }

    void nothingIsAskedWhenNotParticipating()
    {
        ctx().imb.PARTICIPATEINIMB = 0;
        // Filled beforehand, so that the empty list below proves old answers are cleared and not
        // merely left untouched.
        std::vector<ImbResponseItem> answers(2);
        QCOMPARE(AssignIMbSerials(ctx(), {trayRow(1, "1234567801", 123456)}, answers), 0);
        QVERIFY(answers.empty());
        QVERIFY(messages_.shown().empty());
        // The missing store file shows that the request never got as far as the store.
        QVERIFY(!QFileInfo::exists(service_->storeFile()));
    }

    void trayRowsWithoutCodeAreNotSent()
    {
        std::vector<ImbResponseItem> answers(1);
        // A code of blanks counts as no code. When no row is left to send, the result is zero
        // without a message, since this is not an error.
        QCOMPARE(AssignIMbSerials(ctx(), {trayRow(1, "", 123456), trayRow(2, "   ", 123456)}, answers), 0);
        QVERIFY(answers.empty());
        QVERIFY(messages_.shown().empty());
        QVERIFY(!QFileInfo::exists(service_->storeFile()));

        // Mixed: the row without a code is passed over, the others answer in order.
        QCOMPARE(AssignIMbSerials(ctx(), {trayRow(1, "1234567801", 123456), trayRow(2, "", 123456),
                                          palletRow(3, 123456)}, answers), 2);
        QCOMPARE(answers[0].CONTAINERID, 1);
        // Answers close up over skipped rows: the second answer belongs to the third request.
        // Match them by CONTAINERID, not by position.
        QCOMPARE(answers[1].CONTAINERID, 3);
    }

    void tenCharacterCodeComesBack()
    {
        // palletRow leaves the 10-character code empty, so it is set by hand for this type.
        ImbRequestItem mother = palletRow(5, 123456, "M");
        mother.LABELBARCODECHAR10 = "9876543210";
        ImbRequestItem tray = trayRow(6, "1234567801", 123456);
        std::vector<ImbResponseItem> answers;
        QCOMPARE(AssignIMbSerials(ctx(), {mother, tray}, answers), 2);
        // The mother pallet's code travels with the request; the tray's is
        // taken back from its request row.
        QCOMPARE(answers[0].LABELBARCODECHAR10, QStringLiteral("9876543210"));
        QCOMPARE(answers[1].LABELBARCODECHAR10, QStringLiteral("1234567801"));
    }

    void failedCallShowsTheException()
    {
        std::vector<ImbResponseItem> answers(1);
        // Ten digits still fit the 32-bit field but are more than a Mailer ID may have, so the
        // service itself refuses the request. Its exception must end here as one message, with
        // zero returned and the answers emptied.
        QCOMPARE(AssignIMbSerials(ctx(), {trayRow(1, "1234567801", 1234567890)}, answers), 0);
        QVERIFY(answers.empty());
        QCOMPARE(int(messages_.shown().size()), 1);
        const auto &m = messages_.shown()[0];
        QVERIFY2(m.text.startsWith("The call of QNKRD:IMBM function has failed.|Exception: The Mailer ID"),
                 qPrintable(m.text));
        QCOMPARE(m.title, QString());
        QCOMPARE(m.icon, Msg::Icon::None);
        QCOMPARE(m.buttons, int(Msg::Ok));

        messages_.clear();
        // A context without a service takes the same way out: zero answers and one message, no
        // crash.
        ctx().barcodes = nullptr;
        QCOMPARE(AssignIMbSerials(ctx(), {trayRow(1, "1234567801", 123456)}, answers), 0);
        QCOMPARE(int(messages_.shown().size()), 1);
    }

    // A container serial of twelve digits reaches the caller whole.
    void twelveDigitSerialReachesTheCaller()
    {
        std::vector<ImbResponseItem> answers;
        // The first request makes the cursor row that the UPDATE below changes.
        QCOMPARE(AssignIMbSerials(ctx(), {palletRow(1, 123456)}, answers), 1);
        {
            // The inner block closes this second connection before the service uses the store
            // again.
            SQLite::Database db(service_->storeFile().toStdString(), SQLite::OPEN_READWRITE);
            // One below the largest serial of twelve digits, so the next request gets
            // 999999999999. That is far beyond 32 bits and fills all twelve places after
            // "99M123456".
            db.exec("UPDATE imbcursor SET LASTSERIAL=999999999998");
        }
        QCOMPARE(AssignIMbSerials(ctx(), {palletRow(2, 123456)}, answers), 1);
        QCOMPARE(answers[0].IMBUID, int64_t(999999999999));
        QCOMPARE(answers[0].LABELBARCODECHAR24, QStringLiteral("99M123456999999999999"));
    }

    // Blanks at the end of the class are ignored. A class the lists don't know gives an empty
    // text, not a default digit.
    void mailClassDigit_data()
    {
        QTest::addColumn<QString>("cls");
        QTest::addColumn<QString>("digit");
        QTest::newRow("Standard") << "Standard" << "3";
        QTest::newRow("First Class") << "First Class" << "1";
        QTest::newRow("News counts as 2") << "News" << "2";
        QTest::newRow("trailing blanks") << "Periodicals   " << "2";
        QTest::newRow("not in the lists") << "Nonexistent" << "";
    }

    void mailClassDigit()
    {
        QFETCH(QString, cls);
        QFETCH(QString, digit);
        LabelingLists::Options o;
        o.listFolder = sampleListsFolder();
        lists_ = std::make_unique<LabelingLists>(o);
        QVERIFY(lists_->initialize(TYPGQNLLINIT{}, 1));
        // The context gets a bare address, so the lists are kept in a member and outlive this
        // function until cleanup().
        ctx().lists = lists_.get();
        QCOMPARE(MailClassDigit(ctx(), cls), digit);
    }

    // A First-Class automation letter tray, 5-Digit, from the shipped lists:
    // the public CIN reaches the 24-digit code.
    void sampleTrayCarriesThePublicCin()
    {
        LabelingLists::Options o;
        o.listFolder = sampleListsFolder();
        lists_ = std::make_unique<LabelingLists>(o);
        QVERIFY(lists_->initialize(TYPGQNLLINIT{}, 1));
        mcont_label mcl;
        mcl.CONTAINERTYPE = "T";
        mcl.CLS = "First Class";
        mcl.TYPE = "Letters";
        mcl.SORTATION = "Automated";
        mcl.SUBTYPE = "5-Digit";
        mcl.ZIPCODE = "10001";
        mcl.ORIGIN_ZIP = "60601";
        std::vector<TYPQQNCININFO> q;
        // The CIN row found here feeds FillLabelLines, so exactly one match is needed before q[0]
        // is used.
        QCOMPARE(lists_->listCin(mcl.CLS, mcl.TYPE, mcl.SORTATION, mcl.SUBTYPE, mcl.ORIGIN_ZIP, mcl.ZIPCODE, {}, 1, 0, q), 1);
        QCOMPARE(q[0].CIN, QString("242"));
        QCOMPARE(q[0].CONTENTS, QString("FCM LTR 5D BC"));
        const tagsetup tco;
        const taglog tlg;
        FillLabelLines(mcl, q[0], 0, LabelLineEnv{tco, tlg, QStringLiteral("1 - Monday")});
        QCOMPARE(mcl.CONTENTPRINT.trimmed(), QString("FCM LTR 5D BC"));
        // Made of the destination ZIP 10001, the CIN 242 and the closing 11.
        QCOMPARE(mcl.LABELBARCODECHAR10, QString("1000124211"));

        // The code goes on as the label got it, so this test covers the whole way from the lists
        // to the finished barcode.
        ImbRequestItem row = trayRow(3, mcl.LABELBARCODECHAR10, 123456);
        row.PIECECLASS = mcl.CLS;
        std::vector<ImbResponseItem> answers;
        QCOMPARE(AssignIMbSerials(ctx(), {row}, answers), 1);
        const QString code = answers[0].LABELBARCODECHAR24;
        QCOMPARE(code.size(), 24);
        QCOMPARE(code.mid(5, 3), QString("242")); // digits 6-8
        QCOMPARE(code.left(5), QString("10001"));
    }

    // The digit is an extra: without lists it stays empty, and assigning serials must not depend
    // on it.
    void mailClassDigitWithoutLists()
    {
        ctx().lists = nullptr;
        QCOMPARE(MailClassDigit(ctx(), "Standard"), QString());
        // The request is still made.
        std::vector<ImbResponseItem> answers;
        QCOMPARE(AssignIMbSerials(ctx(), {trayRow(1, "1234567801", 123456)}, answers), 1);
    }

    void versionCheckClearsOldRequestFiles()
    {
        // No request has been made yet, so the test creates the folder itself.
        QDir().mkpath(service_->requestFolder());
        const QString oldFile = service_->requestFolder() + "/IMBM_old.xml";
        const QString newFile = service_->requestFolder() + "/IMBM_new.xml";
        for (const QString &f : {oldFile, newFile}) {
            QFile file(f);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("<IMBM/>");
        }
        {
            // setFileTime needs an open file. The block closes it again before the check looks at
            // the folder.
            QFile file(oldFile);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(QDateTime::currentDateTime().addDays(-31), QFileDevice::FileModificationTime));
        }
        // Zero means the service answered. The second argument asks for warnings, so the empty
        // message list shows there was nothing to warn about.
        QCOMPARE(int(ValidateKRDVersion(ctx(), 0)), 0);
        QVERIFY(messages_.shown().empty());
        QVERIFY(!QFileInfo::exists(oldFile));
        QVERIFY(QFileInfo::exists(newFile));
    }

    // The quiet flag silences the message only; the result is 5 in both rows.
    void versionCheckWarnsWhenSilent_data()
    {
        QTest::addColumn<int>("quiet");
        QTest::addColumn<int>("messages");
        QTest::newRow("warns") << 0 << 1;
        QTest::newRow("quiet") << 1 << 0;
    }

    void versionCheckWarnsWhenSilent()
    {
        QFETCH(int, quiet);
        QFETCH(int, messages);
        // A service whose store cannot be opened does not answer.
        BarcodeService::Options o;
        // SQLite creates a missing file but not missing folders, so this path can't be opened.
        o.dataFolder = data_->path() + "/missing/folder";
        o.requestFolder = data_->path() + "/requests";
        BarcodeService broken(o);
        ctx().barcodes = &broken;
        ctx().tco.DELETEKRDXMLFILESOLDERTHANDAYS = 0;
        QDir().mkpath(o.requestFolder);
        QFile kept(o.requestFolder + "/IMBM_kept.xml");
        QVERIFY(kept.open(QIODevice::WriteOnly));
        kept.close();

        QCOMPARE(int(ValidateKRDVersion(ctx(), uint8_t(quiet))), 5);
        QCOMPARE(int(messages_.shown().size()), messages);
        if (messages) {
            QCOMPARE(messages_.shown()[0].text, QStringLiteral("Warning qnKRD is not responding."));
            QCOMPARE(messages_.shown()[0].title, QStringLiteral("Warning - Error communicating with qnKRD..."));
            QCOMPARE(messages_.shown()[0].icon, Msg::Icon::Exclamation);
        }
        // Files are removed only after a check that succeeded.
        QVERIFY(QFileInfo::exists(kept.fileName()));
    }

    // A check that fails shows its warning, yet the start still returns zero, so the program comes
    // up without the service.
    void startGoesOnWhateverTheCheckSays()
    {
        QCOMPARE(int(StartBarcodeService(ctx())), 0);
        QVERIFY(messages_.shown().empty());
        ctx().barcodes = nullptr;
        QCOMPARE(int(StartBarcodeService(ctx())), 0);
        QCOMPARE(int(messages_.shown().size()), 1);
    }
};

QTEST_GUILESS_MAIN(TestImbSerials)
#include "test_imbserials.moc"
