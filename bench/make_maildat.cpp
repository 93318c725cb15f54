// Writes a synthetic Mail.Dat job for the import benchmark and for manual
// tests: make_maildat --version V --containers N --out BASE writes
// BASE.hdr with BASE.SEG, BASE.CSM and, for the versions whose labels come
// from a label file, BASE.CLR.
//
// The job has segments of a few thousand containers each, First-Class
// automation letters in trays or Standard automation flats in flat trays
// and sacks; most containers sit on mother pallets, some pallets carry
// nothing, and some trays travel loose. ZIPs come from real 3-digit areas,
// content lines and CINs are the labeling lists' for the segment's class
// and shape. Every pallet carries its own unique container ID. Tray and
// sack codes have 24 digits: ZIP (5), CIN (3), processing code (1), mailer
// ID (6) and serial (8) or mailer ID (9) and serial (5), label type (1).
// The columns are written here on their own, apart from the import's maps.
#include <QCoreApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QStringList>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Ordered from oldest to newest. Versions are compared by their position here, so a new one must
// be inserted at its place in time, not just anywhere.
const QStringList kVersions = {"98-1", "98-2", "00-1", "02-1", "02-2", "05-1", "05-2", "07-1", "08-1",
                               "08-2", "09-1", "11-1", "11-2", "12-1", "12-2", "13-1", "14-1", "14-2",
                               "15-1", "17-1", "17-2", "18-1", "19-1", "21-1", "22-1", "23-1",
                               "24-1", "25-1", "26-1"};

// Gives -1 for a version not in the list, which would sort before 98-1. main rejects such input,
// and a version literal used in a comparison below must be in the list as well.
int versionRank(const QString &v) { return int(kVersions.indexOf(v)); }

// A fixed-width line, columns counting from 1.
class Line {
public:
    explicit Line(int width) : s_(size_t(width), ' ') {}
    // Overwrites the whole field: short text is padded with blanks and long text is cut on the
    // right. put(13, 4, "AB") fills columns 13 to 16 with "AB" and two blanks. A column of 0 is
    // ignored, which is how a layout marks a field it lacks, and a field past the end lengthens
    // the line.
    void put(int from, int width, const std::string &text)
    {
        if (from < 1 || width <= 0)
            return;
        const size_t need = size_t(from - 1 + width);
        if (s_.size() < need)
            s_.resize(need, ' ');
        const size_t n = std::min(text.size(), size_t(width));
        std::memcpy(&s_[size_t(from - 1)], text.data(), n);
        std::memset(&s_[size_t(from - 1) + n], ' ', size_t(width) - n);
    }
    // Pads with zeros on the left, so 42 in width 5 becomes "00042". A value with too many digits
    // would lose its last ones in put(), so callers reduce large counts first.
    void putNumber(int from, int width, long long value)
    {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%0*lld", width, value);
        put(from, width, buf);
    }
    const std::string &text() const { return s_; }

private:
    std::string s_;
};

// The three ZIP digits of an area need not equal those in its SCF or ADC line: 941 is served by
// SCF 940.
struct Area {
    const char *zip3;
    const char *city;
    const char *state;
    const char *scf;
    const char *adc;
};

const Area kAreas[] = {
    {"606", "CHICAGO", "IL", "SCF CHICAGO IL 606", "ADC CHICAGO IL 606"},
    {"100", "NEW YORK", "NY", "SCF NEW YORK NY 100", "ADC NEW YORK NY 100"},
    {"941", "SAN FRANCISCO", "CA", "SCF SAN FRANCISCO CA 940", "ADC SAN FRANCISCO CA 940"},
    {"303", "ATLANTA", "GA", "SCF ATLANTA GA 303", "ADC ATLANTA GA 303"},
    {"752", "DALLAS", "TX", "SCF DALLAS TX 752", "ADC DALLAS TX 752"},
    {"200", "WASHINGTON", "DC", "SCF WASHINGTON DC 200", "ADC WASHINGTON DC 200"},
    {"021", "BOSTON", "MA", "SCF BOSTON MA 021", "ADC BOSTON MA 021"},
    {"981", "SEATTLE", "WA", "SCF SEATTLE WA 980", "ADC SEATTLE WA 980"},
    {"850", "PHOENIX", "AZ", "SCF PHOENIX AZ 850", "ADC PHOENIX AZ 850"},
    {"331", "MIAMI", "FL", "SCF MIAMI FL 331", "ADC MIAMI FL 331"},
    {"432", "COLUMBUS", "OH", "SCF COLUMBUS OH 432", "ADC COLUMBUS OH 430"},
    {"554", "MINNEAPOLIS", "MN", "SCF MINNEAPOLIS MN 554", "ADC MINNEAPOLIS MN 553"},
};
constexpr int kAreaCount = int(sizeof kAreas / sizeof kAreas[0]);

