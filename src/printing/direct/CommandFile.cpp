/*
 * Turns a printer's command file and a label's values into the finished lines for a direct
 * printer. The file is split into kinds and texts, a list of elements is built in an order chosen
 * by the file's name, and playing pairs the two purely by position. The elements must therefore
 * stand in the order of the file's D lines: one left out or added shifts all the values after it.
 * No port is touched here; lines leave through the send callback, whose false ends the play at
 * once.
 */
#include "printing/direct/CommandFile.h"

#include "platform/Text.h"

#include <QFile>
#include <QFileInfo>

bool CommandFile::load(const QString &path)
{
    path_ = path;
    lines_.clear();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    while (!f.atEnd()) {
        QByteArray line = f.readLine();
        while (!line.isEmpty() && (line.endsWith('\n') || line.endsWith('\r')))
            line.chop(1);
        // The kind character counts towards the 255, so at most 254 bytes of text remain.
        line = line.left(255);
        // A blank line keeps its place with a null kind, which matches none of C, D and Z, so
        // playing passes over it.
        if (line.isEmpty()) {
            lines_.push_back(CommandLine{QChar(), QByteArray()});
            continue;
        }
        QByteArray rest = line.mid(1);
        // A value follows the last non-blank directly: "DAB  " is kept as "AB", and with the value
        // 7 it goes out as "AB7".
        while (!rest.isEmpty() && rest.endsWith(' '))
            rest.chop(1);
        lines_.push_back(CommandLine{QChar::fromLatin1(line.at(0)), rest});
    }
    // A read error also gives false, and lines_ may then hold the part read before it.
    return f.error() == QFileDevice::NoError;
}

QString CommandFile::name() const
{
    return QFileInfo(path_).fileName();
}

QString PrinterSafe(const QString &value)
{
    QString out;
    out.reserve(value.size());
    // A carriage return or line feed left in a value would end the printer's line early. The
    // category test also catches the controls from 0x80 to 0x9F.
    for (QChar c : value)
        if (c.unicode() >= 0x20 && c.unicode() != 0x7f && c.category() != QChar::Other_Control)
            out += c;
    return out;
}

namespace {

QByteArray bytes(const QString &s)
{
    return s.toLatin1();
}

// A value taken as it is (cut to the element width).
QByteArray plain(const QString &value)
{
    return bytes(PrinterSafe(value).left(kElementWidth));
}

// A value between double quotes, cut inside them.
QByteArray quoted(const QString &value)
{
    QString v = text::clip(PrinterSafe(value));
    v.replace(QLatin1Char('"'), QLatin1Char('\''));
    // The cut leaves room for both quotes: of a 45-character value 38 characters stay, 40 with the
    // quotes, so the closing one is never lost.
    return bytes(QLatin1Char('"') + v.left(kElementWidth - 2) + QLatin1Char('"'));
}

// Number and suffix are joined without a separator: 12 with "^D35" gives "12^D35".
QByteArray darkness(int16_t d, const char *suffix = "")
{
    return QByteArray::number(d) + suffix;
}

enum class Model { None, DMO2, M412, M410, M9413 };

struct TagFile {
    const char *name;
    Model model;
    bool sack;
};
// In the order they are tried.
const TagFile kTagFiles[] = {
    {"DMO2tray.txt", Model::DMO2, false},  {"DMO2sack.txt", Model::DMO2, true},
    {"M412tray.txt", Model::M412, false},  {"M412sack.txt", Model::M412, true},
    {"M410tray.txt", Model::M410, false},  {"M410sack.txt", Model::M410, true},
    {"M9413tray.txt", Model::M9413, false}, {"M9413sack.txt", Model::M9413, true},
};

} // namespace

