#pragma once
// Reads a Mail.Dat file as fixed-width records, one per text line.
//
// How to use:
//     MailDatReader r;
//     if (!r.open(path, 411)) show(r.errorString());
//     while (r.next()) use(r.record());   // record() is exactly 411 bytes
//     if (r.failed()) show(r.errorString());
// Lines end in LF or CRLF; a short line reads blank-padded, a long one is
// cut to the record length; empty or all-blank lines are skipped. A line
// longer than two records (blank or not) or holding a CR that is not part
// of its CRLF fails the read: the file's line breaks are missing (or only
// CRs), and cutting it would drop every record after the first. Bytes
// pass through as the file has them (decode text as Latin-1). record() is
// a view into the reader's own buffer, valid until the next call to next().
// bytesRead() counts every byte consumed since open/rewind, terminators and
// skipped lines included, so it reaches size() at the end of the file.
#include <QString>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class MailDatReader {
public:
    MailDatReader() = default;
    ~MailDatReader();
    MailDatReader(const MailDatReader &) = delete;
    MailDatReader &operator=(const MailDatReader &) = delete;

    bool open(const QString &path, int recordLength);
    void close();
    bool isOpen() const { return fd_ >= 0; }

    // Back to the first record.
    bool rewind();
    // Reads the next record; false at the end of the input or on a read error.
    bool next();
    // True when the last next() stopped on a read error, not the end.
    bool failed() const { return failed_; }

    std::string_view record() const { return std::string_view(record_.data(), record_.size()); }
    int recordLength() const { return static_cast<int>(record_.size()); }
    int64_t bytesRead() const { return consumed_; }
    int64_t size() const { return size_; }
    const QString &path() const { return path_; }
    // True when the last record read was a last line without line end and
    // shorter than a record: the file ends inside a record.
    bool endsInsideRecord() const { return endsInsideRecord_; }
    // Text of the last failure of open(), rewind() or next().
    const QString &errorString() const { return error_; }

private:
    bool fill();
    bool readLine(const char *&p, size_t &n);
    void appendCapped(const char *p, size_t n);
    void setError(int err);
    void failCrOnly();

    int fd_ = -1;
    QString path_;
    QString error_;
    bool failed_ = false;
    int64_t size_ = 0;
    int64_t consumed_ = 0;
    size_t lineBytes_ = 0; // the whole length of the last line read
    size_t droppedCrs_ = 0; // CRs in the part of that line beyond the cap
    char lastByte_ = 0;     // and its last byte
    bool droppedText_ = false; // whether that part holds more than blanks
    bool lineEndsInLf_ = false;
    bool endsInsideRecord_ = false;
    std::vector<char> buf_;
    size_t pos_ = 0;
    size_t end_ = 0;
    bool eof_ = false;
    std::string record_;
    std::string line_; // a line that spans two buffer fills
};