// Segments alternate between two mailings; each has its own mailer ID, of
// six digits (never beginning with 9) or of nine (always beginning with 9).
struct Shape {
    bool flats;            // Standard flats, else First-Class letters
    const char *mailerId;
};

// Depends on the segment number alone, so the containers and the segment record agree without
// sharing state. Segments 2, 5, 8 and so on are flats; odd segments have the six-digit mailer ID
// and even ones the nine-digit ID. Segment 2 is thus flats with a nine-digit ID, and segment 3
// letters with a six-digit one.
Shape segmentShape(int segment)
{
    return {segment % 3 == 2, segment % 2 ? "412345" : "901234567"};
}

// Must stay at four characters: it fills a four-column header field and, with "P" and seven
// digits, the 12 columns of a pallet's unique ID.
constexpr const char *kProviderCode = "BNCH";

// One container as the builder hands it out. area points into kAreas, which lasts for the whole
// program, so copies may outlive the builder's loop. fiveDigit and the length of zip must change
// together, since the destination and content lines go by the flag and zip5() by the length.
struct Container {
    char type = 'T';
    std::string id;
    std::string display;
    std::string parent; // blank when none
    std::string segment;
    std::string zip;    // 5 digits, or 3 digits for 3-digit containers
    std::string level;  // Mail.Dat level
    std::string uniqueId;
    long pieces = 0;
    const Area *area = nullptr;
    bool fiveDigit = false;
    Shape shape{};
};

// Keeps IDs unique within six characters by putting a letter in front from one million on: 999999
// stays "999999", 1000000 becomes "A00000" and 1234567 becomes "C34567". The letters last up to
// 3599999, which is why main limits the container count to 3500000.
std::string containerId(long n)
{
    char buf[32];
    if (n < 1000000)
        std::snprintf(buf, sizeof buf, "%06ld", n);
    else
        std::snprintf(buf, sizeof buf, "%c%05ld", char('A' + (n - 1000000) / 100000), n % 100000);
    return buf;
}

// Pads with zeros but does not cut: digits(7, 4) is "0007", while a longer number comes out longer
// than width. Callers that need a fixed length take the remainder first.
std::string digits(long long v, int width)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%0*lld", width, v);
    return buf;
}

// The generator keeps one open mother pallet at a time and fills it with
// a handful of trays or sacks before it starts the next one.
class JobBuilder {
public:
    JobBuilder(QString version, long total) : version_(std::move(version)), total_(total) {}

