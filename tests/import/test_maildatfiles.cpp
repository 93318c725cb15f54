/*
 * Checks how MailDatFiles names, opens and verifies the files of a job, using small jobs written
 * to a temporary folder. SetMailDatFileNames() comes first and derives the sibling paths from the
 * header path, OpenMailDatFiles() then opens the files, and recordCountsAccepted() compares what
 * they hold with the header. Trouble is reported through ScriptedMessages, which keeps the
 * messages shown and gives a prepared answer, so text, buttons and outcome can be checked without
 * a dialog.
 */
#include "common/MailDatWriter.h"
#include "core/support/Messages.h"
#include "import/MailDatFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The segment record has the 21-1 layout whatever version the job's header gives. The tests that
// use it need the file to be present and to hold records, not to have fields that match the
// version.
QByteArray segment()
{
    return mailDatSegmentRecord("21-1", {{"JOB_ID", "JOB00001"}, {"SEGMENT_ID", "0001"}}).bytes();
}

// A summary record 852 characters wide with a few fields set. The fields follow on from each
// other: JOB00001 takes positions 1 to 8, so the segment starts at 9 and the type at 13.
QByteArray csm()
{
    MailDatRecord r(852);
    r.put(1, "JOB00001").put(9, "0001").put(13, "T").put(15, "000001");
    return r.bytes();
}

// A label record in a narrower layout than the summary: here the container id follows the job
// directly at 9, with no segment between them.
QByteArray clr()
{
    MailDatRecord r(352);
    r.put(1, "JOB00001").put(9, "000001").put(15, "DEST LINE");
    return r.bytes();
}

// Full paths of the four files. They are set even for a file that was left out, so a test can look
// for the path in a message or write the file later.
struct Job {
    QString hdr, seg, csm, clr;
};

// A job in dir with the given file names; blank names are not written,
// "empty" writes an empty file.
Job writeJob(const QString &dir, const QString &version, const QString &base = QStringLiteral("JOB"),
             const QStringList &omit = {}, const QStringList &empty = {})
{
    Job j;
    j.hdr = dir + "/" + base + ".HDR";
    j.seg = dir + "/" + base + ".SEG";
    j.csm = dir + "/" + base + ".CSM";
    j.clr = dir + "/" + base + ".CLR";
    // Both lists hold extensions such as "CLR". A name in omit wins over the same name in empty,
    // because the function returns before it writes anything.
    auto put = [&](const QString &ext, const QString &path, const QByteArray &rec) {
        if (omit.contains(ext))
            return;
        writeMailDatFile(path, empty.contains(ext) ? QList<QByteArray>{} : QList<QByteArray>{rec});
    };
    // The version goes into the header alone; the other three records are the same for every job.
    put("HDR", j.hdr, mailDatHeaderRecord(version, {{"JOB_ID", "JOB00001"}}).bytes());
    put("SEG", j.seg, segment());
    put("CSM", j.csm, csm());
    put("CLR", j.clr, clr());
    return j;
}

} // namespace

// Every test works in its own temporary folder, so files left by one data row cannot be found as
// siblings by the next.
class TestMailDatFiles : public QObject {
    Q_OBJECT
private slots:
    void siblingNames_data();
    void siblingNames();
    void opening_data();
    void opening();
    void sizesAndFirstHeader();
    void clrOpenedLaterWhenNeeded();
    void recordCountsAgainstHeader_data();
    void recordCountsAgainstHeader();
    void fileEndingInsideARecord_data();
    void fileEndingInsideARecord();
};

