// The Mail.Dat record reader on any bytes: the first byte picks the record
// length, the rest is the file. The records read must be those of a plain
// line-by-line reading of the same bytes, a second pass after rewind()
// must read the same, and a reading that does not fail consumes the file.
#include "FuzzSupport.h"
#include "import/MailDatReader.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::array<int, 8> kLengths = {2000, 411, 90, 852, 130, 352, 8, 1};

bool blank(std::string_view s)
{
    for (char c : s)
        if (c != ' ' && c != '\r' && c != '\t' && c != '\x1a')
            return false;
    return true;
}

struct Expected {
    std::vector<std::string> records;
    bool fails = false;
};

// The same file read one line at a time, without buffers.
Expected readPlainly(std::string_view bytes, size_t width)
{
    Expected out;
    size_t at = 0;
    while (at < bytes.size()) {
        const size_t lf = bytes.find('\n', at);
        const bool endsInLf = lf != std::string_view::npos;
        std::string_view line = bytes.substr(at, endsInLf ? lf - at : std::string_view::npos);
        at = endsInLf ? lf + 1 : bytes.size();
        if (line.size() > 2 * width + 1) {
            out.fails = true;
            return out;
        }
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
            if (!endsInLf && !line.empty() && !blank(line)) {
                out.fails = true;
                return out;
            }
        }
        if (line.find('\r') != std::string_view::npos) {
            out.fails = true;
            return out;
        }
        if (blank(line.substr(0, width)))
            continue;
        std::string rec(line.substr(0, width));
        rec.resize(width, ' ');
        out.records.push_back(std::move(rec));
    }
    return out;
}

std::vector<std::string> readAll(MailDatReader &r)
{
    std::vector<std::string> out;
    while (r.next()) {
        fuzz::check(r.record().size() == size_t(r.recordLength()), "a record of the wrong length");
        fuzz::check(r.bytesRead() <= r.size(), "more bytes read than the file holds");
        out.emplace_back(r.record());
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const int width = kLengths[data[0] % kLengths.size()];
    const std::string_view bytes(reinterpret_cast<const char *>(data) + 1, size - 1);
    const QString path = fuzz::writeScratch(QStringLiteral("JOB.SEG"), bytes.data(), bytes.size());

    MailDatReader r;
    fuzz::check(r.open(path, width), "the file does not open", r.errorString());
    const std::vector<std::string> first = readAll(r);
    const bool failed = r.failed();
    if (!failed)
        fuzz::check(r.bytesRead() == r.size(), "the reading stopped before the end");
    else
        fuzz::check(!r.errorString().isEmpty(), "a failed reading without a reason");

    // A line that spans two fills of the reader's buffer is capped; compare
    // with the plain reading only within one fill.
    if (bytes.size() < (size_t(1) << 20)) {
        const Expected plain = readPlainly(bytes, size_t(width));
        fuzz::check(plain.fails == failed, failed ? "the reading failed on a sound file" : "a faulty file read through");
        fuzz::check(plain.records == first, "the records differ from a plain reading");
    }

    fuzz::check(r.rewind(), "rewind failed", r.errorString());
    fuzz::check(readAll(r) == first, "a second pass reads other records");
    fuzz::check(r.failed() == failed, "a second pass ends otherwise");
    return 0;
}
