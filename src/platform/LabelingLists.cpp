#include "platform/LabelingLists.h"

#include "platform/DayNumbers.h"
#include "platform/Text.h"
#include "platform/LabelingListsFiles.h"
#include "platform/UspsListFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>
#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <functional>
#include <set>
#include <stdexcept>
#include <variant>

Q_LOGGING_CATEGORY(lcLists, "crateline.labelinglists")

namespace {

constexpr int kSchemaVersion = 2;

struct FileSpec {
    const char *name;
    QStringList columns;
};

const std::vector<FileSpec> &fileSpecs()
{
    static const std::vector<FileSpec> specs = {
        {"version.txt", {"VERSION"}},
        {"dates.txt", {"LIST", "NAME", "PUBLICATION", "EFFECTIVE", "MANDATORY", "EXPIRATION"}},
        {"classes.txt", {"MAILCLASSID", "CLS", "CLSNO"}},
        {"types.txt", {"MAILTYPEID", "CLS", "TYPE"}},
        {"sorts.txt", {"MAILSORTID", "CLS", "TYPE", "SORTATION", "PALLETCODE"}},
        {"subtypes.txt", {"MAILSUBTYPEID", "CLS", "TYPE", "SORTATION", "SUBTYPE", "PALLETCODE"}},
        {"cins.txt", {"CINID", "CLS", "TYPE", "SORTATION", "SUBTYPE", "PALLETCODE", "DIGITS",
                      "CONTENTS", "PCODE", "CIN", "LLCSZRECORDTYPE", "ZIPFROM", "APPENDZIP",
                      "ISMXD", "ISZEBRA", "FOOTNOTE", "VENDORCODE", "CONDITION", "DMM",
                      "ADJLLCSZRECORDTYPE"}},
        {"destinations.txt", {"ZIP3", "3DGS", "SCF", "ADC", "AADC", "NDC"}},
        {"cities.txt", {"ZIPCODE", "CITY", "STATEID", "ZIPTAG"}},
        {"schemes.txt", {"RECORDTYPE", "ZIPTAG", "DESTINATION", "ZIPCODES"}},
        {"states.txt", {"STATEID", "STATENAME"}},
        {"act.txt", {"ZIP", "CODE"}},
    };
    return specs;
}

// A failure while building the cache from the list files.
struct BuildError : std::runtime_error {
    BuildError(int32_t n, const QString &m) : std::runtime_error(m.toStdString()), no(n), msg(m) {}
    int32_t no;
    QString msg;
};

// Field access of one record with the checks of its column.
class Fields {
public:
    Fields(const ListFileTable &t, size_t row) : t_(t), row_(row) {}

