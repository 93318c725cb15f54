#pragma once
// A direct printer's command file and the values ("data elements") each
// printer model receives. The program does not know the printers' own
// languages: it sends the "C" lines of the file unchanged and completes
// every "D" line with the next element of the label.
#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

// One line of a command file: its kind (first character) and its text
// (characters 2 to 255, trailing blanks removed).
struct CommandLine {
    QChar kind;
    QByteArray text;
};

class CommandFile {
public:
    // Reads the file as text, line by line. False when it cannot be read.
    bool load(const QString &path);
    const QString &path() const { return path_; }
    // The name without the folder ("M412tray.txt").
    QString name() const;
    const std::vector<CommandLine> &lines() const { return lines_; }
    void setLines(std::vector<CommandLine> lines) { lines_ = std::move(lines); }

private:
    QString path_;
    std::vector<CommandLine> lines_;
};

// The values of a tray or sack tag for its printer.
struct TagValues {
    QString destination;   // destination line
    QString content;       // content line
    QString barcode10;     // 10-character barcode
    QString extraneous;    // extraneous line
    QString act;           // ACT code
    QString origin;        // origin line
    QString destZip;
    QString zipTag;
    bool zebra = false;    // zebra-striped
};

// The values of an ACT label.
struct ActValues {
    QString act;        // 3
    QString labelCode;  // 8
    QString classLetter;
};

// Where the elements are built: the one-pass and the batch path differ in
// element 1 of the "M412" files only.
enum class PrintPath { OnePass, Batch };

// What a run knows while it plays the file.
struct TagRun {
    int kind = 1;              // 1 tray, 2 sack
    bool twoInchSack = false;  // a sack printed with the tray elements
    PrintPath path = PrintPath::Batch;
    int16_t darkness = 0;
};

constexpr int kMaxElements = 64;
constexpr int kElementWidth = 40;

// The tag elements for a command file's name; nullopt when the name is not
// one of a known model's files. Values lose control characters; quoted
// values are cut inside their quotes and a double quote in them becomes an
// apostrophe.
std::optional<std::vector<QByteArray>> LoadPrinterData(const QString &fileName, const TagValues &v, const TagRun &run);
std::optional<std::vector<QByteArray>> LoadACTPrinterData(const QString &fileName, const ActValues &v,
                                                          int16_t darkness);

// A value as it can go into a printer line: no control characters.
QString PrinterSafe(const QString &value);

// Plays the file once per copy: "C" lines are sent, "D" lines followed by
// the next element (surplus ones skipped), "Z" lines when zebraLines. ACT
// labels play "C" and "D" lines only. send returns false to stop; the
// result is false then.
bool PlayCommandFile(const CommandFile &file, const std::vector<QByteArray> &elements, int copies, bool zebraLines,
                     bool act, const std::function<bool(const QByteArray &)> &send);
