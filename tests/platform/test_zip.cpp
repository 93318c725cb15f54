/*
 * Checks how ZIP archives are listed and unpacked, on two levels: through
 * BarcodeService::COMPRESSION with request and reply structures, and directly through ZipArchive
 * where a test needs its own limits or the exact error text. Archives are built by writeZip in
 * temporary folders, and some are then damaged byte by byte. After a failure the tests compare the
 * whole target folder and the files that were there before, so leftovers and half-finished
 * replacements show up. The service is made once in initTestCase and shared by the tests that use
 * it.
 */
#include "common/TestSupport.h"
#include "common/ZipBuilding.h"
#include "platform/BarcodeService.h"
#include "platform/ZipArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/resource.h>

#include <cerrno>
#include <csignal>
#include <cstring>

namespace {

// Walks the folder recursively and gives paths relative to it, a folder before its contents:
// "jobs", then "jobs/B.hdr". Hidden and system entries are included so that temporary leftovers
// and dangling links count too. A linked folder is listed but not entered, which keeps files
// outside the tree out of the result.
QStringList allEntries(const QString &folder)
{
    QStringList out;
    QDir dir(folder);
    for (const QFileInfo &fi : dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        out << fi.fileName();
        if (fi.isDir() && !fi.isSymLink())
            for (const QString &inner : allEntries(fi.absoluteFilePath()))
                out << fi.fileName() + "/" + inner;
    }
    return out;
}

QStringList names(const CompressionResponse &resp)
{
    QStringList out;
    for (const KrdFileListRow &r : resp.FILELIST)
        out << r.FILENAME;
    return out;
}

// One line is 22 bytes, so the body has 4400; the limit tests below depend on that size.
const QByteArray kBody = QByteArray("Mail.Dat record line\r\n").repeated(200);

// Writes the low byte first, as ZIP headers store numbers: 10 becomes 0A 00 00 00. The four bytes
// from the given position must already exist.
void putLittleEndian32(QByteArray &bytes, qsizetype at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char((v >> (8 * i)) & 0xff);
}

// The archive with every member declaring the given uncompressed size, in
// its local header and in the central directory.
QByteArray withDeclaredSize(QByteArray bytes, quint32 size)
{
    // In the ZIP format the uncompressed size is 22 bytes into a local header and 24 bytes into a
    // central directory entry, counted from the signature. Both copies are changed so that they
    // agree with each other, and the search goes on behind each signature found.
    for (qsizetype at = bytes.indexOf("PK\x03\x04"); at >= 0; at = bytes.indexOf("PK\x03\x04", at + 4))
        putLittleEndian32(bytes, at + 22, size);
    for (qsizetype at = bytes.indexOf("PK\x01\x02"); at >= 0; at = bytes.indexOf("PK\x01\x02", at + 4))
        putLittleEndian32(bytes, at + 24, size);
    return bytes;
}

} // namespace

class TestZip : public QObject {
    Q_OBJECT

    QTemporaryDir tmp_;
    // Declared after the temporary folder, so the service is destroyed before the folder it works
    // in is removed.
    std::unique_ptr<BarcodeService> service_;

    // Splits the path of the zip into the folder and name fields of the request. The target stays
    // blank for QueryContents, which writes no files.
    CompressionRequest request(const QString &action, const QString &zip, const QString &spec,
                               const QString &target = QString())
    {
        CompressionRequest r;
        r.ATTEMPTTORESTARTKRD = 1;
        r.COMPRESSIONACTION = action;
        r.COMPRESSIONFILETYPE = "ZIP";
        r.SOURCEUNCPATH = QFileInfo(zip).path();
        r.SOURCEUNCFILENAME = QFileInfo(zip).fileName();
        r.FILESPEC = spec;
        r.TARGETUNCPATH = target;
        return r;
    }