    QString text(const char *column, int width) const
    {
        const QString v = raw(column);
        if (v.size() > width)
            bad(column, QStringLiteral("longer than %1 characters").arg(width));
        return v;
    }
    int32_t number(const char *column, int32_t lo = 0, int32_t hi = INT32_MAX) const
    {
        const QString v = raw(column);
        if (v.isEmpty())
            return 0;
        bool ok = false;
        const qlonglong n = v.toLongLong(&ok);
        if (!ok || n < lo || n > hi)
            bad(column, QStringLiteral("not a number from %1 to %2").arg(lo).arg(hi));
        return int32_t(n);
    }
    int32_t date(const char *column) const
    {
        const QString v = raw(column);
        if (v.isEmpty())
            return 0;
        const QDate d = QDate::fromString(v, Qt::ISODate);
        if (!d.isValid())
            bad(column, QStringLiteral("not a date of the form YYYY-MM-DD"));
        return DayNumbers::fromDate(d);
    }
    QString zip(const char *column, bool allowBlank) const
    {
        const QString v = raw(column);
        if (v.isEmpty() && allowBlank)
            return v;
        if (!isZip(v))
            bad(column, QStringLiteral("not a 3- or 5-digit ZIP"));
        return v;
    }
    DestinationLine destination(const char *column) const
    {
        DestinationLine d;
        if (!parseDestinationLine(raw(column), d))
            bad(column, QStringLiteral("not a destination line such as \"ADC CHICAGO IL 606\""));
        if (d.city.size() > 30)
            bad(column, QStringLiteral("its city is longer than 30 characters"));
        return d;
    }
    QString raw(const char *column) const
    {
        const int c = t_.column(QString::fromLatin1(column));
        return c < 0 ? QString() : t_.rows[row_][c];
    }
    [[noreturn]] void bad(const char *column, const QString &why) const
    {
        throw BuildError(LabelingLists::BadListFile,
                         QStringLiteral("%1, line %2: %3 \"%4\" is %5")
                             .arg(t_.fileName).arg(t_.lineNumbers[row_])
                             .arg(QString::fromLatin1(column), raw(column), why));
    }
    static bool isZip(const QString &v)
    {
        return (v.size() == 3 || v.size() == 5) && text::allDigits(v);
    }

private:
    const ListFileTable &t_;
    size_t row_;
};

std::string s(const QString &v) { return v.toStdString(); }
QString q(const SQLite::Column &c) { return QString::fromStdString(c.getString()); }

QString firstChars(const QString &v, int n) { return v.trimmed().left(n); }

const char *kListTables[] = {"version", "dates", "classes", "types", "sorts", "subtypes",
                             "cins", "llcsz", "states", "act", "sources"};

void createSchema(SQLite::Database &db)
{
    for (const char *t : kListTables)
        db.exec(std::string("DROP TABLE IF EXISTS ") + t);
    db.exec("CREATE TABLE version (text TEXT NOT NULL)");
    db.exec("CREATE TABLE dates (list INTEGER PRIMARY KEY, name TEXT, publication INTEGER,"
            " effective INTEGER, mandatory INTEGER, expiration INTEGER)");
    db.exec("CREATE TABLE classes (id INTEGER, cls TEXT, clsno INTEGER)");
    db.exec("CREATE TABLE types (id INTEGER, cls TEXT, type TEXT)");
    db.exec("CREATE TABLE sorts (id INTEGER, cls TEXT, type TEXT, sortation TEXT,"
            " palletcode INTEGER)");
    db.exec("CREATE TABLE subtypes (id INTEGER, cls TEXT, type TEXT, sortation TEXT,"
            " subtype TEXT, palletcode INTEGER)");
    db.exec("CREATE TABLE cins (id INTEGER, cls TEXT, type TEXT, sortation TEXT, subtype TEXT,"
            " palletcode INTEGER, digits INTEGER, contents TEXT, pcode TEXT, cin TEXT,"
            " rectype TEXT, zipfrom TEXT, appendzip INTEGER, ismxd INTEGER, iszebra INTEGER,"
            " footnote TEXT, vendorcode TEXT, condition TEXT, dmm TEXT, adjrectype TEXT)");
    db.exec("CREATE TABLE llcsz (id INTEGER PRIMARY KEY, recordtype TEXT, zipkey TEXT,"
            " city TEXT, stateid TEXT, zipcode TEXT, ziptag TEXT, condition TEXT, cls TEXT,"
            " origin TEXT, source INTEGER, datesource INTEGER)");
    db.exec("CREATE INDEX llcsz_key ON llcsz (recordtype COLLATE NOCASE, zipkey)");
    db.exec("CREATE TABLE states (ord INTEGER PRIMARY KEY, stateid TEXT, statename TEXT)");
    db.exec("CREATE TABLE act (id INTEGER PRIMARY KEY, ziptext TEXT UNIQUE, code TEXT)");
    db.exec("CREATE TABLE sources (name TEXT PRIMARY KEY, sha1 TEXT)");
    db.exec("CREATE TABLE IF NOT EXISTS act_override (ziptext TEXT PRIMARY KEY, code TEXT)");
    db.exec("CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT)");
}

QString metaValue(SQLite::Database &db, const char *key)
{
    if (!db.tableExists("meta"))
        return {};
    SQLite::Statement st(db, "SELECT value FROM meta WHERE key = ?");
    st.bind(1, key);
    return st.executeStep() ? q(st.getColumn(0)) : QString();
}

void setMeta(SQLite::Database &db, const char *key, const QString &value)
{
    SQLite::Statement st(db, "INSERT OR REPLACE INTO meta (key, value) VALUES (?, ?)");
    st.bind(1, key);
    st.bind(2, s(value));
    st.exec();
}

void insertLlcsz(SQLite::Statement &st, const QString &recordType, const QString &zipKey,
                 const QString &city, const QString &state, const QString &zipCode,
                 const QString &zipTag)
{
    st.reset();
    st.clearBindings();
    st.bind(1, s(recordType));
    st.bind(2, s(zipKey));
    st.bind(3, s(city));
    st.bind(4, s(state));
    st.bind(5, s(zipCode));
    st.bind(6, s(zipTag));
    st.exec();
}

// One column of a cache row, taken from a line of a list file.
using Value = std::variant<int32_t, QString>;
using Column = std::function<Value(const Fields &)>;

Column number(const char *column, int32_t lo = 0, int32_t hi = INT32_MAX)
{
    return [=](const Fields &f) -> Value { return f.number(column, lo, hi); };
}

Column text(const char *column, int width)
{
    return [=](const Fields &f) -> Value { return f.text(column, width); };
}

// Inserts a row for every line of v, its columns bound in order; check
// runs first on each line.
void insertRows(SQLite::Database &db, const ListFileTable &v, const char *sql, const std::vector<Column> &columns,
                const std::function<void(const Fields &)> &check = {})
{
    SQLite::Statement st(db, sql);
    for (size_t r = 0; r < v.rows.size(); ++r) {
        Fields f(v, r);
        if (check)
            check(f);
        st.reset();
        for (size_t c = 0; c < columns.size(); ++c) {
            const Value value = columns[c](f);
            if (const int32_t *n = std::get_if<int32_t>(&value))
                st.bind(int(c) + 1, *n);
            else
                st.bind(int(c) + 1, s(std::get<QString>(value)));
        }
        st.exec();
    }
}

// What a cache is built from: one table per list file (from the user
// folder where it has the file, else from the shipped set), the USPS list
// files of the user folder, and the files' paths and hashes.
struct CacheInput {
    std::vector<ListFileTable> tables;
    std::vector<UspsListFile> usps;
    QStringList paths;
    QStringList hashes;
    QString fingerprint;
};

void insertUsps(SQLite::Statement &ins, const std::vector<UspsListFile> &usps, bool schemes)
{
    for (const UspsListFile &f : usps)
        for (const UspsListEntry &e : f.entries)
            if (e.scheme == schemes)
                insertLlcsz(ins, e.recordType, e.zipKey, e.city, e.state, e.zip, e.zipTag);
}

// The dates of the list groups the USPS files give: the Effective Date is
// the effective and mandatory date, the Grace Date the expiration; where
// two files fall in one group the earlier Grace Date counts.
void insertUspsDates(SQLite::Database &db, const std::vector<UspsListFile> &usps)
{
    SQLite::Statement st(db, "INSERT OR REPLACE INTO dates VALUES (?, ?, 0, ?, ?, ?)");
    for (int group = 1; group <= 3; ++group) {
        const UspsListFile *first = nullptr;
        QStringList names;
        for (const UspsListFile &f : usps) {
            if (f.dateGroup() != group)
                continue;
            names << f.displayName();
            if (!first || f.grace < first->grace)
                first = &f;
        }
        if (!first)
            continue;
        st.reset();
        st.bind(1, group);
        st.bind(2, s(names.join(QStringLiteral(", ")).left(60)));
        st.bind(3, DayNumbers::fromDate(first->effective));
        st.bind(4, DayNumbers::fromDate(first->effective));
        st.bind(5, DayNumbers::fromDate(first->grace));
        st.exec();
    }
}

void buildCache(SQLite::Database &db, const CacheInput &in)
{
    const std::vector<ListFileTable> &t = in.tables;
    // Record types a USPS file gives replace those of the list files.
    std::set<QString> replaced;
    for (const UspsListFile &f : in.usps)
        for (const QString &type : f.recordTypes)
            replaced.insert(type);
    SQLite::Transaction tx(db);
    createSchema(db);
    const auto &specs = fileSpecs();
    auto table = [&](const char *name) -> const ListFileTable & {
        for (size_t i = 0; i < specs.size(); ++i)
            if (qstrcmp(specs[i].name, name) == 0)
                return t[i];
        throw std::logic_error("unknown list file");
    };

    {
        const ListFileTable &v = table("version.txt");
        if (v.rows.empty())
            throw BuildError(LabelingLists::BadListFile,
                             QStringLiteral("version.txt: no version line"));
        SQLite::Statement st(db, "INSERT INTO version (text) VALUES (?)");
        st.bind(1, s(Fields(v, 0).text("VERSION", 40)));
        st.exec();
    }
    {
        const ListFileTable &v = table("dates.txt");
        SQLite::Statement st(db, "INSERT INTO dates VALUES (?, ?, ?, ?, ?, ?)");
        std::set<int> seen;
        for (size_t r = 0; r < v.rows.size(); ++r) {
            Fields f(v, r);
            const int list = f.number("LIST", 1, 3);
            if (!seen.insert(list).second)
                f.bad("LIST", QStringLiteral("given twice"));
            st.reset();
            st.bind(1, list);
            st.bind(2, s(f.text("NAME", 60)));
            st.bind(3, f.date("PUBLICATION"));
            st.bind(4, f.date("EFFECTIVE"));
            st.bind(5, f.date("MANDATORY"));
            st.bind(6, f.date("EXPIRATION"));
            st.exec();
        }
        insertUspsDates(db, in.usps);
    }
    insertRows(db, table("classes.txt"), "INSERT INTO classes VALUES (?, ?, ?)",
               {number("MAILCLASSID"), text("CLS", 40), number("CLSNO", 0, 255)});
    insertRows(db, table("types.txt"), "INSERT INTO types VALUES (?, ?, ?)",
               {number("MAILTYPEID"), text("CLS", 40), text("TYPE", 40)});
    insertRows(db, table("sorts.txt"), "INSERT INTO sorts VALUES (?, ?, ?, ?, ?)",
               {number("MAILSORTID"), text("CLS", 40), text("TYPE", 40), text("SORTATION", 40),
                number("PALLETCODE", 0, 2)});
    insertRows(db, table("subtypes.txt"), "INSERT INTO subtypes VALUES (?, ?, ?, ?, ?, ?)",
               {number("MAILSUBTYPEID"), text("CLS", 40), text("TYPE", 40), text("SORTATION", 40),
                text("SUBTYPE", 40), number("PALLETCODE", 0, 2)});
    const Column zipFrom = [](const Fields &f) -> Value {
        const QString v = f.text("ZIPFROM", 1).toUpper();
        return v.isEmpty() ? QStringLiteral("D") : v;
    };
    insertRows(db, table("cins.txt"),
               "INSERT INTO cins VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
               {number("CINID"), text("CLS", 40), text("TYPE", 40), text("SORTATION", 40), text("SUBTYPE", 40),
                number("PALLETCODE", 0, 2), number("DIGITS", 0, 255), text("CONTENTS", 40), text("PCODE", 2),
                text("CIN", 3), text("LLCSZRECORDTYPE", 10), zipFrom, number("APPENDZIP", 0, 255),
                number("ISMXD", 0, 255), number("ISZEBRA", 0, 255), text("FOOTNOTE", 4), text("VENDORCODE", 1),
                text("CONDITION", 2), text("DMM", 8), text("ADJLLCSZRECORDTYPE", 10)},
               [](const Fields &f) {
                   // Checked before the other fields of the line.
                   const QString v = f.text("ZIPFROM", 1).toUpper();
                   if (v != QLatin1String("D") && v != QLatin1String("O") && !v.isEmpty())
                       f.bad("ZIPFROM", QStringLiteral("neither D nor O"));
               });
    SQLite::Statement ins(db, "INSERT INTO llcsz (recordtype, zipkey, city, stateid, zipcode,"
                              " ziptag, condition, cls, origin, source, datesource)"
                              " VALUES (?, ?, ?, ?, ?, ?, '', '', '', 0, 0)");
    {
        // Before the destination lines, so that a 3-digit scheme wins over
        // the plain 3-digit line of its prefixes.
        insertUsps(ins, in.usps, true);
        const ListFileTable &v = table("schemes.txt");
        for (size_t r = 0; r < v.rows.size(); ++r) {
            Fields f(v, r);
            const QString type = f.text("RECORDTYPE", 10).toUpper();
            if (type != QLatin1String("5DGS") && type != QLatin1String("3DGS"))
                f.bad("RECORDTYPE", QStringLiteral("neither 5DGS nor 3DGS"));
            if (replaced.count(type))
                continue;
            const int width = type == QLatin1String("5DGS") ? 5 : 3;
            const DestinationLine d = f.destination("DESTINATION");
            const QString tag = f.text("ZIPTAG", 20);
            const QStringList zips = f.raw("ZIPCODES").split(QLatin1Char(','), Qt::SkipEmptyParts);
            if (zips.isEmpty())
                f.bad("ZIPCODES", QStringLiteral("empty"));
            for (const QString &z : zips) {
                const QString zip = z.trimmed();
                if (zip.size() != width || !Fields::isZip(zip))
                    f.bad("ZIPCODES", QStringLiteral("not a list of %1-digit ZIPs").arg(width));
                insertLlcsz(ins, type, zip, d.city, d.state, d.zip, tag);
            }
        }
    }
    insertUsps(ins, in.usps, false);
    {
        const ListFileTable &v = table("destinations.txt");
        const char *kinds[] = {"3DGS", "SCF", "ADC", "AADC", "NDC"};
        std::set<QString> seen;
        for (size_t r = 0; r < v.rows.size(); ++r) {
            Fields f(v, r);
            const QString zip3 = f.zip("ZIP3", false);
            if (zip3.size() != 3)
                f.bad("ZIP3", QStringLiteral("not a 3-digit ZIP prefix"));
            if (!seen.insert(zip3).second)
                f.bad("ZIP3", QStringLiteral("listed twice"));
            for (const char *kind : kinds) {
                if (f.raw(kind).isEmpty() || replaced.count(QString::fromLatin1(kind)))
                    continue;
                const DestinationLine d = f.destination(kind);
                insertLlcsz(ins, QString::fromLatin1(kind), zip3, d.city, d.state, d.zip, {});
            }
        }
    }
    {
        const ListFileTable &v = table("cities.txt");
        for (size_t r = 0; r < v.rows.size(); ++r) {
            Fields f(v, r);
            const QString zip = f.zip("ZIPCODE", false);
            if (zip.size() != 5)
                f.bad("ZIPCODE", QStringLiteral("not a 5-digit ZIP"));
            const QString state = f.text("STATEID", 2);
            if (state.size() != 2)
                f.bad("STATEID", QStringLiteral("not a 2-letter state"));
            insertLlcsz(ins, QStringLiteral("CITY"), zip, f.text("CITY", 30), state, zip,
                        f.text("ZIPTAG", 20));
        }
    }
    insertRows(db, table("states.txt"), "INSERT INTO states (stateid, statename) VALUES (?, ?)",
               {text("STATEID", 2), text("STATENAME", 20)});
    {
        const ListFileTable &v = table("act.txt");
        SQLite::Statement st(db, "INSERT INTO act (ziptext, code) VALUES (?, ?)");
        std::set<QString> seen;
        for (size_t r = 0; r < v.rows.size(); ++r) {
            Fields f(v, r);
            const QString zip = f.zip("ZIP", false);
            if (!seen.insert(zip).second)
                f.bad("ZIP", QStringLiteral("listed twice"));
            const QString code = f.text("CODE", 3);
            if (code.size() != 3)
                f.bad("CODE", QStringLiteral("not a 3-character code"));
            st.reset();
            st.bind(1, s(zip));
            st.bind(2, s(code));
            st.exec();
        }
    }
    {
        SQLite::Statement st(db, "INSERT INTO sources (name, sha1) VALUES (?, ?)");
        for (qsizetype i = 0; i < in.paths.size(); ++i) {
            st.reset();
            st.bind(1, s(in.paths[i]));
            st.bind(2, s(in.hashes[i]));
            st.exec();
        }
    }
    setMeta(db, "schema", QString::number(kSchemaVersion));
    setMeta(db, "sources", in.fingerprint);
    tx.commit();
}

bool cacheIsCurrent(SQLite::Database &db, const QString &fingerprint)
{
    return metaValue(db, "schema") == QString::number(kSchemaVersion)
           && metaValue(db, "sources") == fingerprint;
}

// A cache file that holds complete lists, whatever they were built from.
std::unique_ptr<SQLite::Database> openCompleteCache(const QString &path)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return {};
    try {
        auto db = std::make_unique<SQLite::Database>(s(path), SQLite::OPEN_READWRITE, 10000);
        if (metaValue(*db, "schema") != QString::number(kSchemaVersion))
            return {};
        return db;
    } catch (const std::exception &) {
        return {};
    }
}

