#include "common/MailDatWriter.h"
#include "common/ZipBuilding.h"
#include "core/AppContext.h"
#include "core/services/BarcodeServiceStart.h"
#include "core/settings/Settings.h"
#include "core/support/Messages.h"
#include "import/SelectMailDatFile.h"
#include "platform/BarcodeService.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include "core/support/Dialogs.h"

#include <QtTest>

namespace {

struct Bench {
    QTemporaryDir dir;
    ScriptedMessages messages;
    ScriptedDialogs dialogs;
    AppContext ctx;
    std::unique_ptr<BarcodeService> service;
    QStringList offered; // members shown in the header choice
    int choice = 0;

    explicit Bench(bool withImportFolder = true)
    {
        ctx.messages = &messages;
        ctx.dialogs = &dialogs;
        ctx.glo.DATAPATH = dir.path() + "/data/";
        ctx.glo.SETTINGSFILE = ctx.glo.DATAPATH + "tagtco.ini";
        QDir().mkpath(ctx.glo.DATAPATH);
        QDir().mkpath(zips());
        QDir().mkpath(importFolder());
        LoadSettings(ctx);
        ctx.tco.MAILDAT_DIRECTORY = withImportFolder ? importFolder() : QString();
        SaveSettings(ctx);
        service = CreateBarcodeService(ctx);
        ctx.barcodes = service.get();
    }
    QString zips() const { return dir.path() + "/zips"; }
    QString importFolder() const { return dir.path() + "/import"; }

    QString select(const QString &picked)
    {
        dialogs.answerFile(picked);
        // the header choice: the members, then "Cancel"
        dialogs.answerPopup(choice + 1);
        const qsizetype menus = dialogs.popups().size();
        const QString result = SelectMailDatFile(ctx);
        if (dialogs.popups().size() > menus) {
            offered = dialogs.popups().last().split(QLatin1Char('|'));
            offered.removeLast(); // "Cancel"
            offered.removeLast(); // the separator
        }
        return result;
    }
    QStringList importFiles() const
    {
        QStringList out;
        QDir d(importFolder());
        for (const QString &e : d.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
            if (QFileInfo(d.filePath(e)).isDir())
                for (const QString &s : QDir(d.filePath(e)).entryList(QDir::Files))
                    out << e + "/" + s;
            else
                out << e;
        }
        out.sort();
        return out;
    }
};

std::vector<ZipMember> job(const QString &base, const QStringList &exts = {"HDR", "SEG", "CSM", "CLR"})
{
    std::vector<ZipMember> m;
    for (const QString &e : exts)
        m.push_back({base + "." + e, QByteArray("record of ") .append(e.toLatin1()) + "\r\n"});
    return m;
}

} // namespace

class TestSelectMailDatFile : public QObject {
    Q_OBJECT
private slots:
    void headerFileIsReturnedAsChosen_data();
    void headerFileIsReturnedAsChosen();
    void zipWithOneHeader();
    void zipWithSeveralHeaders();
    void headerChoiceCancelled();
    void zipWithoutHeader();
    void memberInAFolder();
    void hostileMembersAreNeverOffered();
    void staleFilesOfTheSameNameAreRemoved();
    void lowerCaseMembers();
    void noImportFolderUsesCurrentFolder();
    void vanishedZip();
    void damagedZip_data();
    void damagedZip();
    void earlierJobKeptWhenUnpackingFails();
};

void TestSelectMailDatFile::headerFileIsReturnedAsChosen_data()
{
    QTest::addColumn<QString>("picked");
    QTest::newRow("cancelled") << "";
    QTest::newRow("header") << "/mail/JOB.hdr";
    QTest::newRow("header in a folder named like a zip") << "/mail/old.zip.d/JOB.HDR";
    QTest::newRow("zip in the name, not the extension") << "/mail/JOB.zip.hdr";
}

void TestSelectMailDatFile::headerFileIsReturnedAsChosen()
{
    QFETCH(QString, picked);
    Bench b;
    QCOMPARE(b.select(picked), picked);
    QVERIFY(b.messages.shown().empty());
    QVERIFY(b.offered.isEmpty());
}

void TestSelectMailDatFile::zipWithOneHeader()
{
    Bench b;
    auto members = job("SPRING");
    members.push_back({"readme.txt", "not a job file"});
    const QString zip = b.zips() + "/spring.ZIP";
    QVERIFY(writeZip(zip, members));
    QCOMPARE(b.select(zip), b.importFolder() + "/SPRING.HDR");
    QVERIFY(b.offered.isEmpty()); // no choice for one header
    QCOMPARE(b.importFiles(), (QStringList{"SPRING.CLR", "SPRING.CSM", "SPRING.HDR", "SPRING.SEG"}));
    QCOMPARE(QDir(b.zips()).entryList(QDir::Files), QStringList{"spring.ZIP"});
    QVERIFY(b.messages.shown().empty());
}