    // Hands containers to sink one by one in the order they are to be written. n is the number of
    // the last container made, and step, its value at the start of a round, decides area, kind and
    // sizes, so the same total gives the same job. The reference passed to sink is good only
    // during the call.
    template <class Emit>
    void run(Emit sink)
    {
        long n = 0;
        long inSegment = 0;
        int segment = 1;
        // At least 1000 containers a segment, and about 20 segments for large jobs: a total of
        // 100000 gives 5000 each. A segment is closed only between rounds, so a pallet and its
        // children stay in one segment, which may run slightly over this number.
        long perSegment = std::max(1000L, total_ / 20);
        while (n < total_) {
            const long step = n;
            const Area &area = kAreas[(step / 37) % kAreaCount];
            // Kinds 0 to 7 make a mother pallet with children, 8 a pallet that carries nothing and
            // 9 a loose tray. For step 60, 60 / 7 is 8, so an empty pallet follows.
            const int kind = int((step / 7) % 10);
            const std::string seg = digits(segment, 4);
            const Shape shape = segmentShape(segment);
            // letters travel in 2-foot, 1-foot and EMM trays; flats in flat
            // trays and sacks
            const char *childTypes = shape.flats ? "FSF1F" : "TTOTE";
            // A mother pallet needs room for itself and one child. When a single container is
            // left, kinds 0 to 7 fall through to the last branch and it becomes a loose tray.
            if (kind < 8 && total_ - n >= 2) {
                // a mother pallet with trays or sacks; the pallet's own
                // record comes first or, every third pallet, after its children
                const long children = std::min<long>(total_ - n - 1, 4 + (step % 9));
                // an SCF pallet: its trays and sacks are for 5-digit and
                // 3-digit areas within it
                Container pallet = make('P', ++n, seg, shape, area, "");
                // make() may have chosen a 5-digit ZIP from the pallet's number; a mother pallet
                // serves the whole area, so flag and ZIP are both set back to three digits.
                pallet.fiveDigit = false;
                pallet.zip = area.zip3;
                pallet.level = (step % 3 == 0) ? "M" : "G";
                std::vector<Container> kids;
                for (long c = 0; c < children; ++c) {
                    ++n;
                    // n and c both grow, so the index moves on by 2 and five children in a row
                    // visit all five letters. In the first group the children numbered 2 to 6 get
                    // indexes 2, 4, 1, 3 and 0.
                    Container k = make(childTypes[(n + c) % 5], n, seg, shape, area, pallet.id);
                    kids.push_back(k);
                    // The children are collected before anything is sent because the pallet's
                    // piece count must be complete even when its record goes first.
                    pallet.pieces += k.pieces;
                }
                // Steps 14 to 20, for example, give 2 here and write the children first, so
                // readers also meet a child whose parent has not appeared yet.
                if ((step / 7) % 3 == 2) {
                    for (auto &k : kids) sink(k);
                    sink(pallet);
                } else {
                    sink(pallet);
                    for (auto &k : kids) sink(k);
                }
                inSegment += children + 1;
            } else if (kind == 8) {
                Container p = make('P', ++n, seg, shape, area, "");
                p.level = "J";
                sink(p);
                inSegment += 1;
            } else {
                // Index 0 or 2 gives letter segments "T" or "O"; both positions hold "F" for
                // flats.
                sink(make(childTypes[step % 2 ? 0 : 2], ++n, seg, shape, area, ""));
                inSegment += 1;
            }
            if (inSegment >= perSegment) {
                ++segment;
                inSegment = 0;
            }
        }
        // When the last round filled a segment exactly, the number has already moved on to one
        // without containers, which must not be counted.
        segments_ = segment - (inSegment == 0 ? 1 : 0);
    }
    int segments() const { return std::max(1, segments_); }

private:
    Container make(char type, long n, const std::string &seg, const Shape &shape, const Area &area,
                   const std::string &parent)
    {
        Container c;
        c.type = type;
        c.shape = shape;
        // Only pallets advance this counter, so the first one gets "BNCHP0000001" whatever its
        // container number.
        if (type == 'P') // provider code, "P", the job's pallet count
            c.uniqueId = std::string(kProviderCode) + "P" + digits(++pallets_, 7);
        c.id = containerId(n);
        // Equal to the ID below one million; after that it wraps, so container 1234567 shows
        // "234567" and display IDs can repeat.
        c.display = digits(n % 1000000, 6);
        c.parent = parent;
        c.segment = seg;
        c.area = &area;
        // The same remainder chooses the level below: 0 and 1 are the 5-digit cases and take the
        // first two entries of the level tables. Container 7 has remainder 2, so it gets a 3-digit
        // ZIP and tray level "D".
        c.fiveDigit = (n % 5) < 2;
        c.zip = c.fiveDigit ? std::string(area.zip3) + digits(n % 100, 2) : std::string(area.zip3);
        static const char *trayLevels[] = {"B", "C", "D", "E", "F"};
        static const char *sackLevels[] = {"A", "B", "D", "E", "G"};
        c.level = (type == 'S' || (type >= '1' && type <= '5')) ? sackLevels[n % 5] : trayLevels[n % 5];
        // Ranges from 150 to 549; container 10 has 150 + 370 = 520.
        c.pieces = 150 + (n * 37) % 400;
        return c;
    }