using ActOverrides = std::vector<std::pair<std::string, std::string>>;

ActOverrides readActOverrides(SQLite::Database *db)
{
    ActOverrides out;
    if (!db)
        return out;
    try {
        if (!db->tableExists("act_override"))
            return out;
        SQLite::Statement st(*db, "SELECT ziptext, code FROM act_override ORDER BY ziptext");
        while (st.executeStep())
            out.emplace_back(st.getColumn(0).getString(), st.getColumn(1).getString());
    } catch (const std::exception &) {
    }
    return out;
}

void writeActOverrides(SQLite::Database &db, const ActOverrides &codes)
{
    SQLite::Statement st(db, "INSERT OR REPLACE INTO act_override (ziptext, code) VALUES (?, ?)");
    for (const auto &[zip, code] : codes) {
        st.reset();
        st.bind(1, zip);
        st.bind(2, code);
        st.exec();
    }
}

// Puts the overrides of db in line with codes (the user's ACT code file).
void syncActOverrides(SQLite::Database &db, const ActOverrides &codes)
{
    if (readActOverrides(&db) == codes)
        return;
    SQLite::Transaction tx(db);
    db.exec("DELETE FROM act_override");
    writeActOverrides(db, codes);
    tx.commit();
}

// The user's ACT code file: "ZIP|CODE" lines, the ZIP as listed (3 or 5
// digits). False with "file, line n: reason" when it cannot be read.
bool readUserActFile(const QString &path, ActOverrides &codes, QString &error)
{
    ListFileTable t;
    const ListFileResult r = readListFile(path, {QStringLiteral("ZIP"), QStringLiteral("CODE")}, t);
    if (!r.ok) {
        error = r.error;
        return false;
    }
    std::map<std::string, std::string> byZip;
    const int zc = t.column(QStringLiteral("ZIP"));
    const int cc = t.column(QStringLiteral("CODE"));
    for (size_t i = 0; i < t.rows.size(); ++i) {
        const QString zip = t.rows[i].value(zc).trimmed();
        const QString code = t.rows[i].value(cc).trimmed();
        if (!((zip.size() == 3 || zip.size() == 5) && text::allDigits(zip)) || code.size() != 3) {
            error = QStringLiteral("%1, line %2: \"%3|%4\" is not a 3- or 5-digit ZIP with a 3-character code")
                        .arg(t.fileName).arg(t.lineNumbers[i]).arg(zip, code);
            return false;
        }
        byZip[s(zip)] = s(code);
    }
    codes.assign(byZip.begin(), byZip.end());
    return true;
}