void TestMailDatFiles::siblingNames_data()
{
    QTest::addColumn<QString>("header");    // relative to the folder
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QString>("seg");
    QTest::addColumn<QString>("clr");
    QTest::newRow("upper case") << "ABC.HDR" << QStringList{"ABC.SEG"} << "ABC.SEG" << "ABC.CLR";
    // With nothing on disk to match, the name is the base plus the extension in upper case, even
    // when the header's own extension is in lower case.
    QTest::newRow("missing sibling keeps the upper-case name")
        << "ABC.hdr" << QStringList{} << "ABC.SEG" << "ABC.CLR";
    // Where a file exists under another case, its real spelling is expected. Otherwise opening it
    // would fail on a file system that tells upper and lower case apart.
    QTest::newRow("lower-case siblings of an upper-case header")
        << "ABC.HDR" << QStringList{"abc.seg", "abc.clr"} << "abc.seg" << "abc.clr";
    QTest::newRow("mixed case") << "Job1.hdr" << QStringList{"Job1.Seg", "JOB1.CLR"} << "Job1.Seg" << "JOB1.CLR";
    // Guards against replacing the first ".hdr" found in the path: that would change the folder
    // x.hdr and leave the file name as it was. The next row checks the same thing within the file
    // name.
    QTest::newRow("folder named like a header") << "x.hdr/ABC.hdr" << QStringList{"x.hdr/ABC.SEG"}
                                                << "x.hdr/ABC.SEG" << "x.hdr/ABC.CLR";
    QTest::newRow(".hdr inside the name") << "a.hdr.job.HDR" << QStringList{} << "a.hdr.job.SEG" << "a.hdr.job.CLR";
    // Whatever the last extension is, it is replaced, so JOB.TXT leads to JOB.SEG and not to
    // JOB.TXT.SEG.
    QTest::newRow("no .hdr extension") << "JOB.TXT" << QStringList{} << "JOB.SEG" << "JOB.CLR";
}

void TestMailDatFiles::siblingNames()
{
    QFETCH(QString, header);
    QFETCH(QStringList, present);
    QFETCH(QString, seg);
    QFETCH(QString, clr);
    QTemporaryDir dir;
    // Creates the folder part of the header path, which one row needs. The header itself is never
    // written: the names are worked out without it.
    QDir(dir.path()).mkpath(QFileInfo(dir.filePath(header)).path());
    for (const QString &p : present)
        writeMailDatFile(dir.filePath(p), {"x"});
    MailDatFiles files;
    files.SetMailDatFileNames(dir.filePath(header));
    // The header path is kept exactly as given, including a lower-case extension.
    QCOMPARE(files.name(MailDatFile::HDR), dir.filePath(header));
    QCOMPARE(files.name(MailDatFile::SEG), dir.filePath(seg));
    QCOMPARE(files.name(MailDatFile::CLR), dir.filePath(clr));
}

void TestMailDatFiles::opening_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QStringList>("omit");
    QTest::addColumn<QStringList>("empty");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<QString>("message"); // the start of the message, then the file
    QTest::addColumn<QString>("file");

    // From 05-1 on, the label file may be absent at opening. The 02-2, 98-1 and blank version rows
    // need it and fail without it.
    QTest::newRow("new version, no CLR needed") << "05-1" << QStringList{"CLR"} << QStringList{} << true << ""
                                                << "";
    // 27-1 is not a listed version. It is treated like the newest ones, so the missing label file
    // is no error.
    QTest::newRow("outside the list counts as new") << "27-1" << QStringList{"CLR"} << QStringList{} << true
                                                    << "" << "";
    QTest::newRow("old version with CLR") << "02-2" << QStringList{} << QStringList{} << true << "" << "";
    QTest::newRow("missing header") << "21-1" << QStringList{"HDR"} << QStringList{} << false
                                    << "Error opening Mail.Dat file " << "HDR";
    QTest::newRow("empty header") << "21-1" << QStringList{} << QStringList{"HDR"} << false
                                  << "Error reading header file record " << "HDR";
    QTest::newRow("missing segment file") << "21-1" << QStringList{"SEG"} << QStringList{} << false
                                          << "Error opening Mail.Dat file " << "SEG";
    QTest::newRow("empty segment file") << "21-1" << QStringList{} << QStringList{"SEG"} << false
                                        << "Error reading segment file record " << "SEG";
    QTest::newRow("missing summary file") << "21-1" << QStringList{"CSM"} << QStringList{} << false
                                          << "Error opening Mail.Dat file " << "CSM";
    // The wording differs from the header and segment rows: no "record" follows "file". The test
    // compares the start of the message literally, so the text here has to match to the last
    // blank.
    QTest::newRow("empty summary file") << "21-1" << QStringList{} << QStringList{"CSM"} << false
                                        << "Error reading container summary file " << "CSM";
    QTest::newRow("old version without CLR") << "02-2" << QStringList{"CLR"} << QStringList{} << false
                                             << "Error opening mail container label file " << "CLR";
    // Four blanks stand for a header without a version. Such a job counts as old and needs its
    // label file.
    QTest::newRow("blank version without CLR") << "    " << QStringList{"CLR"} << QStringList{} << false
                                               << "Error opening mail container label file " << "CLR";
    QTest::newRow("old version with empty CLR") << "98-1" << QStringList{} << QStringList{"CLR"} << false
                                                << "Error reading mail container label file record " << "CLR";
}

