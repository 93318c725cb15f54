#pragma once
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

// Declaration of a stored table: its fields with type and width, its keys,
// its structure version and what an upgrade of an older stored table needs.
// The table's SQL, its binding to the record struct and its upgrade are all
// derived from one declaration.
namespace storage {

enum class FieldType { String, Byte, Short, UShort, Long, ULong, Real, Date };

struct FieldDecl {
    QString name;               // upper case, as the column name
    FieldType type = FieldType::Long;
    int width = 0;              // characters of a String field
    QStringList formerNames;    // names this field had in older structures
    QVariant newDefault;        // value of the field in upgraded rows that lacked it
};

enum KeyFlag : unsigned {
    Dup = 0,          // several records may share a value
    Unique = 1,
    Numbering = 2,    // highest + 1 given to a primed record
    Optional = 4,     // records whose key fields are all blank or zero are left out
    Primary = 8,
    Deferred = 16,    // built when first read by, not by the import or an open
};

// The index name of a key, e.g. "SYSID_KEY". Made only from a constant:
// each table names its keys once, beside its record struct.
class KeyName {
public:
    consteval explicit KeyName(const char *name) : name_(name) {}

    constexpr std::string_view view() const { return name_; }
    QString toString() const { return QString::fromLatin1(name_.data(), qsizetype(name_.size())); }

    friend constexpr bool operator==(const KeyName &, const KeyName &) = default;
    friend constexpr auto operator<=>(const KeyName &, const KeyName &) = default;

private:
    std::string_view name_;
};

// A key name of the table of record R: a key of another table does not
// compile in its place.
template <class R>
class Key : public KeyName {
public:
    consteval explicit Key(const char *name) : KeyName(name) {}
};

struct KeyDecl {
    KeyName name;
    QString description;   // text that messages quote, e.g. "mcl:sysid_key"
    std::vector<int> fields; // indexes into TableDecl::fields
    unsigned flags = Dup;

    bool unique() const { return flags & Unique; }
    bool numbering() const { return flags & Numbering; }
    bool optional() const { return flags & Optional; }
    // Read by no regular path: a file may lack it; the first read by it
    // builds it, and a check takes it as in order while it is missing.
    bool deferred() const { return flags & Deferred; }
};

struct TableDecl {
    QString label;        // table name in SQLite, e.g. "mcont_label"
    QString prefix;       // "MCL"
    int version = 0;
    std::vector<FieldDecl> fields;
    std::vector<KeyDecl> keys;

    int fieldIndex(const QString &name) const;          // -1 when unknown
    const KeyDecl *key(KeyName name) const;             // nullptr when not declared
    int keyIndex(KeyName name) const;                   // -1 when not declared
    int numberingField() const;                         // -1 when none
};

// Binding of a declaration to a record struct R through member pointers.
template <class R>
using Member = std::variant<QString R::*, uint8_t R::*, int16_t R::*, uint16_t R::*, int32_t R::*,
                            uint32_t R::*, double R::*>;

template <class R>
class Layout {
public:
    Layout(const QString &label, const QString &prefix, int version)
    {
        decl_.label = label;
        decl_.prefix = prefix;
        decl_.version = version;
    }

    Layout &string(const char *name, QString R::*m, int width) { return add(name, FieldType::String, width, m); }
    Layout &byte(const char *name, uint8_t R::*m) { return add(name, FieldType::Byte, 0, m); }
    Layout &short_(const char *name, int16_t R::*m) { return add(name, FieldType::Short, 0, m); }
    Layout &ushort(const char *name, uint16_t R::*m) { return add(name, FieldType::UShort, 0, m); }
    Layout &long_(const char *name, int32_t R::*m) { return add(name, FieldType::Long, 0, m); }
    Layout &ulong(const char *name, uint32_t R::*m) { return add(name, FieldType::ULong, 0, m); }
    Layout &real(const char *name, double R::*m) { return add(name, FieldType::Real, 0, m); }
    Layout &date(const char *name, int32_t R::*m) { return add(name, FieldType::Date, 0, m); }

    // The last declared field had other names in older structures.
    Layout &formerly(const QStringList &names)
    {
        decl_.fields.back().formerNames = names;
        return *this;
    }
    // The last declared field takes this value when an upgrade adds it.
    Layout &defaultWhenAdded(const QVariant &value)
    {
        decl_.fields.back().newDefault = value;
        return *this;
    }

    Layout &key(Key<R> name, const char *description, const QStringList &fieldNames, unsigned flags = Dup)
    {
        KeyDecl k{name, QString::fromLatin1(description), {}, flags};
        for (const QString &f : fieldNames)
            k.fields.push_back(decl_.fieldIndex(f));
        decl_.keys.push_back(k);
        return *this;
    }

    // A second declaration of the same table under another prefix: same
    // fields and keys, key descriptions quoting the new prefix.
    Layout alias(const QString &prefix) const
    {
        Layout copy = *this;
        const QString from = decl_.prefix + QLatin1Char(':');
        copy.decl_.prefix = prefix;
        for (KeyDecl &k : copy.decl_.keys)
            if (k.description.startsWith(from, Qt::CaseInsensitive))
                k.description = prefix + QLatin1Char(':') + k.description.mid(from.size());
        return copy;
    }

    const TableDecl &decl() const { return decl_; }
    const std::vector<Member<R>> &members() const { return members_; }

    // rec as a default record, its texts keeping their buffers for the
    // next fill (a record filled once per input line allocates no more).
    void clearKeeping(R &rec) const
    {
        static const R defaults{};
        for (const Member<R> &m : members_)
            std::visit(
                [&](auto p) {
                    using T = std::remove_cvref_t<decltype(rec.*p)>;
                    if constexpr (std::is_same_v<T, QString>) {
                        QString &s = rec.*p;
                        if ((defaults.*p).isEmpty() && s.isDetached())
                            s.resize(0);
                        else
                            s = defaults.*p;
                    } else {
                        rec.*p = defaults.*p;
                    }
                },
                m);
    }

private:
    template <class M>
    Layout &add(const char *name, FieldType type, int width, M m)
    {
        FieldDecl f;
        f.name = QString::fromLatin1(name);
        f.type = type;
        f.width = width;
        decl_.fields.push_back(f);
        members_.push_back(m);
        return *this;
    }

    TableDecl decl_;
    std::vector<Member<R>> members_;
};

} // namespace storage