// Binds the filters, trimmed, to ?1, ?2, ... in order.
void bindTrimmed(SQLite::Statement &st, std::initializer_list<QString> filters)
{
    int i = 0;
    for (const QString &f : filters)
        st.bind(++i, s(f.trimmed()));
}

// Appends a row for every result that read takes (it returns false to pass
// one over); returns how many it appended.
template <typename Row, typename Read>
int32_t readRows(SQLite::Statement &st, std::vector<Row> &queue, Read read)
{
    int32_t added = 0;
    while (st.executeStep()) {
        Row row;
        if (!read(row))
            continue;
        queue.push_back(row);
        ++added;
    }
    return added;
}

// What a list call ends with: its count, or the error that replaces it.
struct Outcome {
    int32_t count = 0;
    int32_t errNo = 0;
    QString errMsg;
};

// Runs fill (which returns its count, or 0 when there is nothing); nothing
// found and a failing cache become the library's errors.
template <typename Fill, typename Nothing>
Outcome attempt(Fill fill, Nothing nothing)
{
    try {
        const int32_t n = fill();
        if (n == 0)
            return {0, LabelingLists::NothingFound, nothing()};
        return {n, 0, {}};
    } catch (const std::exception &e) {
        return {0, LabelingLists::CacheFailed, QString::fromLocal8Bit(e.what())};
    }
}

bool palletMatches(int code, uint8_t palletFlag)
{
    return code == 2 || code == (palletFlag ? 1 : 0);
}

} // namespace

LabelingLists::LabelingLists(Options options) : options_(std::move(options))
{
    errMsg_ = loadErrMsg_ = QStringLiteral("The labeling lists are not loaded.");
}

LabelingLists::~LabelingLists() = default;

const std::vector<QString> &LabelingLists::listFileNames()
{
    static const std::vector<QString> names = [] {
        std::vector<QString> n;
        for (const FileSpec &f : fileSpecs())
            n.push_back(QString::fromLatin1(f.name));
        return n;
    }();
    return names;
}

void LabelingLists::fail(int32_t no, const QString &msg)
{
    errNo_ = no;
    errMsg_ = msg;
    if (tracing_)
        qCDebug(lcLists) << no << msg;
}

void LabelingLists::succeed()
{
    errNo_ = NoError;
    errMsg_.clear();
}

bool LabelingLists::requireLoaded()
{
    if (loaded_ && db_)
        return true;
    fail(loadErrNo_ == NoError ? NotLoaded : loadErrNo_, loadErrMsg_);
    return false;
}

uint8_t LabelingLists::initialize(const TYPGQNLLINIT &init, int32_t)
{
    if (init.VERSIONNO != kLabelingListRowVersion || init.GROUPSIZE != TYPGQNLLINIT::kSize) {
        loaded_ = false;
        loadErrNo_ = BadArgument;
        loadErrMsg_ = QStringLiteral("The init record has version %1 and size %2; 101 and 8 are expected.")
                          .arg(init.VERSIONNO).arg(init.GROUPSIZE);
        fail(loadErrNo_, loadErrMsg_);
        return 0;
    }
    return load(false) ? 1 : 0;
}

void LabelingLists::reset()
{
    kept_.clear();
    db_.reset();
    loaded_ = false;
}

uint8_t LabelingLists::requestOnDemandDownload(uint8_t force, int32_t)
{
    return load(force != 0) ? 1 : 0;
}

SQLite::Statement &LabelingLists::kept(const char *sql)
{
    if (keptDb_ != db_.get()) {
        kept_.clear();
        keptDb_ = db_.get();
    }
    std::unique_ptr<SQLite::Statement> &st = kept_[sql];
    if (!st)
        st = std::make_unique<SQLite::Statement>(*db_, sql);
    st->tryReset();
    st->clearBindings();
    return *st;
}

void LabelingLists::releaseKept()
{
    for (auto &entry : kept_)
        if (entry.second)
            entry.second->tryReset();
}