    QString version_;
    long total_;
    int segments_ = 1;
    long pallets_ = 0;
};

bool isPallet(char t) { return t == 'P' || t == 'M' || t == 'Z'; }

// A 5-digit container reads like "CHICAGO IL 60601"; the others use the area's SCF line.
std::string destLine1(const Container &c)
{
    if (isPallet(c.type))
        return c.fiveDigit ? std::string(c.area->city) + " " + c.area->state + " " + c.zip : c.area->scf;
    if (c.fiveDigit)
        return std::string(c.area->city) + " " + c.area->state + " " + c.zip;
    return c.area->scf;
}

// Content line and CIN of the labeling lists for the container's class,
// shape, level and kind.
struct Content {
    const char *line;
    const char *cin;
};

// Text and CIN come as a pair so that the printed content line and the barcode of a container
// cannot disagree. In letter segments pallets share the tray entries; only flats have entries of
// their own for pallets.
Content content(const Container &c)
{
    if (c.shape.flats) {
        if (isPallet(c.type))
            return c.fiveDigit ? Content{"STD FLTS BC/NBC 5D", "620"} : Content{"STD FLTS BC/NBC SCF", "622"};
        return c.fiveDigit ? Content{"STD FLT 5D BC", "590"} : Content{"STD FLT 3D BC", "592"};
    }
    return c.fiveDigit ? Content{"FCM LTR 5D BC", "230"} : Content{"FCM LTR 3D BC", "231"};
}

std::string contents1(const Container &c) { return content(c).line; }

// 1 letters, 2 flats: the second digit of the lists' processing code.
char processingCode(const Container &c) { return c.shape.flats ? '2' : '1'; }

// The barcodes need five digits, so a 3-digit ZIP is filled up with zeros: "606" becomes "60600".
std::string zip5(const Container &c) { return c.zip.size() == 5 ? c.zip : c.zip + "00"; }

// For a 3-digit Chicago letter tray with the six-digit mailer ID and serial 42 the parts are
// 60600, 231, 1, 412345, 00000042 and 0, together "606002311412345000000420".
std::string barcode24(const Container &c, long serial)
{
    // The serial of a 6-digit mailer ID keeps "000" in front, so that its
    // characters 16-18 tell it from a 9-digit one.
    const std::string mailerId = c.shape.mailerId;
    // The remainder keeps the serial within five digits, the room left beside a nine-digit mailer
    // ID, so serials start over after 99999. Either way mailer ID and serial take 14 digits
    // together.
    const std::string serialText = mailerId.size() == 6 ? digits(serial % 100000, 8) : digits(serial % 100000, 5);
    const char labelType = '0'; // printed by the mailer
    return zip5(c) + content(c).cin + processingCode(c) + mailerId + serialText + labelType;
}

// The 10-digit code: ZIP, CIN and the 2-digit processing code.
std::string barcode10(const Container &c)
{
    // The same tray gives 60600, 231 and 01, that is "6060023101".
    return zip5(c) + content(c).cin + "0" + processingCode(c);
}

// Letter trays are the automation trays that print with the zebra stripe.
bool zebra(const Container &c) { return !c.shape.flats && !isPallet(c.type); }

// Columns of the container summary and label records by version; every
// position here is absolute.
struct CsmLayout {
    bool twoTypeColumns;
    int id, display, zip, level, entry, parent; // parent 0: 98-x columns 44-57
    int ship, copies, pieces, weight, weightWidth, unique;
    int dest, bc24, bc10, zebraCol;             // dest 0: labels come from the CLR file
    int length;
};