void TestMailDatFiles::opening()
{
    QFETCH(QString, version);
    QFETCH(QStringList, omit);
    QFETCH(QStringList, empty);
    QFETCH(bool, opens);
    QFETCH(QString, message);
    QFETCH(QString, file);
    // Declared before the other objects and therefore destroyed last, so the folder is removed
    // after files is gone.
    QTemporaryDir dir;
    const Job j = writeJob(dir.path(), version, "JOB", omit, empty);
    ScriptedMessages messages;
    MailDatFiles files;
    files.SetMailDatFileNames(j.hdr);
    QCOMPARE(files.OpenMailDatFiles(messages), opens);
    if (opens) {
        QCOMPARE(messages.shown().size(), size_t(0));
        return;
    }
    // Exactly one message is expected, so a failure must not be followed by further complaints
    // about the same job.
    QCOMPARE(messages.shown().size(), size_t(1));
    const auto &m = messages.shown().front();
    QCOMPARE(m.title, QStringLiteral("Process Error"));
    QCOMPARE(m.icon, Msg::Icon::Exclamation);
    QVERIFY2(m.text.startsWith(message), qPrintable(m.text));
    const QString path = dir.path() + "/JOB." + file;
    QVERIFY2(m.text.contains(path), qPrintable(m.text));
    // An empty label file gets an extra closing sentence. The check leaves out a missing label
    // file, whose message starts with "Error opening".
    if (file == QLatin1String("CLR") && message.startsWith(QLatin1String("Error reading")))
        QVERIFY(m.text.endsWith(QLatin1String(" This file is required for import type selected")));
    // the error text of the file layer sits between the two
    QVERIFY(m.text.size() > message.size() + path.size() + 1);
    files.CloseMailDatFiles();
}

void TestMailDatFiles::sizesAndFirstHeader()
{
    QTemporaryDir dir;
    // An old version is used so that opening includes the label file, whose size is checked below.
    const Job j = writeJob(dir.path(), "98-2");
    // a second header record of another version
    writeMailDatFile(j.hdr, {mailDatHeaderRecord("98-2", {{"JOB_ID", "FIRST"}}).bytes(),
                             mailDatHeaderRecord("21-1", {{"JOB_ID", "SECOND"}}).bytes()});
    ScriptedMessages messages;
    MailDatFiles files;
    files.SetMailDatFileNames(j.hdr);
    QVERIFY(files.OpenMailDatFiles(messages));
    // The version must come from the first record. Taking the last one would give 21-1, and the
    // job would then be handled as a new one.
    QCOMPARE(files.headerVersion(), std::string_view("98-2"));
    QCOMPARE(files.firstHeaderRecord().substr(0, 5), std::string_view("FIRST"));
    QCOMPARE(files.MailDatFileBytes(MailDatFile::HDR), QFileInfo(j.hdr).size());
    QCOMPARE(files.MailDatFileBytes(MailDatFile::SEG), QFileInfo(j.seg).size());
    QCOMPARE(files.MailDatFileBytes(MailDatFile::CSM), QFileInfo(j.csm).size());
    QCOMPARE(files.MailDatFileBytes(MailDatFile::CLR), QFileInfo(j.clr).size());
    // writeJob() writes no file of this kind; a file that is not there counts as zero bytes rather
    // than as an error.
    QCOMPARE(files.MailDatFileBytes(MailDatFile::CQT), int64_t(0));
    QVERIFY(files.isOpen(MailDatFile::CLR));
    files.CloseMailDatFiles();
    QVERIFY(!files.isOpen(MailDatFile::HDR));
    QVERIFY(!files.isOpen(MailDatFile::CLR));
}