void TestSelectMailDatFile::zipWithSeveralHeaders()
{
    Bench b;
    auto members = job("FIRST");
    for (auto &m : job("SECOND", {"HDR", "SEG", "CSM"}))
        members.push_back(m);
    const QString zip = b.zips() + "/two.zip";
    QVERIFY(writeZip(zip, members));
    b.choice = 1;
    QCOMPARE(b.select(zip), b.importFolder() + "/SECOND.HDR");
    QCOMPARE(b.offered, (QStringList{"FIRST.HDR", "SECOND.HDR"}));
    QCOMPARE(b.importFiles(), (QStringList{"SECOND.CSM", "SECOND.HDR", "SECOND.SEG"}));
}

void TestSelectMailDatFile::headerChoiceCancelled()
{
    Bench b;
    auto members = job("FIRST");
    for (auto &m : job("SECOND"))
        members.push_back(m);
    const QString zip = b.zips() + "/two.zip";
    QVERIFY(writeZip(zip, members));
    b.choice = -1;
    QCOMPARE(b.select(zip), QString());
    QCOMPARE(b.offered.size(), 2);
    QCOMPARE(b.importFiles(), QStringList());
    QVERIFY(b.messages.shown().empty());
}

void TestSelectMailDatFile::zipWithoutHeader()
{
    Bench b;
    const QString zip = b.zips() + "/nohdr.zip";
    QVERIFY(writeZip(zip, job("JOB", {"SEG", "CSM"})));
    QCOMPARE(b.select(zip), QString());
    QCOMPARE(b.messages.shown().size(), size_t(1));
    QCOMPARE(b.messages.shown()[0].text, QStringLiteral("No HDR files found within selected zip."));
    QCOMPARE(b.messages.shown()[0].title, QStringLiteral("No HDR found..."));
    QCOMPARE(b.messages.shown()[0].icon, Msg::Icon::Information);
    QCOMPARE(b.importFiles(), QStringList());
}

void TestSelectMailDatFile::memberInAFolder()
{
    Bench b;
    const QString zip = b.zips() + "/nested.zip";
    QVERIFY(writeZip(zip, job("jobs/JOB7")));
    QCOMPARE(b.select(zip), b.importFolder() + "/jobs/JOB7.HDR");
    QCOMPARE(b.importFiles(), (QStringList{"jobs/JOB7.CLR", "jobs/JOB7.CSM", "jobs/JOB7.HDR", "jobs/JOB7.SEG"}));
}

void TestSelectMailDatFile::hostileMembersAreNeverOffered()
{
    Bench b;
    const QString zip = b.zips() + "/hostile.zip";
    std::vector<ZipMember> members = {{"../EVIL.HDR", "x"}, {"/tmp/ABS.HDR", "x"}, {"../EVIL.SEG", "x"}};
    for (auto &m : job("GOOD"))
        members.push_back(m);
    QVERIFY(writeZip(zip, members));
    QCOMPARE(b.select(zip), b.importFolder() + "/GOOD.HDR");
    QVERIFY(b.offered.isEmpty()); // GOOD.HDR is the only header offered, so no menu
    QVERIFY(!QFile::exists(b.dir.path() + "/EVIL.HDR"));
    QVERIFY(!QFile::exists(b.dir.path() + "/EVIL.SEG"));

    Bench only;
    const QString zip2 = only.zips() + "/evil.zip";
    QVERIFY(writeZip(zip2, {{"../EVIL.HDR", "x"}, {"../EVIL.SEG", "x"}}));
    QCOMPARE(only.select(zip2), QString());
    QVERIFY(only.messages.anyContains("No HDR files found within selected zip."));
    QVERIFY(!QFile::exists(only.dir.path() + "/EVIL.HDR"));
    // the message says the header was there and why it was refused
    QCOMPARE(only.messages.shown().size(), size_t(1));
    QVERIFY2(only.messages.shown()[0].text.contains("../EVIL.HDR")
                 && only.messages.shown()[0].text.contains("\"..\""),
             qPrintable(only.messages.shown()[0].text));
}

void TestSelectMailDatFile::staleFilesOfTheSameNameAreRemoved()
{
    Bench b;
    // an earlier job of that name, its label file in another case
    for (const QString &n : {QStringLiteral("JOB.HDR"), QStringLiteral("JOB.SEG"), QStringLiteral("job.clr"),
                             QStringLiteral("OTHER.CLR")})
        QVERIFY(writeMailDatFile(b.importFolder() + "/" + n, {"old"}));
    const QString zip = b.zips() + "/noclr.zip";
    QVERIFY(writeZip(zip, job("JOB", {"HDR", "SEG", "CSM"})));
    QCOMPARE(b.select(zip), b.importFolder() + "/JOB.HDR");
    QCOMPARE(b.importFiles(), (QStringList{"JOB.CSM", "JOB.HDR", "JOB.SEG", "OTHER.CLR"}));
    QFile f(b.importFolder() + "/JOB.SEG");
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(f.readAll().startsWith("record of SEG"));
}

void TestSelectMailDatFile::lowerCaseMembers()
{
    Bench b;
    const QString zip = b.zips() + "/lower.zip";
    QVERIFY(writeZip(zip, job("spring", {"hdr", "seg", "csm"})));
    QCOMPARE(b.select(zip), b.importFolder() + "/spring.hdr");
    QCOMPARE(b.importFiles(), (QStringList{"spring.csm", "spring.hdr", "spring.seg"}));
}