// Chooses the columns in two separate chains: the first places the identifying fields, the second
// the rest and the line length. Both test from newest to oldest, so the order of the branches
// matters. Version 09-1 takes its first group from the 08-1 branch but has a second group of its
// own.
CsmLayout csmLayout(const QString &v)
{
    const int r = versionRank(v);
    // Value initialization sets every column to 0, so a branch names only the fields its version
    // has; csmLine() and put() leave out the rest.
    CsmLayout l{};
    if (r >= versionRank("11-1")) {
        l.twoTypeColumns = true;
        l.id = 15; l.display = 21; l.zip = 36; l.level = 42; l.entry = 44; l.parent = 70;
    } else if (r >= versionRank("08-1")) {
        l.id = 14; l.display = 20; l.zip = 35; l.level = 41; l.entry = 43; l.parent = 68;
    } else if (r >= versionRank("00-1")) {
        l.id = 14; l.display = 20; l.zip = 35; l.level = 41; l.entry = 43; l.parent = 60;
    } else {
        l.id = 14; l.display = 0; l.zip = 20; l.level = 26; l.entry = 28; l.parent = 0;
    }
    // A version without a branch of its own uses the nearest older one: 22-1 lands here and 17-2
    // in the 15-1 branch. The tests for equality are for layouts that hold for one version only;
    // 14-1 passes the 14-2 test and ends in the 11-2 branch.
    if (r >= versionRank("21-1")) {
        l.ship = 113; l.copies = 200; l.pieces = 208; l.weight = 216; l.weightWidth = 12; l.unique = 228;
        l.dest = 416; l.bc24 = 368; l.length = 600;
    } else if (r >= versionRank("18-1")) {
        l.ship = 103; l.copies = 190; l.pieces = 198; l.weight = 206; l.weightWidth = 12; l.unique = 218;
        l.dest = 406; l.bc24 = 358; l.length = 590;
    } else if (r >= versionRank("15-1")) {
        l.ship = 103; l.copies = 177; l.pieces = 185; l.weight = 193; l.weightWidth = 12; l.unique = 205;
        l.dest = 394; l.bc24 = 346; l.length = 580;
    } else if (r == versionRank("14-2")) {
        l.ship = 103; l.copies = 177; l.pieces = 185; l.weight = 193; l.weightWidth = 12; l.unique = 205;
        l.dest = 370; l.bc24 = 346; l.length = 560;
    } else if (r >= versionRank("11-2")) {
        l.ship = 103; l.copies = 206; l.pieces = 214; l.weight = 222; l.weightWidth = 12; l.unique = 234;
        l.dest = 439; l.bc24 = 405; l.bc10 = 429; l.length = 620;
    } else if (r == versionRank("11-1")) {
        l.ship = 103; l.copies = 206; l.pieces = 214; l.weight = 222; l.weightWidth = 5; l.unique = 227;
        l.dest = 424; l.bc24 = 390; l.bc10 = 414; l.length = 610;
    } else if (r == versionRank("09-1")) {
        l.ship = 101; l.copies = 204; l.pieces = 212; l.weight = 220; l.weightWidth = 5; l.unique = 225;
        l.dest = 422; l.bc24 = 388; l.bc10 = 412; l.length = 610;
    } else if (r >= versionRank("08-1")) {
        l.ship = 101; l.copies = 165; l.pieces = 173; l.weight = 181; l.weightWidth = 5; l.unique = 186;
        l.dest = 349; l.bc24 = 315; l.bc10 = 339; l.zebraCol = 314; l.length = 530;
    } else if (r >= versionRank("05-1")) {
        l.ship = 93; l.copies = 139; l.pieces = 147; l.weight = 155; l.weightWidth = 5; l.unique = 160;
        l.dest = 334; l.bc24 = 300; l.bc10 = 324; l.zebraCol = 299; l.length = 520;
    } else if (r >= versionRank("00-1")) {
        // From here down dest stays 0, so the label text goes to the CLR file. The limit must
        // match oldVersion in main, which decides whether that file is written.
        l.ship = 93; l.copies = 139; l.pieces = 147; l.weight = 155; l.weightWidth = 5; l.unique = 160;
        l.length = 300;
    } else {
        l.ship = 85; l.copies = 131; l.pieces = 139; l.weight = 147; l.weightWidth = 5; l.unique = 152;
        l.length = 200;
    }
    return l;
}