bool LabelingLists::load(bool force)
{
    kept_.clear();
    keptDb_ = nullptr;
    // A load that fails keeps the lists in use, or those of the cache file.
    auto failLoad = [this](int32_t no, const QString &msg) {
        loadErrNo_ = no;
        loadErrMsg_ = msg;
        if (!loaded_ || !db_) {
            db_ = openCompleteCache(options_.cacheFile);
            loaded_ = db_ != nullptr;
        }
        updateProblem_ = loaded_ ? msg : QString();
        fail(no, msg);
        return loaded_;
    };
    auto succeedLoad = [this] {
        loaded_ = true;
        loadErrNo_ = NoError;
        loadErrMsg_.clear();
        updateProblem_.clear();
        succeed();
        return true;
    };

    const bool useUser = !options_.userFolder.trimmed().isEmpty() && QFileInfo(options_.userFolder).isDir();
    const QString base = options_.listFolder;
    const bool haveBase = !base.trimmed().isEmpty() && QFileInfo(base).isDir();
    folderInUse_ = useUser ? options_.userFolder : base;
    if (!haveBase && !useUser)
        return failLoad(FolderMissing, QStringLiteral("The labeling-list folder \"%1\" does not exist.")
                                           .arg(QDir::toNativeSeparators(base)));

    // Each list file from the user folder where it has it, else from the
    // shipped set; the USPS files (*.csv) of the user folder beside them.
    CacheInput in;
    const auto &specs = fileSpecs();
    for (const FileSpec &spec : specs) {
        const QString name = QString::fromLatin1(spec.name);
        QString path;
        if (useUser && QFileInfo::exists(QDir(options_.userFolder).filePath(name)))
            path = QDir(options_.userFolder).filePath(name);
        else if (haveBase)
            path = QDir(base).filePath(name);
        else
            return failLoad(FolderMissing, QStringLiteral("The labeling-list folder \"%1\" does not exist.")
                                               .arg(QDir::toNativeSeparators(base)));
        in.paths << QFileInfo(path).absoluteFilePath();
    }
    if (useUser) {
        const QFileInfoList csv = QDir(options_.userFolder)
                                      .entryInfoList({QStringLiteral("*.csv")}, QDir::Files, QDir::Name);
        for (const QFileInfo &f : csv)
            in.paths << f.absoluteFilePath();
    }
    QByteArray fingerprint = QByteArray::number(kSchemaVersion);
    for (const QString &path : in.paths) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return failLoad(FileMissing, QStringLiteral("The labeling-list file \"%1\" cannot be read: %2")
                                             .arg(QDir::toNativeSeparators(path), f.errorString()));
        in.hashes << QString::fromLatin1(QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1).toHex());
        fingerprint += '\n' + path.toUtf8() + '\t' + in.hashes.back().toLatin1();
    }
    in.fingerprint = QString::fromLatin1(QCryptographicHash::hash(fingerprint, QCryptographicHash::Sha1).toHex());

    // The ACT codes the user changed, kept apart from every list file.
    ActOverrides userCodes;
    const bool haveUserCodes = !options_.userActFile.isEmpty() && QFileInfo::exists(options_.userActFile);
    if (haveUserCodes) {
        QString error;
        if (!readUserActFile(options_.userActFile, userCodes, error))
            return failLoad(BadListFile, error);
    }

    const QString cache = options_.cacheFile;
    if (!force) {
        auto reuse = [&](SQLite::Database &db) {
            if (haveUserCodes)
                syncActOverrides(db, userCodes);
        };
        try {
            if (loaded_ && db_ && cacheIsCurrent(*db_, in.fingerprint)) {
                reuse(*db_);
                return succeedLoad();
            }
            if (auto current = openCompleteCache(cache); current && cacheIsCurrent(*current, in.fingerprint)) {
                reuse(*current);
                db_ = std::move(current);
                return succeedLoad();
            }
        } catch (const std::exception &e) {
            return failLoad(CacheFailed, QStringLiteral("The labeling-list cache could not be read: %1")
                                             .arg(QString::fromLocal8Bit(e.what())));
        }
    }

    try {
        in.tables.resize(specs.size());
        for (size_t i = 0; i < specs.size(); ++i) {
            const ListFileResult r = readListFile(in.paths[int(i)], specs[i].columns, in.tables[i]);
            if (!r.ok)
                return failLoad(r.missing ? FileMissing : BadListFile, r.error);
        }
        std::map<QString, QString> givenBy;
        for (qsizetype i = qsizetype(specs.size()); i < in.paths.size(); ++i) {
            UspsListFile list;
            const UspsListResult r = readUspsListFile(in.paths[i], list);
            if (!r.ok)
                return failLoad(r.missing ? FileMissing : BadListFile, r.error);
            for (const QString &type : list.recordTypes) {
                auto [at, fresh] = givenBy.emplace(type, list.fileName);
                if (!fresh)
                    return failLoad(BadListFile, QStringLiteral("%1 and %2 both give the %3 list; keep one of them.")
                                                     .arg(at->second, list.fileName, type));
            }
            in.usps.push_back(std::move(list));
        }

        // The user's ACT codes go over into the new cache.
        std::unique_ptr<SQLite::Database> previous;
        SQLite::Database *old = db_.get();
        if (!old) {
            previous = openCompleteCache(cache);
            old = previous.get();
        }
        const ActOverrides codes = haveUserCodes ? userCodes : readActOverrides(old);
        previous.reset();

        // Built beside the old cache, which is replaced only once the new one is whole.
        std::unique_ptr<SQLite::Database> built;
        if (!cache.isEmpty()) {
            const QString next = cache + QStringLiteral(".new");
            QFile::remove(next);
            try {
                {
                    SQLite::Database db(s(next), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE, 10000);
                    db.exec("PRAGMA journal_mode=DELETE");
                    buildCache(db, in);
                    writeActOverrides(db, codes);
                }
                db_.reset();
                loaded_ = false;
                if (std::rename(QFile::encodeName(next).constData(), QFile::encodeName(cache).constData()) != 0)
                    throw std::runtime_error("the new cache cannot replace " + s(cache));
                built = std::make_unique<SQLite::Database>(s(cache), SQLite::OPEN_READWRITE, 10000);
            } catch (const BuildError &) {
                QFile::remove(next);
                throw;
            } catch (const std::exception &e) {
                // A cache that cannot be written (read-only folder, full disk).
                qCWarning(lcLists) << "labeling-list cache not written:" << e.what();
                QFile::remove(next);
            }
        }
        if (!built) {
            built = std::make_unique<SQLite::Database>(":memory:", SQLite::OPEN_READWRITE);
            buildCache(*built, in);
            writeActOverrides(*built, codes);
        }
        db_ = std::move(built);
        if (tracing_)
            qCDebug(lcLists) << "labeling-list cache rebuilt from" << folderInUse_;
    } catch (const BuildError &e) {
        return failLoad(e.no, e.msg);
    } catch (const std::exception &e) {
        return failLoad(CacheFailed, QStringLiteral("The labeling-list cache could not be built: %1")
                                         .arg(QString::fromLocal8Bit(e.what())));
    }
    return succeedLoad();
}

QString LabelingLists::zipText(const QString &zip)
{
    QString z = zip.trimmed();
    if (z.isEmpty() || !std::all_of(z.begin(), z.end(), [](QChar c) { return c.isDigit(); }))
        return z;
    if (z.size() < 3)
        return z.rightJustified(3, QLatin1Char('0'));
    if (z.size() == 4)
        return z.rightJustified(5, QLatin1Char('0'));
    return z;
}

int32_t LabelingLists::packDate(const QDate &date)
{
    if (!date.isValid() || date.year() < 1 || date.year() > 0xFFFF)
        return 0;
    return int32_t(date.day()) | (int32_t(date.month()) << 8) | (int32_t(date.year()) << 16);
}