std::optional<std::vector<QByteArray>> LoadPrinterData(const QString &fileName, const TagValues &v, const TagRun &run)
{
    const TagFile *file = nullptr;
    // The comparison is exact, case included, so "m412tray.txt" finds no row and the caller gets
    // nullopt.
    for (const TagFile &f : kTagFiles)
        if (fileName == QLatin1String(f.name)) {
            file = &f;
            break;
        }
    if (!file)
        return std::nullopt;
    // Without the tray elements each model gets 8 elements. With them DMO2 and M9413 get 9, and
    // M410 and M412 get 11.
    const bool trayElements = !file->sack || run.twoInchSack;
    // Kind 1 is required as well, so a two-inch sack gets the tray elements but keeps the "9,"
    // form even when v.zebra is set.
    const bool zebraTray = v.zebra && run.kind == 1;
    std::vector<QByteArray> e;
    switch (file->model) {
    case Model::M9413:
        e = {darkness(run.darkness), quoted(v.destination), quoted(v.content), quoted(v.barcode10),
             quoted(v.extraneous)};
        if (trayElements)
            e.push_back(quoted(v.act));
        e.push_back(quoted(v.origin));
        e.push_back(quoted(v.destZip));
        e.push_back(quoted(v.zipTag));
        break;
    case Model::M410:
    case Model::M412: {
        const bool m412 = file->model == Model::M412;
        // With darkness 10 an M412 file gets "10^35" in the one-pass path and "10^D35" in the
        // batch path; M410 gets "10^D35" in both.
        e.push_back(darkness(run.darkness, m412 && run.path == PrintPath::OnePass ? "^35" : "^D35"));
        if (trayElements) {
            if (m412)
                e.push_back(zebraTray ? "25,670,396,,,20,0,,396,,," : "9,670,396,,,20,0,,396,,,");
            else
                e.push_back(zebraTray ? "25,510,294,,,20,1,,223,,," : "9,510,294,,,20,1,,223,,,");
        }
        e.push_back(plain(v.destination));
        e.push_back(plain(v.content));
        e.push_back(plain(v.barcode10));
        // A D line uses up one element, so a barcode needed by two D lines has to be in the list
        // twice.
        if (trayElements)
            e.push_back(plain(v.barcode10));
        e.push_back(plain(v.extraneous));
        if (trayElements)
            e.push_back(plain(v.act));
        e.push_back(plain(v.origin));
        e.push_back(plain(v.destZip));
        e.push_back(plain(v.zipTag));
        break;
    }
    case Model::DMO2:
        e = {darkness(run.darkness), plain(v.destination), plain(v.content), plain(v.barcode10), plain(v.extraneous)};
        if (trayElements)
            e.push_back(plain(v.act));
        e.push_back(plain(v.origin));
        e.push_back(plain(v.destZip));
        e.push_back(plain(v.zipTag));
        break;
    case Model::None: return std::nullopt;
    }
    return e;
}

std::optional<std::vector<QByteArray>> LoadACTPrinterData(const QString &fileName, const ActValues &v,
                                                          int16_t dark)
{
    if (fileName == QLatin1String("DMO2act.txt"))
        return std::vector<QByteArray>{darkness(dark), plain(v.act), plain(v.labelCode), plain(v.classLetter),
                                       plain(v.labelCode)};
    if (fileName == QLatin1String("M412act.txt"))
        return std::vector<QByteArray>{darkness(dark, "^D35"), plain(v.act), plain(v.labelCode),
                                       plain(v.classLetter), plain(v.labelCode)};
    if (fileName == QLatin1String("M9413act.txt"))
        return std::vector<QByteArray>{darkness(dark), quoted(v.act), quoted(v.labelCode), quoted(v.classLetter),
                                       quoted(v.labelCode)};
    return std::nullopt;
}

bool PlayCommandFile(const CommandFile &file, const std::vector<QByteArray> &elements, int copies, bool zebraLines,
                     bool act, const std::function<bool(const QByteArray &)> &send)
{
    // Elements past the 64th are never sent.
    const size_t count = std::min<size_t>(elements.size(), kMaxElements);
    for (int c = 0; c < copies; ++c) {
        // Starts again for each copy, so every copy gets the same values from element 1 on.
        size_t data = 0;
        for (const CommandLine &line : file.lines()) {
            if (line.kind == QLatin1Char('C')) {
                if (!send(line.text))
                    return false;
            } else if (line.kind == QLatin1Char('D')) {
                // Counted before the test, which makes data 1-based. With 8 elements the ninth D
                // line is dropped whole, its own text included, and the play goes on.
                ++data;
                if (data > count)
                    continue;
                QByteArray value = elements[data - 1];
                // Blanks inside a quoted value survive, because the element then ends in the
                // quote.
                while (!value.isEmpty() && value.endsWith(' '))
                    value.chop(1);
                if (!send(line.text + value))
                    return false;
            } else if (line.kind == QLatin1Char('Z') && !act) {
                // A Z line uses up no element, whether it is sent or passed over.
                if (zebraLines && !send(line.text))
                    return false;
            }
        }
    }
    // Zero copies or a file without lines also end here, with nothing sent.
    return true;
}