// Builds one container summary record. mother matters only for layouts without a parent column,
// and serial only for the 24-digit code, so both are unused for some records.
std::string csmLine(const QString &v, const std::string &job, const Container &c, const Container *mother,
                    long serial)
{
    const CsmLayout l = csmLayout(v);
    Line line(l.length);
    line.put(1, 8, job);
    line.put(9, 4, c.segment);
    if (l.twoTypeColumns)
        line.put(13, 2, std::string(1, c.type));
    else
        line.put(13, 1, std::string(1, c.type));
    line.put(l.id, 6, c.id);
    if (l.display)
        line.put(l.display, 6, c.display);
    line.put(l.zip, 6, c.zip);
    line.put(l.level, 2, c.level);
    // The entry point is the area's three digits with "99" added, such as "60699".
    line.put(l.entry, 6, std::string(c.area->zip3) + "99");
    if (l.parent)
        line.put(l.parent, 6, c.parent);
    else if (mother) {
        // The mother pallet's display ID, ZIP and "ME" fill columns 44 to 57 of the child's
        // record. Without a mother these columns stay blank.
        line.put(44, 6, mother->display);
        line.put(50, 6, mother->zip);
        line.put(56, 2, "ME");
    }
    line.put(l.ship, 8, "20240315");
    line.putNumber(l.copies, 8, c.pieces);
    line.putNumber(l.pieces, 8, c.pieces);
    // The unit follows the width of the column: 320 pieces are written as 400000 in the 12-column
    // field and as 40 in the 5-column one.
    line.putNumber(l.weight, l.weightWidth, l.weightWidth == 12 ? c.pieces * 1250LL : c.pieces / 8);
    line.put(l.unique, 12, c.uniqueId);
    // The label fields follow each other without gaps from dest on, so one column number places
    // them all; they take 180 columns in total.
    if (l.dest) {
        line.put(l.dest, 30, destLine1(c));
        line.put(l.dest + 30, 30, "");
        line.put(l.dest + 60, 30, contents1(c));
        line.put(l.dest + 90, 20, isPallet(c.type) ? "" : "IMB");
        line.put(l.dest + 110, 30, std::string("FROM ") + "CAROL STREAM IL 60188");
        line.put(l.dest + 140, 40, "");
        // Pallets get no barcode, and their columns keep the blanks the line started with.
        if (!isPallet(c.type))
            line.put(l.bc24, 24, barcode24(c, serial));
        if (l.bc10 && !isPallet(c.type))
            line.put(l.bc10, 10, barcode10(c));
        if (l.zebraCol && zebra(c))
            line.put(l.zebraCol, 1, "Z");
    }
    return line.text();
}

// Builds the label record that goes with a summary record of the older versions. The barcode field
// is 12 columns wide for a 10-digit code, and stays blank for pallets.
std::string clrLine(const QString &v, const std::string &job, const Container &c)
{
    Line line(352);
    line.put(1, 8, job);
    const std::string bc = isPallet(c.type) ? std::string() : barcode10(c);
    // From 00-1 on the container ID alone follows the job ID; 98-x records carry segment and type
    // as well, which shifts the text fields by five columns.
    if (versionRank(v) >= versionRank("00-1")) {
        line.put(9, 6, c.id);
        line.put(15, 30, destLine1(c));
        line.put(75, 30, contents1(c));
        line.put(125, 30, "FROM CAROL STREAM IL 60188");
        // 00-1 and the later versions differ only in the place of the code and the stripe mark,
        // which sits in the column just before the code.
        if (v == "00-1") {
            line.put(186, 12, bc);
            if (zebra(c))
                line.put(185, 1, "B");
        } else {
            line.put(196, 12, bc);
            if (zebra(c))
                line.put(195, 1, "B");
        }
    } else {
        line.put(9, 4, c.segment);
        line.put(13, 1, std::string(1, c.type));
        line.put(14, 6, c.id);
        line.put(20, 30, destLine1(c));
        line.put(80, 30, contents1(c));
        line.put(130, 30, "FROM CAROL STREAM IL 60188");
        line.put(190, 12, bc);
    }
    return line.text();
}