QDate LabelingLists::unpackDate(int32_t packed)
{
    if (packed <= 0)
        return {};
    return QDate(int((packed >> 16) & 0xFFFF), int((packed >> 8) & 0xFF), int(packed & 0xFF));
}

int32_t LabelingLists::listCin(const QString &cls, const QString &type, const QString &sortation,
                               const QString &subtype, const QString &originZip,
                               const QString &destZip, const QString &recordTypeFilter,
                               int32_t withDestination, uint8_t palletFlag,
                               std::vector<TYPQQNCININFO> &queue)
{
    if (!requireLoaded())
        return 0;
    const QString origin = firstChars(originZip, 5);
    const QString destination = firstChars(destZip, 5);
    const Outcome r = attempt(
        [&] {
            SQLite::Statement &st = kept(
                "SELECT id, cls, type, sortation, subtype, palletcode, digits, contents, pcode, cin,"
                " rectype, zipfrom, appendzip, ismxd, iszebra, footnote, vendorcode, condition, dmm,"
                " adjrectype FROM cins"
                " WHERE (?1 = '' OR cls = ?1 COLLATE NOCASE) AND (?2 = '' OR type = ?2 COLLATE NOCASE)"
                " AND (?3 = '' OR sortation = ?3 COLLATE NOCASE)"
                " AND (?4 = '' OR subtype = ?4 COLLATE NOCASE)"
                " AND (?5 = '' OR rectype = ?5 COLLATE NOCASE) ORDER BY id");
            bindTrimmed(st, {cls, type, sortation, subtype, recordTypeFilter});
            SQLite::Statement &dest = kept(
                "SELECT zipkey, city, stateid, zipcode, ziptag, condition, source, datesource"
                " FROM llcsz WHERE recordtype = ?1 COLLATE NOCASE AND zipkey IN (?2, ?3)"
                " AND (cls = '' OR ?4 = '' OR cls = ?4 COLLATE NOCASE)"
                " AND (origin = '' OR substr(?5, 1, length(origin)) = origin)"
                " ORDER BY length(zipkey) DESC, id LIMIT 1");
            return readRows(st, queue, [&](TYPQQNCININFO &row) {
                if (!palletMatches(st.getColumn(5).getInt(), palletFlag))
                    return false;
                row.CINID = st.getColumn(0).getInt();
                row.CLS = q(st.getColumn(1));
                row.TYPE = q(st.getColumn(2));
                row.SORTATION = q(st.getColumn(3));
                row.SUBTYPE = q(st.getColumn(4));
                row.PALLETCODE = uint8_t(st.getColumn(5).getInt());
                row.DIGITS = uint8_t(st.getColumn(6).getInt());
                row.CONTENTS = q(st.getColumn(7));
                row.PCODE = q(st.getColumn(8));
                row.CIN = q(st.getColumn(9));
                row.LLCSZRECORDTYPE = q(st.getColumn(10));
                const bool fromOrigin = q(st.getColumn(11)) == QLatin1String("O");
                row.APPENDZIP = uint8_t(st.getColumn(12).getInt());
                row.ISMXD = uint8_t(st.getColumn(13).getInt());
                row.ISZEBRA = uint8_t(st.getColumn(14).getInt());
                row.FOOTNOTE = q(st.getColumn(15));
                row.VENDORCODE = q(st.getColumn(16));
                row.CONDITION = q(st.getColumn(17));
                row.DMM = q(st.getColumn(18));
                row.ADJLLCSZRECORDTYPE = q(st.getColumn(19));
                const QString key = fromOrigin ? origin : destination;
                if (withDestination && !row.LLCSZRECORDTYPE.isEmpty() && !key.isEmpty()) {
                    dest.reset();
                    dest.bind(1, s(row.LLCSZRECORDTYPE));
                    dest.bind(2, s(key.left(5)));
                    dest.bind(3, s(key.left(3)));
                    dest.bind(4, s(row.CLS));
                    dest.bind(5, s(origin));
                    if (!dest.executeStep())
                        return false;
                    row.ZIPKEY = q(dest.getColumn(0));
                    row.CITY = q(dest.getColumn(1));
                    row.STATEID = q(dest.getColumn(2));
                    row.ZIPCODE = q(dest.getColumn(3));
                    row.ZIPTAG = q(dest.getColumn(4));
                    if (row.CONDITION.isEmpty())
                        row.CONDITION = q(dest.getColumn(5));
                    row.SOURCE = uint8_t(dest.getColumn(6).getInt());
                    row.DATESOURCE = dest.getColumn(7).getInt();
                }
                return true;
            });
        },
        [&] {
            return QStringLiteral("No content identifier is listed for %1 / %2 / %3 / %4%5.")
                .arg(cls.trimmed(), type.trimmed(), sortation.trimmed(), subtype.trimmed(),
                     destination.isEmpty() ? QString() : QStringLiteral(" to ZIP %1").arg(destination));
        });
    releaseKept();
    r.errNo ? fail(r.errNo, r.errMsg) : succeed();
    return r.count;
}

int32_t LabelingLists::listLlcsz(const QString &recordType, const QString &zipKey,
                                 const QString &city, const QString &state,
                                 const QString &zipCode, const QString &zipTag,
                                 const QString &condition, const QString &cls,
                                 const QString &originZip, std::vector<TYPQQNLLCSZINFO> &queue,
                                 int32_t date)
{
    if (!requireLoaded())
        return 0;
    const Outcome r = attempt(
        [&] {
            SQLite::Statement &st = kept(
                "SELECT id, recordtype, zipkey, city, stateid, zipcode, ziptag, condition, source,"
                " datesource FROM llcsz"
                " WHERE (?1 = '' OR recordtype = ?1 COLLATE NOCASE)"
                " AND (?2 = '' OR substr(?2, 1, length(zipkey)) = zipkey"
                "      OR substr(zipkey, 1, length(?2)) = ?2)"
                " AND (?3 = '' OR upper(substr(city, 1, length(?3))) = upper(?3))"
                " AND (?4 = '' OR stateid = ?4 COLLATE NOCASE)"
                " AND (?5 = '' OR zipcode = ?5)"
                " AND (?6 = '' OR ?6 = 'U' OR upper(substr(ziptag, 1, length(?6))) = upper(?6))"
                " AND (?7 = '' OR condition = '' OR condition = ?7 COLLATE NOCASE)"
                " AND (?8 = '' OR cls = '' OR cls = ?8 COLLATE NOCASE)"
                " AND (origin = '' OR substr(?9, 1, length(origin)) = origin)"
                " AND (?10 <= 0 OR datesource = 0 OR datesource <= ?10)"
                " ORDER BY recordtype, zipkey, id");
            const bool unique = zipTag.trimmed().toUpper() == QLatin1String("U");
            bindTrimmed(st, {recordType, firstChars(zipKey, 5), city, state, firstChars(zipCode, 5),
                             unique ? QStringLiteral("U") : zipTag, condition, cls, firstChars(originZip, 5)});
            st.bind(10, date);
            std::set<std::pair<QString, QString>> seen;
            return readRows(st, queue, [&](TYPQQNLLCSZINFO &row) {
                row.LLCSZID = st.getColumn(0).getInt();
                row.RECORDTYPE = q(st.getColumn(1));
                row.ZIPKEY = q(st.getColumn(2));
                if (unique && !seen.insert({row.RECORDTYPE.toUpper(), row.ZIPKEY}).second)
                    return false;
                row.CITY = q(st.getColumn(3));
                row.STATEID = q(st.getColumn(4));
                row.ZIPCODE = q(st.getColumn(5));
                row.ZIPTAG = q(st.getColumn(6));
                row.CONDITION = q(st.getColumn(7));
                row.SOURCE = uint8_t(st.getColumn(8).getInt());
                row.DATESOURCE = st.getColumn(9).getInt();
                return true;
            });
        },
        [&] {
            return QStringLiteral("No city/state/ZIP entry of record type \"%1\" is listed%2.")
                .arg(recordType.trimmed(), zipKey.trimmed().isEmpty()
                                               ? QString()
                                               : QStringLiteral(" for ZIP %1").arg(zipKey.trimmed()));
        });
    releaseKept();
    r.errNo ? fail(r.errNo, r.errMsg) : succeed();
    return r.count;
}