void TestMailDatFiles::clrOpenedLaterWhenNeeded()
{
    QTemporaryDir dir;
    // A 21-1 job opens without its label file, which leaves that file closed until ensureOpen()
    // asks for it.
    const Job j = writeJob(dir.path(), "21-1", "JOB", {"CLR"});
    ScriptedMessages messages;
    MailDatFiles files;
    files.SetMailDatFileNames(j.hdr);
    QVERIFY(files.OpenMailDatFiles(messages));
    QVERIFY(!files.isOpen(MailDatFile::CLR));
    QString why;
    // A failure comes back as text in why and not as a message, so the caller decides how to show
    // it.
    QVERIFY(!files.ensureOpen(MailDatFile::CLR, &why));
    QVERIFY2(why.startsWith(QLatin1String("Error opening mail container label file ")), qPrintable(why));
    QVERIFY(why.contains(j.clr));
    // The file appears after the failed attempt. The second call must try again and not remember
    // the first result.
    writeMailDatFile(j.clr, {clr()});
    QVERIFY(files.ensureOpen(MailDatFile::CLR, &why));
    QCOMPARE(files.MailDatFileBytes(MailDatFile::CLR), QFileInfo(j.clr).size());
}

// A file cut short reads fewer records than its header counts: the user is
// told which file and both counts, and may stop the import.
void TestMailDatFiles::recordCountsAgainstHeader_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QMap<QString, QString>>("counts");
    QTest::addColumn<int>("segments");
    QTest::addColumn<int>("summaries");
    // The button given as the user's answer. Rows that expect no message use Cancel.
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("named"); // file, given, read; empty for no message
    QTest::addColumn<bool>("accepted");
    using M = QMap<QString, QString>;
    QTest::newRow("counts match") << "21-1" << M{{"SEGMENT_REC_COUNT", "2"}, {"CONT_SUMM_REC_COUNT", "50"}} << 2 << 50
                                  << int(Msg::Cancel) << QStringList{} << true;
    // Without counts in the header there is nothing to compare, so 26 summary records are accepted
    // without a question.
    QTest::newRow("no counts given") << "21-1" << M{} << 2 << 26 << int(Msg::Cancel) << QStringList{} << true;
    QTest::newRow("summary cut, cancel") << "21-1" << M{{"SEGMENT_REC_COUNT", "2"}, {"CONT_SUMM_REC_COUNT", "50"}}
                                         << 2 << 26 << int(Msg::Cancel) << QStringList{"CSM", "50", "26"} << false;
    // The same shortage as in the row above, 26 of 50, but the user answers Ok and the import goes
    // on. The segment count is left out, so the two segments raise nothing.
    QTest::newRow("summary cut, go on") << "21-1" << M{{"CONT_SUMM_REC_COUNT", "50"}} << 2 << 26 << int(Msg::Ok)
                                        << QStringList{"CSM", "50", "26"} << true;
    QTest::newRow("segment cut") << "12-1" << M{{"SEGMENT_REC_COUNT", "2"}, {"CONT_SUMM_REC_COUNT", "3"}} << 1 << 3
                                 << int(Msg::Cancel) << QStringList{"SEG", "2", "1"} << false;
    // The counts must also be found in the header layout of 02-1. The segments agree, 1 and 1, so
    // the message has to name the summary file with 4 given and 3 read.
    QTest::newRow("old layout") << "02-1" << M{{"SEGMENT_REC_COUNT", "1"}, {"CONT_SUMM_REC_COUNT", "4"}} << 1 << 3
                                << int(Msg::Cancel) << QStringList{"CSM", "4", "3"} << false;
}