// Builds the single header record. It needs the final segment count, so it can be made only after
// the builder has run.
std::string headerLine(const QString &v, const std::string &job, int segments, long containers)
{
    const int r = versionRank(v);
    Line line(r >= versionRank("02-1") ? 800 : 450);
    line.put(1, 8, job);
    line.put(9, 4, v.toStdString());
    if (r >= versionRank("02-1")) {
        line.put(17, 1, "C");
        line.put(26, 25, "BENCH-" + job);
        line.put(51, 30, "SPRING CATALOG DROP");
        line.put(81, 30, "CRATELINE BENCH");
        line.put(111, 4, kProviderCode);
        line.put(115, 30, "PAT ROWE");
        line.put(145, 10, "6305550142");
        if (r >= versionRank("14-2")) {
            line.put(215, 8, "20240314");
            line.put(223, 5, "14:30");
        } else {
            line.put(155, 8, "20240314");
            line.put(163, 5, "14:30");
        }
        // the segment count moved 5 columns in 17-1
        const int segCount = r >= versionRank("17-1") ? 233 : 228;
        line.putNumber(segCount, 6, segments);
        line.put(segCount + 6, 1, "O");
        // This count moved twice: column 263 up to 11-2, 270 from 12-1 and 275 from 17-1.
        const int csmCount = r >= versionRank("17-1") ? 275 : r >= versionRank("12-1") ? 270 : 263;
        // The field has six columns, so only the last six digits are kept: 1234567 containers are
        // written as 234567.
        line.putNumber(csmCount, 6, containers % 1000000);
        line.put(csmCount + 6, 1, "O");
        if (r <= versionRank("02-2")) {
            line.putNumber(263, 6, containers % 1000000);
            line.put(269, 1, "O");
        }
    } else {
        line.put(13, 8, job);
        line.put(21, 30, "SPRING CATALOG DROP");
        line.put(51, 30, "CRATELINE BENCH");
        line.put(81, 4, kProviderCode);
        line.put(85, 30, "PAT ROWE");
        line.put(115, 10, "6305550142");
        line.put(125, 30, "CAROL STREAM IL     601881234");
        line.put(155, 8, "20240314");
        line.put(163, 5, "14:30");
        line.putNumber(228, 6, segments);
        line.putNumber(256, 6, containers % 1000000);
        line.putNumber(263, 6, containers % 1000000);
        if (v == "00-1")
            line.put(382, 1, "C");
    }
    return line.text();
}

// Takes class and shape from segmentShape(), the same source the containers use, so the segment
// record matches its containers. The facility name and ZIP sit at different columns by version,
// and versions before 02-1 get neither.
std::string segmentLine(const QString &v, const std::string &job, int segment)
{
    const int r = versionRank(v);
    Line line(r >= versionRank("02-1") ? 320 : 130);
    line.put(1, 8, job);
    line.put(9, 4, digits(segment, 4));
    const bool flats = segmentShape(segment).flats;
    line.put(13, 60, "SEGMENT " + std::to_string(segment) + (flats ? " STANDARD FLATS" : " FIRST-CLASS LETTERS"));
    line.put(73, 1, flats ? "3" : "1");
    line.put(74, 2, flats ? "FL" : "LT");
    if (r >= versionRank("14-2")) {
        line.put(88, 30, "CAROL STREAM P&DC");
        line.put(118, 9, "601889998");
    } else if (r >= versionRank("08-1")) {
        line.put(107, 30, "CAROL STREAM P&DC");
        line.put(137, 9, "601889998");
    } else if (r >= versionRank("02-1")) {
        line.put(108, 30, "CAROL STREAM P&DC");
        line.put(138, 9, "601889998");
    }
    return line.text();
}

// Collects lines in memory and writes them in large blocks. close() must be called to finish a
// file: it writes the rest of the buffer and reports whether any write since open() fell short,
// because line() itself returns nothing.
class Out {
public:
    bool open(const QString &path)
    {
        f_.setFileName(path);
        if (!f_.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            std::fprintf(stderr, "make_maildat: cannot write %s: %s\n", qPrintable(path),
                         qPrintable(f_.errorString()));
            return false;
        }
        buf_.reserve(1 << 20);
        return true;
    }
    void line(const std::string &s)
    {
        buf_ += s;
        buf_ += "\r\n";
        if (buf_.size() > (1 << 20))
            flush();
    }
    bool close()
    {
        flush();
        f_.close();
        return ok_;
    }

private:
    void flush()
    {
        if (!buf_.empty() && f_.write(buf_.data(), qint64(buf_.size())) != qint64(buf_.size()))
            ok_ = false;
        // Emptied even after a failed write, so the buffer does not keep growing; ok_ remembers
        // the failure until close().
        buf_.clear();
    }
    QFile f_;
    std::string buf_;
    bool ok_ = true;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    p.setApplicationDescription("Writes a synthetic Mail.Dat job.");
    p.addHelpOption();
    p.addOption({"version", "Mail.Dat version code, e.g. 23-1.", "V", "23-1"});
    p.addOption({"containers", "Number of containers.", "N", "1000"});
    p.addOption({"out", "Base path; BASE.hdr and its siblings are written.", "BASE"});
    p.addOption({"job", "Mail.Dat job ID (8 characters).", "ID", "BENCH001"});
    p.process(app);