int32_t LabelingLists::listLlcszStateId(std::vector<TYPQQNLLCSZSTATEIDINFO> &queue)
{
    if (!requireLoaded())
        return 0;
    const Outcome r = attempt(
        [&] {
            SQLite::Statement st(*db_, "SELECT stateid, statename FROM states ORDER BY ord");
            return readRows(st, queue, [&](TYPQQNLLCSZSTATEIDINFO &row) {
                row.STATEID = q(st.getColumn(0));
                row.STATENAME = q(st.getColumn(1));
                return true;
            });
        },
        [] { return QStringLiteral("No states are listed."); });
    r.errNo ? fail(r.errNo, r.errMsg) : succeed();
    return r.count;
}

int32_t LabelingLists::listMailClass(const QString &clsFilter, const QString &clsNoFilter,
                                     std::vector<TYPQQNMAILCLASSINFO> &queue)
{
    if (!requireLoaded())
        return 0;
    const Outcome r = attempt(
        [&] {
            SQLite::Statement st(*db_, "SELECT id, cls, clsno FROM classes"
                                       " WHERE (?1 = '' OR cls = ?1 COLLATE NOCASE)"
                                       " AND (?2 = '' OR CAST(clsno AS TEXT) = ?2) ORDER BY id");
            bindTrimmed(st, {clsFilter, clsNoFilter});
            return readRows(st, queue, [&](TYPQQNMAILCLASSINFO &row) {
                row.MAILCLASSID = st.getColumn(0).getInt();
                row.CLS = q(st.getColumn(1));
                row.CLSNO = uint8_t(st.getColumn(2).getInt());
                return true;
            });
        },
        [] { return QStringLiteral("No mail class is listed."); });
    r.errNo ? fail(r.errNo, r.errMsg) : succeed();
    return r.count;
}

int32_t LabelingLists::listMailType(const QString &cls, const QString &typeFilter,
                                    std::vector<TYPQQNMAILTYPEINFO> &queue)
{
    if (!requireLoaded())
        return 0;
    const Outcome r = attempt(
        [&] {
            SQLite::Statement st(*db_, "SELECT id, cls, type FROM types"
                                       " WHERE (?1 = '' OR cls = ?1 COLLATE NOCASE)"
                                       " AND (?2 = '' OR type = ?2 COLLATE NOCASE) ORDER BY id");
            bindTrimmed(st, {cls, typeFilter});
            return readRows(st, queue, [&](TYPQQNMAILTYPEINFO &row) {
                row.MAILTYPEID = st.getColumn(0).getInt();
                row.CLS = q(st.getColumn(1));
                row.TYPE = q(st.getColumn(2));
                return true;
            });
        },
        [&] { return QStringLiteral("No piece type is listed for %1.").arg(cls.trimmed()); });
    r.errNo ? fail(r.errNo, r.errMsg) : succeed();
    return r.count;
}

int32_t LabelingLists::listMailSort(const QString &cls, const QString &type,
                                    const QString &sortFilter, uint8_t palletFlag,
                                    std::vector<TYPQQNMAILSORTINFO> &queue)
{
    if (!requireLoaded())
        return 0;
    const Outcome r = attempt(
        [&] {
            SQLite::Statement st(*db_, "SELECT id, cls, type, sortation, palletcode FROM sorts"
                                       " WHERE (?1 = '' OR cls = ?1 COLLATE NOCASE)"
                                       " AND (?2 = '' OR type = ?2 COLLATE NOCASE)"
                                       " AND (?3 = '' OR sortation = ?3 COLLATE NOCASE) ORDER BY id");
            bindTrimmed(st, {cls, type, sortFilter});
            return readRows(st, queue, [&](TYPQQNMAILSORTINFO &row) {
                if (!palletMatches(st.getColumn(4).getInt(), palletFlag))
                    return false;
                row.MAILSORTID = st.getColumn(0).getInt();
                row.CLS = q(st.getColumn(1));
                row.TYPE = q(st.getColumn(2));
                row.SORTATION = q(st.getColumn(3));
                row.PALLETCODE = uint8_t(st.getColumn(4).getInt());
                return true;
            });
        },
        [&] {
            return QStringLiteral("No presort level is listed for %1 / %2.").arg(cls.trimmed(), type.trimmed());
        });
    r.errNo ? fail(r.errNo, r.errMsg) : succeed();
    return r.count;
}

int32_t LabelingLists::listMailSubtype(const QString &cls, const QString &type,
                                       const QString &sortation, const QString &subtypeFilter,
                                       uint8_t palletFlag,
                                       std::vector<TYPQQNMAILSUBTYPEINFO> &queue)
{
    if (!requireLoaded())
        return 0;
    const Outcome r = attempt(
        [&] {
            SQLite::Statement st(*db_,
                "SELECT id, cls, type, sortation, subtype, palletcode FROM subtypes"
                " WHERE (?1 = '' OR cls = ?1 COLLATE NOCASE) AND (?2 = '' OR type = ?2 COLLATE NOCASE)"
                " AND (?3 = '' OR sortation = ?3 COLLATE NOCASE)"
                " AND (?4 = '' OR subtype = ?4 COLLATE NOCASE) ORDER BY id");
            bindTrimmed(st, {cls, type, sortation, subtypeFilter});
            return readRows(st, queue, [&](TYPQQNMAILSUBTYPEINFO &row) {
                if (!palletMatches(st.getColumn(5).getInt(), palletFlag))
                    return false;
                row.MAILSUBTYPEID = st.getColumn(0).getInt();
                row.CLS = q(st.getColumn(1));
                row.TYPE = q(st.getColumn(2));
                row.SORTATION = q(st.getColumn(3));
                row.SUBTYPE = q(st.getColumn(4));
                row.PALLETCODE = uint8_t(st.getColumn(5).getInt());
                return true;
            });
        },
        [&] {
            return QStringLiteral("No preparation is listed for %1 / %2 / %3.")
                .arg(cls.trimmed(), type.trimmed(), sortation.trimmed());
        });
    r.errNo ? fail(r.errNo, r.errMsg) : succeed();
    return r.count;
}