    // Writes the archive anew at the same path for each caller. It mixes long and tiny members, a
    // pure folder entry and a lower-case extension inside a folder. An empty result means that it
    // could not be written.
    QString jobZip()
    {
        const QString zip = tmp_.filePath("job.zip");
        const bool ok = writeZip(zip, {{"A.HDR", kBody + "hdr"},
                                       {"A.SEG", kBody + "seg"},
                                       {"A.CSM", "csm"},
                                       {"jobs/", {}, ZipMember::Folder},
                                       {"jobs/B.hdr", "b-hdr"},
                                       {"readme.txt", "text"}});
        return ok ? zip : QString();
    }

private slots:
    void initTestCase()
    {
        // Qt Test runs this function first and skips the tests if it fails, so they may rely on
        // the service being there.
        QVERIFY(tmp_.isValid());
        BarcodeService::Options o;
        o.dataFolder = tmp_.path();
        o.tempRoot = tmp_.path();
        service_ = std::make_unique<BarcodeService>(o);
    }

    void specMatching_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("spec");
        QTest::addColumn<bool>("match");

        QTest::newRow("extension any case") << "a.hdr" << "*.HDR" << true;
        // The star also matches the slash, so a plain extension spec reaches members in
        // subfolders.
        QTest::newRow("star crosses folders") << "jobs/B.hdr" << "*.HDR" << true;
        QTest::newRow("other extension") << "A.SEG" << "*.HDR" << false;
        QTest::newRow("list of names") << "A.CSM" << "A.HDR|A.SEG|A.CSM|A.CLR" << true;
        QTest::newRow("not in list") << "B.CSM" << "A.HDR|A.SEG|A.CSM|A.CLR" << false;
        // "*.*" takes names without a dot as well, in the DOS manner.
        QTest::newRow("all") << "x" << "*.*" << true;
        QTest::newRow("blank is all") << "x.y" << "" << true;
        QTest::newRow("question mark") << "A1.HDR" << "A?.HDR" << true;
        // The dot stands for itself, not for any character as it would in a regular expression.
        QTest::newRow("dots are literal") << "AxHDR" << "A.HDR" << false;
        QTest::newRow("folder with backslash") << "jobs/B.HDR" << "jobs\\B.HDR" << true;
    }

    void specMatching()
    {
        QFETCH(QString, name);
        QFETCH(QString, spec);
        QFETCH(bool, match);
        QCOMPARE(ZipArchive::matchesSpec(name, spec), match);
    }

    void memberPaths_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("path");

        QTest::newRow("plain") << "A.HDR" << "A.HDR";
        QTest::newRow("folder") << "jobs/A.HDR" << "jobs/A.HDR";
        QTest::newRow("backslashes") << "jobs\\A.HDR" << "jobs/A.HDR";
        // Single-dot parts are dropped and backslashes become slashes, so the path returned may
        // differ from the member's name.
        QTest::newRow("dot parts") << "./jobs/./A.HDR" << "jobs/A.HDR";
        QTest::newRow("climbs out") << "../x.HDR" << "";
        QTest::newRow("climbs out later") << "jobs/../../x.HDR" << "";
        QTest::newRow("climbs with backslash") << "..\\x.HDR" << "";
        QTest::newRow("absolute") << "/tmp/x.HDR" << "";
        QTest::newRow("drive") << "C:/x.HDR" << "";
        // The path would end inside the target, but a ".." part is refused wherever it stands;
        // nothing is resolved first.
        QTest::newRow("even a harmless climb") << "jobs/../x.HDR" << "";
    }

    void memberPaths()
    {
        QFETCH(QString, name);
        QFETCH(QString, path);
        QString why;
        QCOMPARE(ZipArchive::safeMemberPath(name, &why), path);
        // A reason must be given exactly when the path is refused.
        QCOMPARE(why.isEmpty(), !path.isEmpty());
    }

    void listsMatchingMembers_data()
    {
        QTest::addColumn<QString>("spec");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("header files") << "*.HDR" << QStringList{"A.HDR", "jobs/B.hdr"};
        // A.CLR is not in the archive; a name in the list that finds no member is no error.
        QTest::newRow("one job") << "A.HDR|A.SEG|A.CSM|A.CLR" << QStringList{"A.HDR", "A.SEG", "A.CSM"};
        QTest::newRow("everything, no folders") << "*.*"
                                                << QStringList{"A.HDR", "A.SEG", "A.CSM", "jobs/B.hdr", "readme.txt"};
        // A spec that matches nothing still succeeds, with an empty list and a count of 0.
        QTest::newRow("nothing") << "*.CLR" << QStringList{};
    }

    void listsMatchingMembers()
    {
        QFETCH(QString, spec);
        QFETCH(QStringList, expected);
        const QString zip = jobZip();
        QVERIFY(!zip.isEmpty());
        CompressionResponse resp;
        QCOMPARE(int(service_->COMPRESSION(request("QueryContents", zip, spec), resp)), 1);
        QCOMPARE(names(resp), expected);
        // The count is filled for a listing too, though nothing is unpacked.
        QCOMPARE(resp.RECORDSIMPORTED, int32_t(expected.size()));
    }

    void unpacksIntoTheTarget()
    {
        const QString zip = jobZip();
        QTemporaryDir target;
        CompressionResponse resp;
        // Five names are asked for and four exist, so the count is 4 and the call still succeeds.
        QCOMPARE(int(service_->COMPRESSION(request("UnCompress", zip, "A.HDR|A.SEG|A.CSM|A.CLR|jobs/B.hdr", target.path()), resp)), 1);
        QCOMPARE(resp.RECORDSIMPORTED, 4);
        QCOMPARE(names(resp), (QStringList{"A.HDR", "A.SEG", "A.CSM", "jobs/B.hdr"}));
        QCOMPARE(readTextFile(target.filePath("A.HDR")), kBody + "hdr");
        QCOMPARE(readTextFile(target.filePath("A.SEG")), kBody + "seg");
        QCOMPARE(readTextFile(target.filePath("jobs/B.hdr")), QByteArray("b-hdr"));
        QVERIFY(!QFileInfo::exists(target.filePath("readme.txt")));
        // Plain files, writable by their owner.
        QVERIFY(QFileInfo(target.filePath("A.HDR")).permission(QFileDevice::WriteOwner));
        // Nothing was left beside the zip.
        QVERIFY(!QFileInfo::exists(tmp_.filePath("A.HDR")));
    }

    void overwriteOnlyWhenAsked_data()
    {
        QTest::addColumn<int>("doNotOverwrite");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("count");

        QTest::newRow("overwrite") << 0 << QByteArray("csm") << 1;
        // Keeping the old file is a success too: the call gives 1, but the member is not counted.
        QTest::newRow("keep existing") << 1 << QByteArray("old") << 0;
    }

    void overwriteOnlyWhenAsked()
    {
        QFETCH(int, doNotOverwrite);
        QFETCH(QByteArray, content);
        QFETCH(int, count);
        const QString zip = jobZip();
        QTemporaryDir target;
        QVERIFY(writeTextFile(target.filePath("A.CSM"), "old"));
        CompressionRequest req = request("UnCompress", zip, "A.CSM", target.path());
        req.DONOTOVERWRITEEXISTING = uint8_t(doNotOverwrite);
        CompressionResponse resp;
        QCOMPARE(int(service_->COMPRESSION(req, resp)), 1);
        QCOMPARE(resp.RECORDSIMPORTED, count);
        QCOMPARE(readTextFile(target.filePath("A.CSM")), content);
    }

    // Hostile members: nothing is written outside the target, nothing at
    // all is unpacked, and the reply names the refused member.
    void hostileArchivesUnpackNothing_data()
    {
        QTest::addColumn<QString>("member");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("reason");

        QTest::newRow("climbs out") << "../x.HDR" << int(ZipMember::File) << "..";
        QTest::newRow("climbs out from a folder") << "jobs/../../x.HDR" << int(ZipMember::File) << "..";
        QTest::newRow("climbs out with backslashes") << "..\\x.HDR" << int(ZipMember::File) << "..";
        QTest::newRow("absolute name") << "ABSOLUTE/x.HDR" << int(ZipMember::File) << "absolute";
        QTest::newRow("symbolic link") << "x.HDR" << int(ZipMember::Link) << "link";
    }

    void hostileArchivesUnpackNothing()
    {
        QFETCH(QString, member);
        QFETCH(int, kind);
        QFETCH(QString, reason);

        // The target lies one level inside the outer folder, so "../x.HDR" would land exactly on
        // the victim file and change its contents.
        QTemporaryDir outer;
        const QString target = outer.filePath("target");
        QVERIFY(QDir().mkpath(target));
        const QString victim = outer.filePath("x.HDR");
        // The path of the temporary folder is known only now, so the data row carries a word that
        // is exchanged for it here.
        member.replace("ABSOLUTE", outer.path());
        QByteArray data = "evil";
        // For a link member the stored data is the path it points to.
        if (kind == ZipMember::Link)
            data = victim.toUtf8();
        QVERIFY(writeTextFile(victim, "precious"));

        const QString zip = outer.filePath("hostile.zip");
        // The good member comes first. Had it been unpacked and left there before the bad one was
        // noticed, the check for an empty target would find it.
        QVERIFY(writeZip(zip, {{"good.HDR", "fine"}, {member, data, ZipMember::Kind(kind)}}));

        CompressionResponse resp;
        QCOMPARE(int(service_->COMPRESSION(request("UnCompress", zip, "*.HDR", target), resp)), 0);
        QCOMPARE(resp.RECORDSIMPORTED, 0);
        QVERIFY(resp.FILELIST.empty());
        QVERIFY2(resp.EXCEPTION.contains(reason), qPrintable(resp.EXCEPTION));
        QCOMPARE(allEntries(target), QStringList{});
        QCOMPARE(readTextFile(victim), QByteArray("precious"));
        // Counts everything under the outer folder, which catches a stray file written beside the
        // target.
        QCOMPARE(allEntries(outer.path()).size(), 3);  // target, x.HDR, hostile.zip

        // Listing leaves the refused member out and says so.
        CompressionResponse list;
        // A listing can succeed and still carry a message, so a result of 1 does not mean that
        // EXCEPTION is blank.
        QCOMPARE(int(service_->COMPRESSION(request("QueryContents", zip, "*.HDR"), list)), 1);
        QCOMPARE(names(list), QStringList{"good.HDR"});
        QVERIFY(!list.EXCEPTION.isEmpty());
    }

    void linksInTheTargetAreNotFollowed()
    {
        QTemporaryDir outer;
        const QString target = outer.filePath("target");
        const QString elsewhere = outer.filePath("elsewhere");
        QVERIFY(QDir().mkpath(target));
        QVERIFY(QDir().mkpath(elsewhere));
        QVERIFY(writeTextFile(elsewhere.toUtf8() + "/A.HDR", "precious"));
        const QString zip = outer.filePath("job.zip");
        // Both members are in one archive; the spec of each request picks the one under test.
        QVERIFY(writeZip(zip, {{"jobs/B.HDR", "b"}, {"A.HDR", "a"}}));

        // A folder of the target that is a link: refused.
        QVERIFY(QFile::link(elsewhere, target + "/jobs"));
        CompressionResponse resp;
        QCOMPARE(int(service_->COMPRESSION(request("UnCompress", zip, "jobs/B.HDR", target), resp)), 0);
        QVERIFY(!QFileInfo::exists(elsewhere + "/B.HDR"));

        // A file of the target that is a link: the link is replaced, its
        // target keeps its contents.
        QVERIFY(QFile::link(elsewhere + "/A.HDR", target + "/A.HDR"));
        CompressionResponse resp2;
        QCOMPARE(int(service_->COMPRESSION(request("UnCompress", zip, "A.HDR", target), resp2)), 1);
        QVERIFY(!QFileInfo(target + "/A.HDR").isSymLink());
        QCOMPARE(readTextFile(target + "/A.HDR"), QByteArray("a"));
        QCOMPARE(readTextFile(elsewhere + "/A.HDR"), QByteArray("precious"));
    }

    void brokenArchivesFailClearly_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("truncated") << "truncate";
        QTest::newRow("member data corrupted") << "corrupt";
        QTest::newRow("not a zip") << "text";
        QTest::newRow("missing") << "missing";
    }

    void brokenArchivesFailClearly()
    {
        QFETCH(QString, damage);
        QTemporaryDir outer;
        const QString zip = outer.filePath("job.zip");
        QVERIFY(writeZip(zip, {{"A.HDR", kBody + "hdr"}, {"A.SEG", kBody + "seg"}}));
        QByteArray bytes = readTextFile(zip);
        if (damage == "truncate") {
            // The central directory stands at the end of a ZIP file, so half the file has lost the
            // end of it.
            bytes.truncate(bytes.size() / 2);
        } else if (damage == "corrupt") {
            // Inside the first member's data, past its local header.
            for (int i = 60; i < 90; ++i)
                bytes[i] = char(bytes[i] ^ 0x5a);
        } else if (damage == "text") {
            bytes = "H1234567 this is no archive";
        }
        if (damage == "missing")
            QVERIFY(QFile::remove(zip));
        else
            QVERIFY(writeTextFile(zip, bytes));

        const QString target = outer.filePath("target");
        QVERIFY(QDir().mkpath(target));
        // An older file with the name of a member shows whether a failed run has already replaced
        // something.
        QVERIFY(writeTextFile(target + "/A.HDR", "old header"));

        CompressionResponse resp;
        QCOMPARE(int(service_->COMPRESSION(request("UnCompress", zip, "*.*", target), resp)), 0);
        QCOMPARE(resp.RECORDSIMPORTED, 0);
        QVERIFY2(resp.EXCEPTION.contains("job.zip"), qPrintable(resp.EXCEPTION));
        // A.SEG must be missing even in the corrupted case, where the damage lies in the other
        // member.
        QCOMPARE(allEntries(target), QStringList{"A.HDR"});
        QCOMPARE(readTextFile(target + "/A.HDR"), QByteArray("old header"));

        // The corrupted case is left out: its damage is in a member's contents, not in the names
        // that a listing gives.
        if (damage != "corrupt") {
            CompressionResponse list;
            QCOMPARE(int(service_->COMPRESSION(request("QueryContents", zip, "*.*"), list)), 0);
            QCOMPARE(list.RECORDSIMPORTED, 0);
            QVERIFY(!list.EXCEPTION.isEmpty());
        }
    }

    // A member that cannot be put in place: none of the others is left,
    // and the user's own file of the same name keeps its contents.
    void allOrNothing_data()
    {
        QTest::addColumn<QString>("reason");
        QTest::newRow("a file and the folder of another") << "is a file and the folder of \"a/c\"";
    }

    void allOrNothing()
    {
        QFETCH(QString, reason);
        QTemporaryDir outer;
        const QString target = outer.filePath("target");
        QVERIFY(QDir().mkpath(target));
        QVERIFY(writeTextFile(target + "/b", "mine"));
        const QString zip = outer.filePath("fuzzed.zip");
        // The order matters: "b" can be unpacked before "a" and "a/c" clash, since "a" would have
        // to be a file and a folder at once. The user's own "b" must survive that.
        QVERIFY(writeZip(zip, {{"b", "new b"}, {"a", "a"}, {"a/c", "c"}}));
        QStringList unpacked;
        QString error;
        QVERIFY(!ZipArchive::unpack(zip, "*", target, true, false, &unpacked, &error));
        QVERIFY2(error.contains(reason), qPrintable(error));
        QVERIFY(unpacked.isEmpty());
        QCOMPARE(allEntries(target), QStringList{"b"});
        QCOMPARE(readTextFile(target + "/b"), QByteArray("mine"));
    }

    // A member is counted as it is written, not by the size it declares;
    // past a limit nothing stays and the message names the limit and the
    // member.
    void limitsCountWhatIsWritten_data()
    {
        QTest::addColumn<quint32>("declared"); // 0: the true size
        QTest::addColumn<qint64>("maxTotal");
        QTest::addColumn<qint64>("free");      // -1: unknown
        QTest::addColumn<QString>("limit");

        // About a million million bytes of reported free space, so that the total limit is the one
        // that trips in these rows.
        const qint64 big = qint64(1) << 40;
        const qint64 minFree = 100 * 1000 * 1000;
        // A.HDR has 4400 bytes and fits under 6000; A.SEG adds 8800 and goes past it, after the
        // first member is already through.
        QTest::newRow("past the total") << quint32(0) << qint64(6000) << big << "6000 bytes in all";
        // With a false size it is open which check stops the member first, so no wording is
        // expected and the blank text skips that comparison.
        QTest::newRow("past the total, size declared small") << quint32(10) << qint64(6000) << big << "";
        // The free space is 3000 bytes above the minimum, so even the 4400 bytes of A.HDR go below
        // it. The total limit of 4 GiB is far away.
        QTest::newRow("too little left free") << quint32(0) << (qint64(4) << 30) << minFree + 3000 << "less than 100 MB free";
        QTest::newRow("too little free, size declared small") << quint32(10) << (qint64(4) << 30) << minFree + 3000
                                                              << "";
    }

    void limitsCountWhatIsWritten()
    {
        QFETCH(quint32, declared);
        QFETCH(qint64, maxTotal);
        QFETCH(qint64, free);
        QFETCH(QString, limit);
        QTemporaryDir outer;
        const QString target = outer.filePath("target");
        QVERIFY(QDir().mkpath(target));
        QVERIFY(writeTextFile(target + "/A.SEG", "mine"));
        const QString zip = outer.filePath("bomb.zip");
        QVERIFY(writeZip(zip, {{"A.HDR", kBody}, {"A.SEG", kBody + kBody}}));
        if (declared)
            QVERIFY(writeTextFile(zip, withDeclaredSize(readTextFile(zip), declared)));

        ZipArchive::UnpackLimits limits;
        limits.maxTotalBytes = maxTotal;
        // Answers with the row's figure instead of asking the disk, so the result does not depend
        // on the machine.
        limits.freeBytes = [free](const QString &) { return free; };
        QStringList unpacked;
        QString error;
        QVERIFY(!ZipArchive::unpack(zip, "*", target, true, false, &unpacked, &error, limits));
        QVERIFY(unpacked.isEmpty());
        QCOMPARE(allEntries(target), QStringList{"A.SEG"});
        QCOMPARE(readTextFile(target + "/A.SEG"), QByteArray("mine"));
        QVERIFY2(error.contains("bomb.zip"), qPrintable(error));
        // A lying size may also be caught by the reader as damage; either
        // way a member is named.
        QVERIFY2(error.contains("\"A.HDR\"") || error.contains("\"A.SEG\""), qPrintable(error));
        if (!limit.isEmpty())
            QVERIFY2(error.contains(limit), qPrintable(error));
    }

    // A write the system refuses (here: past the file size limit of the
    // process, which stops root too) is reported in the system's words.
    void failedWriteGivesTheSystemsReason()
    {
        QTemporaryDir outer;
        const QString target = outer.filePath("target");
        QVERIFY(QDir().mkpath(target));
        const QString zip = outer.filePath("job.zip");
        // A.HDR with 5 bytes fits under the limit of 1000 set below, while A.SEG with 8800 does
        // not. The failure thus comes after one good member, which must not remain.
        QVERIFY(writeZip(zip, {{"A.HDR", "small"}, {"A.SEG", kBody + kBody}}));
        struct rlimit old;
        QVERIFY(::getrlimit(RLIMIT_FSIZE, &old) == 0);
        struct rlimit small = old;
        // Lowers the soft limit alone; the hard limit stays, so the process may raise it again
        // afterwards.
        small.rlim_cur = 1000;
        // By default this signal ends the process. With it ignored, the write fails with EFBIG,
        // which the unpacking code can report.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        QVERIFY(::setrlimit(RLIMIT_FSIZE, &small) == 0);
        QStringList unpacked;
        QString error;
        // The result is stored and checked later, because a failing QVERIFY returns at once and
        // would leave the small limit and the ignored signal in force for the tests that follow.
        const bool ok = ZipArchive::unpack(zip, "*", target, true, false, &unpacked, &error);
        ::setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
        QVERIFY(!ok);
        QVERIFY2(error.contains(QString::fromLocal8Bit(std::strerror(EFBIG))), qPrintable(error));
        QVERIFY2(error.contains("A.SEG"), qPrintable(error));
        QVERIFY2(!error.contains("Unknown error"), qPrintable(error));
        QCOMPARE(allEntries(target), QStringList{});
    }

    // Within the limits a second run replaces the files it unpacked before.
    void withinTheLimitsAllIsUnpacked()
    {
        QTemporaryDir outer;
        const QString target = outer.filePath("target");
        QVERIFY(QDir().mkpath(target));
        QVERIFY(writeTextFile(target + "/A.HDR", "old"));
        const QString zip = outer.filePath("job.zip");
        QVERIFY(writeZip(zip, {{"A.HDR", kBody}, {"jobs/A.SEG", kBody + "seg"}}));
        ZipArchive::UnpackLimits limits;
        // Exactly the bytes of both members, 4400 and 4403, which makes 8803: reaching the limit
        // is allowed, going past it is not.
        limits.maxTotalBytes = 2 * kBody.size() + 3;
        limits.freeBytes = [](const QString &) { return qint64(1) << 40; };
        QStringList unpacked;
        QString error;
        QVERIFY2(ZipArchive::unpack(zip, "*", target, true, false, &unpacked, &error, limits), qPrintable(error));
        // The list names the members unpacked, while the folder listing below also shows "jobs",
        // which was made on the way.
        QCOMPARE(unpacked, (QStringList{"A.HDR", "jobs/A.SEG"}));
        QCOMPARE(allEntries(target), (QStringList{"A.HDR", "jobs", "jobs/A.SEG"}));
        QCOMPARE(readTextFile(target + "/A.HDR"), kBody);
    }

    void targetIsMadeUnlessForbidden()
    {
        const QString zip = jobZip();
        QTemporaryDir outer;
        // Two levels are missing, so the second call has to make the parent folder as well.
        CompressionRequest req = request("UnCompress", zip, "A.HDR", outer.filePath("new/folder"));
        req.DONOTCREATENONEXTANTTARGETUNCPATH = 1;
        CompressionResponse refused;
        QCOMPARE(int(service_->COMPRESSION(req, refused)), 0);
        // Looks at the upper level, so a refusal that had made part of the path would be noticed.
        QVERIFY(!QFileInfo::exists(outer.filePath("new")));
        // The same request is sent again with this one flag changed, so the flag alone accounts
        // for the different outcome.
        req.DONOTCREATENONEXTANTTARGETUNCPATH = 0;
        CompressionResponse made;
        QCOMPARE(int(service_->COMPRESSION(req, made)), 1);
        QVERIFY(QFileInfo::exists(outer.filePath("new/folder/A.HDR")));
    }
};

QTEST_GUILESS_MAIN(TestZip)
#include "test_zip.moc"