    const QString version = p.value("version");
    // Checked first because the layout functions rely on a version with a valid rank.
    if (!kVersions.contains(version)) {
        std::fprintf(stderr, "make_maildat: unknown version %s (one of %s)\n", qPrintable(version),
                     qPrintable(kVersions.join(' ')));
        return 2;
    }
    bool ok = false;
    const long containers = p.value("containers").toLong(&ok);
    // The upper limit follows from containerId(), whose leading letter reaches "Z" at 3500000.
    if (!ok || containers < 1 || containers > 3500000) {
        std::fprintf(stderr, "make_maildat: --containers must be 1 to 3500000\n");
        return 2;
    }
    const QString base = p.value("out");
    if (base.isEmpty()) {
        std::fprintf(stderr, "make_maildat: --out BASE is required\n");
        return 2;
    }
    // The job ID has eight columns in each record, so a longer one is cut once here and is the
    // same in all files.
    const std::string job = p.value("job").left(8).toStdString();
    const bool oldVersion = versionRank(version) <= versionRank("02-2");

    Out csm, clr;
    if (!csm.open(base + ".CSM") || (oldVersion && !clr.open(base + ".CLR")))
        return 1;

    JobBuilder builder(version, containers);
    long serial = 0;
    const bool v98 = versionRank(version) < versionRank("00-1");
    // 98-x carries the mother pallet in each child's own record.
    std::vector<Container> pendingKids;
    // A copy, not a pointer, because the builder's container is gone after the callback returns.
    // One is enough, as the builder finishes a pallet's group before it starts the next.
    Container lastPallet;
    builder.run([&](const Container &c) {
        // Counted for a held child too, which gets a fresh serial when it is written. With three
        // held children using 1 to 3, the pallet takes 4 and the children 5 to 7, so numbers are
        // skipped but not given twice.
        ++serial;
        const Container *mother = nullptr;
        if (v98 && !c.parent.empty() && lastPallet.id == c.parent)
            mother = &lastPallet;
        if (v98 && !c.parent.empty() && !mother) {
            // children written before their pallet: hold them until it comes
            pendingKids.push_back(c);
            return;
        }
        csm.line(csmLine(version, job, c, mother, serial));
        if (oldVersion)
            clr.line(clrLine(version, job, c));
        if (isPallet(c.type)) {
            lastPallet = c;
            // Only the children of this pallet can be waiting, since the builder sends them
            // directly before it. They are written after the pallet, each with its ID and ZIP.
            for (const Container &k : pendingKids) {
                csm.line(csmLine(version, job, k, &lastPallet, ++serial));
                if (oldVersion)
                    clr.line(clrLine(version, job, k));
            }
            pendingKids.clear();
        }
    });
    const int segments = builder.segments();

    Out hdr, seg;
    if (!hdr.open(base + ".hdr") || !seg.open(base + ".SEG"))
        return 1;
    // Written after the containers because the number of segments is known only once the builder
    // has finished.
    hdr.line(headerLine(version, job, segments, containers));
    for (int s = 1; s <= segments; ++s)
        seg.line(segmentLine(version, job, s));
    const bool written = hdr.close() && seg.close() && csm.close() && (!oldVersion || clr.close());
    if (!written) {
        std::fprintf(stderr, "make_maildat: write failed\n");
        return 1;
    }
    std::printf("version=%s containers=%ld segments=%d header=%s.hdr\n", qPrintable(version), containers,
                segments, qPrintable(base));
    return 0;
}
