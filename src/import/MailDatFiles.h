#pragma once
// The input files of one Mail.Dat job: the header file and its siblings.
//
// How to use (the driver does this; stages only call reader()/name()):
//     MailDatFiles files;
//     files.SetMailDatFileNames(headerPath);
//     if (!files.OpenMailDatFiles(messages)) return;   // message shown
//     if (!files.recordCountsAccepted(messages)) return; // the user cancelled
//     ... stages read files.reader(MailDatFile::SEG) ...
//     files.CloseMailDatFiles();
// Sibling files are found beside the header ignoring the case of their
// names' extension ("abc.seg" beside "ABC.hdr"); a missing one keeps the
// name base & "SEG" for its message. ensureOpen() opens a file that the
// opening did not need (the CLR file when the last header record's version
// is old but the first one's was not).
#include "import/MailDatReader.h"

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class Messages;

// In the order of the byte-size table.
enum class MailDatFile : uint8_t { HDR, SEG, CQT, CSM, MPU, CLR };
inline constexpr int kMailDatFileCount = 6;

// Record length of each input file.
int mailDatRecordLength(MailDatFile f);
// "HDR", "SEG", ...
const char *mailDatExtension(MailDatFile f);

class MailDatFiles {
public:
    // Sets the six names from the header file's path.
    void SetMailDatFileNames(const QString &headerPath);
    const QString &name(MailDatFile f) const { return names_[idx(f)]; }

    // Opens the files the version needs and reads the first record of each;
    // false after a "Process Error" message.
    bool OpenMailDatFiles(Messages &messages);
    // Compares the records of the SEG, CSM (and for an old version CLR)
    // files with the counts the header record gives; on a difference asks
    // the user (Ok/Cancel) and returns false for Cancel. csmRecord sees
    // each CSM record as the stages would read it; *csmReadThrough tells
    // whether every one was read (no read error, the file not left out).
    using RecordVisitor = std::function<void(std::string_view)>;
    bool recordCountsAccepted(Messages &messages, const RecordVisitor &csmRecord = {},
                              bool *csmReadThrough = nullptr);
    // The header record read last (blank when none can be read).
    std::string lastHeaderRecord() const;
    // Opens one more file and reads its first record; false with *message set.
    bool ensureOpen(MailDatFile f, QString *message);
    void CloseMailDatFiles();

    bool isOpen(MailDatFile f) const { return readers_[idx(f)].isOpen(); }
    MailDatReader &reader(MailDatFile f) { return readers_[idx(f)]; }
    // Byte size of each file as found when it was opened (0 if never opened).
    int64_t MailDatFileBytes(MailDatFile f) const { return bytes_[idx(f)]; }

    // The first header record as read at opening, and its MAH:VERSION.
    std::string_view firstHeaderRecord() const { return firstHeader_; }
    std::string_view headerVersion() const;

private:
    static size_t idx(MailDatFile f) { return static_cast<size_t>(f); }
    std::array<QString, kMailDatFileCount> names_;
    std::array<MailDatReader, kMailDatFileCount> readers_;
    std::array<int64_t, kMailDatFileCount> bytes_{};
    std::string firstHeader_;
};

// The sibling of a header path with the given extension, found ignoring
// the case of names in the header's folder; base & ext when there is none.
QString mailDatSiblingName(const QString &headerPath, const char *ext);