void TestSelectMailDatFile::noImportFolderUsesCurrentFolder()
{
    Bench b(false);
    const QString before = QDir::currentPath();
    QTemporaryDir here;
    QVERIFY(QDir::setCurrent(here.path()));
    const QString zip = b.zips() + "/one.zip";
    QVERIFY(writeZip(zip, job("ONE", {"HDR", "SEG", "CSM"})));
    b.dialogs.answerFile(zip);
    const QString result = SelectMailDatFile(b.ctx);
    const QString start = b.dialogs.fileDialogs().value(0);
    const QString current = QDir::currentPath();
    QDir::setCurrent(before);
    QCOMPARE(start, here.path());
    QCOMPARE(current, here.path());
    QCOMPARE(result, here.path() + "/ONE.HDR");
    QVERIFY(QFile::exists(here.path() + "/ONE.SEG"));
}

void TestSelectMailDatFile::vanishedZip()
{
    Bench b;
    const QString zip = b.zips() + "/gone.zip";
    QCOMPARE(b.select(zip), QString());
    QCOMPARE(b.messages.shown().size(), size_t(2));
    QCOMPARE(b.messages.shown()[0].text, "imp.GetZipContents - Archived file not found. || File: " + zip);
    QCOMPARE(b.messages.shown()[0].title, QStringLiteral("Process Error...  "));
    QCOMPARE(b.messages.shown()[1].text, QStringLiteral("No HDR files found within selected zip."));
}

void TestSelectMailDatFile::damagedZip_data()
{
    QTest::addColumn<QString>("damage");
    QTest::newRow("cut in half") << "truncate";
    QTest::newRow("member data corrupted") << "corrupt";
    QTest::newRow("no archive at all") << "text";
}

// A damaged zip says that it could not be read or unpacked, names the zip,
// and hands back no header to import.
void TestSelectMailDatFile::damagedZip()
{
    QFETCH(QString, damage);
    Bench b;
    const QString zip = b.zips() + "/job.zip";
    QVERIFY(writeZip(zip, job("JOB")));
    QFile f(zip);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QByteArray bytes = f.readAll();
    f.close();
    if (damage == "truncate")
        bytes.truncate(bytes.size() / 2);
    else if (damage == "corrupt")
        for (int i = 40; i < 50; ++i) // inside the first member's data
            bytes[i] = char(bytes[i] ^ 0x5a);
    else
        bytes = "H1234567 this is no archive";
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();

    QCOMPARE(b.select(zip), QString());
    QVERIFY(!b.messages.shown().empty());
    const auto &first = b.messages.shown()[0];
    QVERIFY2(first.text.startsWith("imp.GetZipContents - The zip file could not be read. || File: " + zip)
                 || first.text.startsWith("imp.RestoreZipFile - The zip file could not be unpacked. || File: " + zip),
             qPrintable(first.text));
    QCOMPARE(first.title, QStringLiteral("Process Error...  "));
    QVERIFY(!QFile::exists(b.importFolder() + "/JOB.HDR"));
    // one message: no "No HDR files found" after it
    QCOMPARE(b.messages.shown().size(), size_t(1));
}

// The files of an earlier job of the same name stay when the new ones
// cannot be unpacked.
void TestSelectMailDatFile::earlierJobKeptWhenUnpackingFails()
{
    Bench b;
    for (const QString &n : {QStringLiteral("JOB.HDR"), QStringLiteral("JOB.SEG"), QStringLiteral("job.clr")})
        QVERIFY(writeMailDatFile(b.importFolder() + "/" + n, {"old"}));
    const QString zip = b.zips() + "/job.zip";
    std::vector<ZipMember> members = job("JOB", {"HDR", "SEG"});
    members.push_back({"JOB.CSM", QByteArray("record of CSM\r\n").repeated(500)});
    QVERIFY(writeZip(zip, members));
    QFile f(zip);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QByteArray bytes = f.readAll();
    f.close();
    const qsizetype csm = bytes.indexOf("JOB.CSM") + 7; // the last member's data follows its local name
    for (qsizetype i = csm + 2; i < csm + 12; ++i)
        bytes[i] = char(bytes[i] ^ 0x5a);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();

    QCOMPARE(b.select(zip), QString());
    QCOMPARE(b.messages.shown().size(), size_t(1));
    QVERIFY2(b.messages.shown()[0].text.startsWith("imp.RestoreZipFile - The zip file could not be unpacked."),
             qPrintable(b.messages.shown()[0].text));
    QCOMPARE(b.importFiles(), (QStringList{"JOB.HDR", "JOB.SEG", "job.clr"}));
    QFile hdr(b.importFolder() + "/JOB.HDR");
    QVERIFY(hdr.open(QIODevice::ReadOnly));
    QVERIFY(hdr.readAll().startsWith("old"));
}

QTEST_GUILESS_MAIN(TestSelectMailDatFile)
#include "test_selectmaildatfile.moc"