int32_t LabelingLists::listMailAct(const QString &zip, const QString &code,
                                   std::vector<TYPQQNMAILACTINFO> &queue)
{
    if (!requireLoaded())
        return 0;
    const QString want = zipText(zip);
    const Outcome r = attempt(
        [&] {
            SQLite::Statement st(*db_,
                "SELECT a.id, a.ziptext, COALESCE(o.code, a.code) AS code FROM act a"
                " LEFT JOIN act_override o ON o.ziptext = a.ziptext"
                " WHERE (?1 = '' OR COALESCE(o.code, a.code) = ?1 COLLATE NOCASE)");
            bindTrimmed(st, {code});
            struct Hit {
                int rank;
                QString zip;
                TYPQQNMAILACTINFO row;
            };
            std::vector<Hit> hits;
            while (st.executeStep()) {
                const QString z = q(st.getColumn(1));
                int rank = 0;
                if (!want.isEmpty()) {
                    if (z == want)
                        rank = 0;
                    else if (want.startsWith(z))
                        rank = 1;
                    else if (z.startsWith(want))
                        rank = 2;
                    else
                        continue;
                }
                TYPQQNMAILACTINFO row;
                row.MAILACTID = st.getColumn(0).getInt();
                row.ZIP = z.toInt();
                row.ZIPTEXT = z;
                row.CODE = q(st.getColumn(2));
                hits.push_back({rank, z, row});
            }
            // Covering entries longest first; the rest in ZIP order.
            std::stable_sort(hits.begin(), hits.end(), [](const Hit &a, const Hit &b) {
                if (a.rank != b.rank)
                    return a.rank < b.rank;
                if (a.rank == 1)
                    return a.zip.size() > b.zip.size();
                const QString pa = a.zip.leftJustified(5, QLatin1Char('0'));
                const QString pb = b.zip.leftJustified(5, QLatin1Char('0'));
                if (pa != pb)
                    return pa < pb;
                return a.zip.size() < b.zip.size();
            });
            for (const Hit &h : hits)
                queue.push_back(h.row);
            return int32_t(hits.size());
        },
        [&] {
            return want.isEmpty() ? QStringLiteral("No ACT code is listed.")
                                  : QStringLiteral("No ACT code is listed for ZIP %1.").arg(want);
        });
    r.errNo ? fail(r.errNo, r.errMsg) : succeed();
    return r.count;
}

uint8_t LabelingLists::updMailAct(const QString &zip, const QString &code)
{
    if (!requireLoaded())
        return 0;
    const QString z = zipText(zip);
    const QString c = code.trimmed().toUpper();
    if (c.size() != 3 || !std::all_of(c.begin(), c.end(), [](QChar ch) {
            return (ch >= QLatin1Char('A') && ch <= QLatin1Char('Z')) || ch.isDigit();
        })) {
        fail(BadArgument, QStringLiteral("\"%1\" is not a 3-character ACT code.").arg(code.trimmed()));
        return 0;
    }
    try {
        SQLite::Statement find(*db_, "SELECT 1 FROM act WHERE ziptext = ?");
        find.bind(1, s(z));
        if (!find.executeStep()) {
            fail(NothingFound, QStringLiteral("ZIP %1 has no ACT entry.").arg(z));
            return 0;
        }
        // The cache takes the code only once the user's file holds it.
        const ActOverrides before = readActOverrides(db_.get());
        SQLite::Transaction tx(*db_);
        SQLite::Statement st(*db_, "INSERT OR REPLACE INTO act_override (ziptext, code) VALUES (?, ?)");
        st.bind(1, s(z));
        st.bind(2, s(c));
        st.exec();
        if (!options_.userActFile.isEmpty() && !writeUserActFile(readActOverrides(db_.get())))
            return 0; // the transaction rolls back
        try {
            tx.commit();
        } catch (...) {
            if (!options_.userActFile.isEmpty())
                writeUserActFile(before);
            throw;
        }
        succeed();
        return 1;
    } catch (const std::exception &e) {
        fail(CacheFailed, QString::fromLocal8Bit(e.what()));
        return 0;
    }
}

bool LabelingLists::writeUserActFile(const ActOverrides &codes)
{
    const QString path = options_.userActFile;
    QSaveFile f(path);
    if (f.open(QIODevice::WriteOnly)) {
        QByteArray out = "# ACT codes changed by the user, by ZIP as listed (3 or 5 digits).\nZIP|CODE\n";
        for (const auto &[zip, code] : codes)
            out += QByteArray::fromStdString(zip) + '|' + QByteArray::fromStdString(code) + '\n';
        if (f.write(out) == out.size() && f.commit())
            return true;
    }
    fail(UserFileFailed, QStringLiteral("The ACT code cannot be saved in \"%1\": %2")
                             .arg(QDir::toNativeSeparators(path), f.errorString()));
    return false;
}

int32_t LabelingLists::dateOf(const char *column, uint8_t list)
{
    if (!requireLoaded())
        return 0;
    const Outcome r = attempt(
        [&] {
            SQLite::Statement st(*db_, std::string("SELECT ") + column + " FROM dates WHERE list = ?");
            st.bind(1, int(list));
            if (!st.executeStep() || st.getColumn(0).getInt() <= 0)
                return 0;
            return packDate(DayNumbers::toDate(st.getColumn(0).getInt()));
        },
        [&] { return QStringLiteral("List %1 has no such date.").arg(list); });
    r.errNo ? fail(r.errNo, r.errMsg) : succeed();
    return r.count;
}

int32_t LabelingLists::getPublicationDate(int32_t, uint8_t list) { return dateOf("publication", list); }
int32_t LabelingLists::getEffectiveDate(int32_t, uint8_t list) { return dateOf("effective", list); }
int32_t LabelingLists::getMandatoryDate(int32_t, uint8_t list) { return dateOf("mandatory", list); }
int32_t LabelingLists::getExpirationDate(int32_t, uint8_t list) { return dateOf("expiration", list); }

QString LabelingLists::getListName(uint8_t list)
{
    if (!requireLoaded())
        return {};
    try {
        SQLite::Statement st(*db_, "SELECT name FROM dates WHERE list = ?");
        st.bind(1, int(list));
        succeed();
        return st.executeStep() ? q(st.getColumn(0)) : QString();
    } catch (const std::exception &e) {
        fail(CacheFailed, QString::fromLocal8Bit(e.what()));
        return {};
    }
}

QString LabelingLists::getCurrentVersion()
{
    if (!requireLoaded())
        return {};
    try {
        SQLite::Statement st(*db_, "SELECT text FROM version LIMIT 1");
        succeed();
        return st.executeStep() ? q(st.getColumn(0)) : QString();
    } catch (const std::exception &e) {
        fail(CacheFailed, QString::fromLocal8Bit(e.what()));
        return {};
    }
}