void TestMailDatFiles::recordCountsAgainstHeader()
{
    QFETCH(QString, version);
    using Values = QMap<QString, QString>;
    QFETCH(Values, counts);
    QFETCH(int, segments);
    QFETCH(int, summaries);
    QFETCH(int, answer);
    QFETCH(QStringList, named);
    QFETCH(bool, accepted);
    QTemporaryDir dir;
    // Writes a complete job first. The header, segment and summary files are then written again
    // with the counts under test, while the label file stays for the versions that need it.
    const Job j = writeJob(dir.path(), version);
    QMap<QString, QString> values = counts;
    values.insert("JOB_ID", "JOB00001");
    QVERIFY(writeMailDatFile(j.hdr, {mailDatHeaderRecord(version, values).bytes()}));
    QVERIFY(writeMailDatFile(j.seg, QList<QByteArray>(segments, segment())));
    QVERIFY(writeMailDatFile(j.csm, QList<QByteArray>(summaries, csm())));
    ScriptedMessages messages;
    // The answer has to be in place before recordCountsAccepted() runs, because the question is
    // asked and answered inside that call.
    messages.answer(answer);
    MailDatFiles files;
    files.SetMailDatFileNames(j.hdr);
    // Wrong counts do not stop the opening. They come up in the separate call that follows.
    QVERIFY(files.OpenMailDatFiles(messages));
    QCOMPARE(files.recordCountsAccepted(messages), accepted);
    if (named.isEmpty()) {
        QCOMPARE(messages.shown().size(), size_t(0));
        return;
    }
    QCOMPARE(messages.shown().size(), size_t(1));
    const auto &m = messages.shown().front();
    QCOMPARE(m.buttons, int(Msg::Ok | Msg::Cancel));
    // For the row "summary cut, cancel" this looks for "JOB.CSM: the header gives 50 records, 26
    // were read", with the folder in front.
    QVERIFY2(m.text.contains(dir.path() + "/JOB." + named[0] + ": the header gives " + named[1] + " records, "
                             + named[2] + " were read"),
             qPrintable(m.text));
    QVERIFY2(m.text.contains(j.hdr), qPrintable(m.text));
    files.CloseMailDatFiles();
}

// A file cut inside a record (its last line without line end and short)
// is named even when the header gives no count for it.
void TestMailDatFiles::fileEndingInsideARecord_data()
{
    QTest::addColumn<QString>("cut");
    QTest::newRow("header") << "HDR";
    QTest::newRow("container summary") << "CSM";
    QTest::newRow("segment") << "SEG";
}

void TestMailDatFiles::fileEndingInsideARecord()
{
    QFETCH(QString, cut);
    QTemporaryDir dir;
    const Job j = writeJob(dir.path(), "21-1");
    // Three summary records, so that a cut in the last one leaves two whole records before it.
    QVERIFY(writeMailDatFile(j.csm, QList<QByteArray>(3, csm())));
    const QString path = dir.path() + "/JOB." + cut;
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QByteArray bytes = f.readAll();
    // The same QFile object is used to read and then to rewrite, and it must be closed in between:
    // open() fails on a device that is already open.
    f.close();
    // With CRLF, 302 bytes are two for the line end and 300 of the record; with LF, 300 bytes are
    // one and 299. An 852-character summary record keeps 552 or 553 characters, so it is short but
    // not gone.
    bytes.chop(bytes.endsWith("\r\n") ? 302 : 300); // the line end and part of the last record
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();
    ScriptedMessages messages;
    MailDatFiles files;
    files.SetMailDatFileNames(j.hdr);
    // Opening succeeds even when the header itself is cut: what is left of its record is still
    // read.
    QVERIFY(files.OpenMailDatFiles(messages));
    QVERIFY(!files.recordCountsAccepted(messages)); // Cancel is the default
    QCOMPARE(messages.shown().size(), size_t(1));
    QVERIFY2(messages.shown()[0].text.contains(path + ": the file ends inside a record."),
             qPrintable(messages.shown()[0].text));

    // whole files raise nothing
    const Job whole = writeJob(dir.path(), "21-1", "WHOLE");
    ScriptedMessages quiet;
    MailDatFiles wholeFiles;
    wholeFiles.SetMailDatFileNames(whole.hdr);
    QVERIFY(wholeFiles.OpenMailDatFiles(quiet));
    QVERIFY(wholeFiles.recordCountsAccepted(quiet));
    QCOMPARE(quiet.shown().size(), size_t(0));
}

QTEST_GUILESS_MAIN(TestMailDatFiles)
#include "test_maildatfiles.moc"
