/*
 * Checks the warnings that appear when storage fails and the texts a report uses.
 * StandardWarning() is called directly with its title, text, result and halt text compared, while
 * CheckOpen() and ReportStorageError() get real files or hand-made errors to see which messages
 * they raise. ScriptedMessages takes the place of the dialogs: an answer is set before the call
 * and the messages are read after it. Recorders and folders are local to each slot, so the tests
 * do not depend on one another.
 */
#include "core/dictionary/GlobalTables.h"
#include "core/dictionary/ReportDisplayStrings.h"
#include "core/dictionary/StandardWarning.h"
#include "core/support/Messages.h"
#include "platform/ProfileFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <unistd.h>

// Has no data members, so nothing carries over from one test or data row to the next.
class TestDictionarySupport : public QObject {
    Q_OBJECT

private slots:
    // answer is the button pressed and result is what the call returns. halt is the text for
    // ending the program, and it is empty where the program may go on.
    void warnings_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text1");
        QTest::addColumn<QString>("text2");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("halt");
        // The name is passed with two trailing blanks, and the expected text has none: they are
        // trimmed before the name goes into the sentence.
        QTest::newRow("1 ends") << 1 << "tagtlg.tps  " << "" << int(Msg::Ok) << "Invalid File"
                                << "Error: (disk I/O error (10)) accessing tagtlg.tps.  Press OK to end this application."
                                << int(Msg::Ok) << "Invalid File!";
        // Yes is expected to return 2 with no halt text, while No returns the button itself and
        // sets one.
        QTest::newRow("2 yes rebuilds") << 2 << "tagtlg.tps" << "" << int(Msg::Yes) << "Invalid Key"
                                        << "tagtlg.tps key file is invalid.  Do you want to rebuild the key?" << 2 << "";
        QTest::newRow("2 no ends") << 2 << "tagtlg.tps" << "" << int(Msg::No) << "Invalid Key"
                                   << "tagtlg.tps key file is invalid.  Do you want to rebuild the key?" << int(Msg::No)
                                   << "Invalid Key!";
        QTest::newRow("10 range") << 10 << "Copies" << "1 and 99" << int(Msg::Ok) << "Range Error"
                                  << "The value of Copies must be between 1 and 99." << int(Msg::Ok) << "";
        // The first text selects the wording: Down asks about starting again at the beginning, Up
        // about starting from the end.
        QTest::newRow("29 down") << 29 << "Down" << "" << int(Msg::Yes) << "End of File Error"
                                 << "The end of the viewed file was encountered.  Do you want to start again from the beginning?"
                                 << int(Msg::Yes) << "";
        QTest::newRow("29 up") << 29 << "Up" << "" << int(Msg::No) << "Beginning of File Error"
                               << "The beginning of the viewed file was encountered.  Do you want to start again from the end of the file?"
                               << int(Msg::No) << "";
        // The action appears in capitals in the title, and it also selects the sentence: Put
        // speaks of making changes, Delete of deleting a record.
        QTest::newRow("31 put") << 31 << "Put" << "taglog" << int(Msg::Ok) << "Process PUT Error"
                                << "An error was experienced when making changes to the taglog file.  Error: disk I/O error (10)"
                                << int(Msg::Ok) << "";
        QTest::newRow("31 delete") << 31 << "Delete" << "taglog" << int(Msg::Ok) << "Process DELETE Error"
                                   << "An error was experienced when deleting a record from the taglog file.  Error: disk I/O error (10)"
                                   << int(Msg::Ok) << "";
        // The action is put in lower case in the middle of a sentence but keeps its capital where
        // it opens the next one.
        QTest::newRow("34 lower case") << 34 << "Delete" << "mcont_label" << int(Msg::Ok) << "Transaction Framing Error"
                                       << "Error: (disk I/O error (10)) attempting to frame the delete transaction on mcont_label.  Delete transaction cancelled."
                                       << int(Msg::Ok) << "";
        QTest::newRow("22 ends") << 22 << "x.tps" << "" << int(Msg::Ok) << "File Creation Not Allowed"
                                 << "The File x.tpswas not found, and creation of the file is not allowed.  Press OK to end this application."
                                 << int(Msg::Ok) << "File Creation Error!";
    }
    void warnings()
    {
        QFETCH(int, code);
        QFETCH(QString, text1);
        QFETCH(QString, text2);
        QFETCH(int, answer);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(int, result);
        QFETCH(QString, halt);
        ScriptedMessages m;
        // Set before the call, because StandardWarning() asks while it runs.
        m.answer(answer);
        // A value that no row expects. Rows with an empty halt therefore prove that the string is
        // cleared and not merely left alone.
        QString haltText = "unset";
        QCOMPARE(StandardWarning(m, code, text1, text2, QStringLiteral("disk I/O error (10)"), &haltText), result);
        QCOMPARE(int(m.shown().size()), 1);
        QCOMPARE(m.shown()[0].title, title);
        QCOMPARE(m.shown()[0].text, text);
        QCOMPARE(haltText, halt);
    }

    // The file is missing in each row, so the table can open only where creation is allowed. The
    // other two rows tell apart the two ways of refusing.
    void checkOpen_data()
    {
        QTest::addColumn<bool>("create");
        QTest::addColumn<bool>("noCreate");
        QTest::addColumn<bool>("opened");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("halt");
        QTest::newRow("create") << true << false << true << "" << "";
        QTest::newRow("no create") << false << true << false << "File Access Error" << "Disk Error";
        QTest::newRow("creation off") << false << false << false << "File Creation Error" << "File Creation Error!";
    }
    void checkOpen()
    {
        QFETCH(bool, create);
        QFETCH(bool, noCreate);
        QFETCH(bool, opened);
        QFETCH(QString, title);
        QFETCH(QString, halt);
        QTemporaryDir dir;
        // Declared before the table that works on it, so that the table is destroyed first.
        storage::DataFile f(dir.filePath("tagtlg.tps"));
        storage::Table<taglog> t(f, taglog::layout());
        ScriptedMessages m;
        QString haltText;
        QCOMPARE(CheckOpen(m, t, create, noCreate, &haltText), opened);
        QCOMPARE(haltText, halt);
        // The file exists exactly when the open succeeded; a refused creation leaves nothing on
        // disk.
        QCOMPARE(QFile::exists(dir.filePath("tagtlg.tps")), opened);
        if (title.isEmpty()) {
            QVERIFY(m.shown().empty());
        } else {
            QCOMPARE(int(m.shown().size()), 1);
            QCOMPARE(m.shown()[0].title, title);
            // This refusal names the file with its full path, so the user can see which folder was
            // meant.
            if (noCreate)
                QVERIFY(m.shown()[0].text.startsWith("File (" + dir.filePath("tagtlg.tps")));
        }
    }

    // A key that cannot be built must lead to a question first, and each answer ends in its own
    // halt text.
    void checkOpenAsksBeforeRebuildingKeys()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("tagtme.tps");
        {
            sqlite3 *db = nullptr;
            QCOMPARE(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
            // TRAY and tray are the same value to the name key, which ignores case and allows no
            // repeats, so building it over these rows fails.
            const char *sql = "CREATE TABLE tagmedia (DESC TEXT, NAME TEXT);"
                              "INSERT INTO tagmedia VALUES ('a', 'TRAY'); INSERT INTO tagmedia VALUES ('b', 'tray');";
            QCOMPARE(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(db);
        }
        storage::DataFile f(path);
        storage::Table<tagmedia> t(f, tagmedia::layout());
        ScriptedMessages m;
        m.answer(Msg::No);
        QString halt;
        // The open fails although creation is allowed: the file is there, and No declines the
        // rebuild.
        QVERIFY(!CheckOpen(m, t, true, false, &halt));
        QCOMPARE(halt, QStringLiteral("Invalid Key!"));
        QCOMPARE(m.shown()[0].title, QStringLiteral("Invalid Key"));
        // Yes tries the rebuild, which the clashing rows make fail
        m.clear();
        // The recorder was emptied, so it now holds this round alone: the question comes first and
        // the failed rebuild last, which is why the last message is read.
        m.answer(Msg::Yes);
        QVERIFY(!CheckOpen(m, t, true, false, &halt));
        QCOMPARE(halt, QStringLiteral("Error Rebuilding Key!"));
        QCOMPARE(m.shown().back().title, QStringLiteral("Key Rebuild Error"));
    }

    void storageErrorsAsTheAccessLayerWordsThem()
    {
        storage::Error dup;
        dup.code = storage::ErrorCode::DuplicateKey;
        dup.keyDescription = QStringLiteral("tcn:ContainerID_key");
        ScriptedMessages m;
        ReportStorageError(m, dup);
        QCOMPARE(int(m.shown().size()), 1);
        QCOMPARE(m.shown()[0].text, QStringLiteral("Adding this record creates a duplicate entry for the key: tcn:ContainerID_key"));
        // An error object without an error in it shows nothing, so the count stays at 1.
        ReportStorageError(m, storage::Error());
        QCOMPARE(int(m.shown().size()), 1);
    }

    // A data folder that takes no files: the numbering warning keeps its
    // standard text and names the folder and the system's reason in its
    // error slot. A file in the folder's place fails for root too.
    void numberingWarningNamesTheFolder_data()
    {
        // The value doubles as the name of the folder inside the temporary directory and as the
        // choice of how to set it up.
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("reason"); // blank: the folder takes files
        // The reason is taken from strerror() and not written out, so it follows the wording and
        // language of the system the test runs on.
        QTest::newRow("a file where the folder should be") << "file" << QString::fromLocal8Bit(std::strerror(ENOTDIR));
        QTest::newRow("no folder") << "missing" << QString::fromLocal8Bit(std::strerror(ENOENT));
        QTest::newRow("read-only folder") << "readonly" << QString::fromLocal8Bit(std::strerror(EACCES));
        QTest::newRow("a folder that takes files") << "writable" << QString();
    }

    void numberingWarningNamesTheFolder()
    {
        QFETCH(QString, place);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString folder = dir.filePath(place);
        if (place == "file") {
            QFile f(folder);
            QVERIFY(f.open(QIODevice::WriteOnly));
        } else if (place != "missing") {
            QVERIFY(QDir().mkpath(folder));
        }
        if (place == "readonly") {
            if (::geteuid() == 0)
                QSKIP("file modes do not stop root; the other rows cover the message");
            // Without the write bit the folder can still be entered and listed, but making a file
            // in it fails with EACCES.
            QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        }
        // Built by hand, so no database has to fail. It holds SQLite's own words and code but not
        // the cause in the folder, which dataFolderErrorText() has to find out from the path.
        storage::Error e;
        e.code = storage::ErrorCode::NumberingFailed;
        e.text = QStringLiteral("attempt to write a readonly database");
        e.sqliteCode = 8;
        const QString slot = dataFolderErrorText(e, folder);
        // Done before the comparisons, because a failed QCOMPARE leaves the function at once and
        // would skip it.
        if (place == "readonly")
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // A folder that takes files adds nothing to the plain error text. It must also be empty
        // afterwards, hidden files included, so that trying it leaves no trace.
        if (reason.isEmpty()) {
            QCOMPARE(slot, storageErrorText(e));
            QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{});
            return;
        }
        // Passing both values to one arg() call fills them in a single pass, so a percent sign in
        // the path cannot be taken for a placeholder.
        QCOMPARE(slot, QStringLiteral("the folder %1 cannot be written: %2 - attempt to write a readonly database (8)")
                           .arg(QDir(folder).absolutePath(), reason));
        ScriptedMessages m;
        // Both name texts are empty because this warning has a place for the error alone.
        StandardWarning(m, 25, QString(), QString(), slot);
        QCOMPARE(int(m.shown().size()), 1);
        QCOMPARE(m.shown()[0].title, QStringLiteral("Auto Increment Error"));
        QCOMPARE(m.shown()[0].text,
                 "Attempts to automatically number this record have failed.  Error: " + slot + ".");
    }

    // Covers a profile that sets one string and then no profile at all.
    void reportTexts()
    {
        QTemporaryDir dir;
        // a long folder name is not cut
        const QString deep = dir.filePath(QString(70, 'd'));
        QVERIFY(QDir().mkpath(deep));
        const QString ini = QDir(deep).filePath("crln.ini");
        // Only this string is in the profile. Of the texts checked below, the dialog title and
        // question come from the arguments and the rest from the built-in English.
        QVERIFY(ProfileFile::write(ini, "DISPLAY STRINGS 2.0", "NothingToPrntText", "Nichts zu drucken."));
        const ReportDisplayStrings s = LoadReportDisplayStrings(ini, QString(), "Preview", "Do you wish to PREVIEW this Report?");
        QCOMPARE(s.NothingToPrntText, QStringLiteral("Nichts zu drucken."));
        QCOMPARE(s.NothingToPrvwText, QStringLiteral("Nothing to Preview."));
        QCOMPARE(s.AskPrvwDialogTitle, QStringLiteral("Preview"));
        QCOMPARE(s.AskPrvwDialogText, QStringLiteral("Do you wish to PREVIEW this Report?"));
        QCOMPARE(s.ButtonYesNoCancel, QStringLiteral("&Yes|&No|&Cancel"));
        // Without a profile path the built-in texts stand, and the second argument is passed on as
        // ProgWinUsrText.
        const ReportDisplayStrings d = LoadReportDisplayStrings(QString(), "user", "P", "Q");
        QCOMPARE(d.NothingToPrntText, QStringLiteral("Nothing to Print."));
        QCOMPARE(d.ProgWinUsrText, QStringLiteral("user"));
        QCOMPARE(d.CancelPrvwPartialText, QStringLiteral("Report Cancellation Requested!||Preview Report generated so far?"));
    }
};

// Needs no display, since the warnings go to a recorder and not to real dialogs.
QTEST_GUILESS_MAIN(TestDictionarySupport)
#include "test_dictionary_support.moc"
