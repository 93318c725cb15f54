#include "platform/StorageTable.h"

#include <QTemporaryDir>
#include <QtTest>
#include <sqlite3.h>

using namespace storage;

namespace {

struct item {
    int32_t ID = 0;
    QString CODE;   // STRING(6)
    QString NAME;   // STRING(10)
    uint8_t KIND = 0;
    double WEIGHT = 0.0;

    static constexpr Key<item> ID_KEY{"ID_KEY"};
    static constexpr Key<item> CODE_KEY{"CODE_KEY"};
    static constexpr Key<item> NAME_KEY{"NAME_KEY"};
};

const Layout<item> &itemLayout(int version = 3)
{
    static const Layout<item> v3 = Layout<item>(QStringLiteral("item"), QStringLiteral("ITM"), 3)
                                       .long_("ID", &item::ID)
                                       .string("CODE", &item::CODE, 6)
                                       .string("NAME", &item::NAME, 10)
                                       .formerly({QStringLiteral("LABEL")})
                                       .byte("KIND", &item::KIND)
                                       .defaultWhenAdded(7)
                                       .real("WEIGHT", &item::WEIGHT)
                                       .key(item::ID_KEY, "itm:id_key", {QStringLiteral("ID")}, Unique | Numbering)
                                       .key(item::CODE_KEY, "itm:code_key", {QStringLiteral("CODE")}, Unique)
                                       .key(item::NAME_KEY, "itm:name_key", {QStringLiteral("NAME"), QStringLiteral("KIND")},
                                            Dup | Optional);
    Q_UNUSED(version);
    return v3;
}

item make(const QString &code, const QString &name = QString(), uint8_t kind = 0)
{
    item i;
    i.CODE = code;
    i.NAME = name;
    i.KIND = kind;
    return i;
}

QStringList codesOf(Cursor<item> c)
{
    QStringList out;
    item r;
    while (c.next(r))
        out << r.CODE;
    return out;
}

} // namespace

class TestStorage : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString path(const QString &name) const { return dir.filePath(name); }

private slots:
    void collation_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("sign");
        QTest::newRow("case") << "abc" << "ABC" << 0;
        QTest::newRow("trailing blanks") << "AB  " << "ab" << 0;
        QTest::newRow("leading blank counts") << " AB" << "AB" << -1;
        QTest::newRow("prefix shorter") << "AB" << "ABC" << -1;
        QTest::newRow("order") << "b" << "A" << 1;
        QTest::newRow("underscore after letters as upper case") << "_" << "a" << 1;
        QTest::newRow("latin-1 case") << QString::fromUtf8("caf\u00e9") << QString::fromUtf8("CAF\u00c9") << 0;
        QTest::newRow("latin-1 order") << QString::fromUtf8("\u00e9") << "Z" << 1;
        QTest::newRow("empty and blank") << "" << "   " << 0;
        QTest::newRow("case after a long prefix") << "CONTAINER-0000123abc" << "CONTAINER-0000123ABC  " << 0;
        QTest::newRow("order after a long prefix") << "CONTAINER-0000124" << "container-0000123" << 1;
        QTest::newRow("longer after a long prefix") << "CONTAINER-000012" << "CONTAINER-0000123" << -1;
        QTest::newRow("latin-1 case after a long prefix")
            << QString::fromUtf8("CONTAINER-\u00e9t\u00e9") << QString::fromUtf8("container-\u00c9T\u00c9") << 0;
        QTest::newRow("latin-1 differing in its second byte")
            << QString::fromUtf8("ABCDEFGHI\u00e9") << QString::fromUtf8("abcdefghi\u00e8") << 1;
        QTest::newRow("same latin-1 then case") << QString::fromUtf8("\u00e9\u00e9x") << QString::fromUtf8("\u00e9\u00e9X") << 0;
        QTest::newRow("same latin-1 then order") << QString::fromUtf8("\u00f1a") << QString::fromUtf8("\u00d1B") << -1;
    }
    void collation()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, sign);
        const QByteArray ua = a.toUtf8(), ub = b.toUtf8();
        const int r = text::compareKey(ua.constData(), int(ua.size()), ub.constData(), int(ub.size()));
        QCOMPARE((r > 0) - (r < 0), sign);
        const int back = text::compareKey(ub.constData(), int(ub.size()), ua.constData(), int(ua.size()));
        QCOMPARE((back > 0) - (back < 0), -sign);
    }

    void clippedAndCutOnWrite()
    {
        DataFile f(path("clip.tps"));
        Table<item> t(f, itemLayout());
        QVERIFY(t.open());
        item i = make(QStringLiteral("ABCDEFGHIJ"), QStringLiteral("  name   "));
        QVERIFY(t.insert(i));
        item back;
        QVERIFY(t.fetchRow(t.rowId(), back));
        QCOMPARE(back.CODE, QStringLiteral("ABCDEF"));
        QCOMPARE(back.NAME, QStringLiteral("  name"));
    }

    // Each row reads back as written, whether the table's statements are
    // fresh, reused for the next row, shared with a second table object or
    // prepared again after the file was closed.
    void rowsReadBackAsWritten_data()
    {
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("plain") << QStringList{"A1", "B22", "C333"} << QStringList{"one", "two", "three"};
        QTest::newRow("longer then shorter") << QStringList{"LONGCODE", "S", ""}
                                             << QStringList{"a long name here", "x", "  lead"};
        QTest::newRow("non-ascii between ascii")
            << QStringList{"AB", QString::fromUtf8("\u00c9T\u00c9"), "CD"}
            << QStringList{QString::fromUtf8("caf\u00e9 cr\u00e8me"), "plain", QString::fromUtf8("\u00fc")};
        QTest::newRow("blanks only") << QStringList{"   ", "X  "} << QStringList{"      ", "y "};
    }
    void rowsReadBackAsWritten()
    {
        QFETCH(QStringList, codes);
        QFETCH(QStringList, names);
        const QString file = path(QStringLiteral("rows_%1.tps").arg(QTest::currentDataTag()).replace(' ', '_'));
        auto stored = [](const QString &s, int width) { return text::fit(s, width).toString(); };
        QList<QPair<QString, QString>> expected;
        DataFile f(file);
        for (int round = 0; round < 2; ++round) {
            Table<item> a(f, itemLayout()), b(f, itemLayout());
            QVERIFY(a.open() && b.open());
            Transaction tr(f);
            QVERIFY(tr.ok());
            std::vector<int64_t> rows;
            for (int i = 0; i < codes.size(); ++i) {
                item r = make(QString::number(round) + codes[i], names[i], uint8_t(i));
                QVERIFY2((i % 2 ? b : a).insert(r), qPrintable(f.lastError().summary()));
                rows.push_back((i % 2 ? b : a).rowId());
                expected << qMakePair(stored(r.CODE, 6), stored(r.NAME, 10));
            }
            // rewrite the first row of this round through the other object
            item first;
            QVERIFY(b.fetchRow(rows.front(), first));
            first.NAME = names.back() + QStringLiteral("!");
            QVERIFY(b.updateRow(rows.front(), first));
            expected[expected.size() - codes.size()].second = stored(first.NAME, 10);
            QVERIFY(tr.commit());
            f.close();   // the next round prepares everything again
        }
        Table<item> t(f, itemLayout());
        QList<QPair<QString, QString>> got;
        auto c = t.inFileOrder();
        item r;
        while (c.next(r))
            got << qMakePair(r.CODE, r.NAME);
        QCOMPARE(got, expected);
    }

    // A cleared record equals a new one, whatever its texts shared; a text
    // of its own keeps its buffer for the next fill.
    void clearKeepingGivesADefaultRecord()
    {
        item r;
        r.ID = 9;
        r.CODE = QStringLiteral("literal");
        const QString shared = QStringLiteral("shared text").toLower();
        r.NAME = shared;
        r.KIND = 3;
        r.WEIGHT = 1.5;
        itemLayout().clearKeeping(r);
        QCOMPARE(r.ID, 0);
        QVERIFY(r.CODE.isEmpty());
        QVERIFY(r.NAME.isEmpty());
        QCOMPARE(shared, QStringLiteral("shared text"));
        QCOMPARE(r.KIND, uint8_t(0));
        QCOMPARE(r.WEIGHT, 0.0);

        r.NAME = QStringLiteral("a name of its own").toUpper();
        const QChar *buffer = r.NAME.constData();
        itemLayout().clearKeeping(r);
        QVERIFY(r.NAME.isEmpty());
        r.NAME.append(QStringLiteral("ANOTHER"));
        QCOMPARE(r.NAME.constData(), buffer);
    }

    // A row written from its stored form (one StoredRow used for every row,
    // as the import's writer does) reads back as the same row through
    // insert(), also where fields repeat or return to an earlier value from
    // row to row; a unique key it breaks is named with the row's values.
    void storedRowsWriteAsInsertDoes()
    {
        QList<item> rows = {make("A1", "one", 1), make("LONGCODE", "a long name here", 2),
                            make(QString::fromUtf8("\u00c9T\u00c9"), QString::fromUtf8("caf\u00e9 cr\u00e8me"), 3),
                            make("   ", "  lead  ", 4), make("X  ", QString(), 5),
                            make("B1", QString(), 5), make("B2", "one", 5), make("B3", "one", 1),
                            make("B4", "a long name", 1), make("B5", "a long name here", 1)};
        rows[1].WEIGHT = 2.5;
        rows[2].ID = 77;
        rows[6].WEIGHT = 2.5;
        rows[7].WEIGHT = 2.5;
        rows[8].WEIGHT = -2.5;
        auto readAll = [](Table<item> &t) {
            QStringList out;
            auto c = t.inFileOrder();
            item r;
            while (c.next(r))
                out << QStringLiteral("%1|%2|%3|%4|%5").arg(r.ID).arg(r.CODE, r.NAME).arg(r.KIND).arg(r.WEIGHT);
            return out;
        };
        DataFile fa(path("stored_a.tps")), fb(path("stored_b.tps"));
        Table<item> a(fa, itemLayout()), b(fb, itemLayout());
        QVERIFY(a.open() && b.open());
        StoredRow row;
        for (int i = 0; i < rows.size(); ++i) {
            item r = rows[i];
            if (r.ID == 0)
                r.ID = i + 1;
            QVERIFY(a.insert(r));
            b.encode(r, row);
            QVERIFY2(b.insertStored(row), qPrintable(fb.lastError().summary()));
            QCOMPARE(b.rowId(), a.rowId());
        }
        QCOMPARE(readAll(b), readAll(a));

        item twin = make("a1", "twin", 9);
        twin.ID = 100;
        b.encode(twin, row);
        QVERIFY(!b.insertStored(row));
        QCOMPARE(b.lastError().code, ErrorCode::DuplicateKey);
        QCOMPARE(b.lastError().keyDescription, QStringLiteral("itm:code_key"));
        QCOMPARE(b.lastError().keyValues, QStringList{QStringLiteral("a1")});
        QCOMPARE(readAll(b), readAll(a));

        // after the refused row, and after the file was closed and opened again
        item next = make("C1", "twin", 9);
        next.ID = 101;
        QVERIFY(a.insert(next));
        b.encode(next, row);
        QVERIFY(b.insertStored(row));
        fb.close();
        QVERIFY(b.open());
        next = make("C2", "twin", 9);
        next.ID = 102;
        QVERIFY(a.insert(next));
        b.encode(next, row);
        QVERIFY(b.insertStored(row));
        QCOMPARE(readAll(b), readAll(a));
    }

    void uniqueKeyRefusesCaseAndBlankVariants_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("refused");
        QTest::newRow("same") << "A1" << "A1" << true;
        QTest::newRow("case") << "a1" << "A1" << true;
        QTest::newRow("trailing blanks") << "A1" << "A1   " << true;
        QTest::newRow("different") << "A1" << "A2" << false;
        QTest::newRow("leading blank") << "A1" << " A1" << false;
    }
    void uniqueKeyRefusesCaseAndBlankVariants()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(bool, refused);
        DataFile f(path(QStringLiteral("uniq_%1.tps").arg(QTest::currentDataTag()).replace(' ', '_')));
        Table<item> t(f, itemLayout());
        QVERIFY(t.open());
        item a = make(first), b = make(second);
        QVERIFY(t.insert(a));
        QCOMPARE(!t.insert(b), refused);
        if (refused) {
            QCOMPARE(t.lastError().code, ErrorCode::DuplicateKey);
            QCOMPARE(t.lastError().keyDescription, QStringLiteral("itm:code_key"));
            QCOMPARE(t.count(), 1);
        }
    }

    void fetchByKeyIgnoresCase()
    {
        DataFile f(path("fetch.tps"));
        Table<item> t(f, itemLayout());
        item a = make(QStringLiteral("abc"), QStringLiteral("x"));
        QVERIFY(t.insert(a));
        item key;
        key.CODE = QStringLiteral("ABC ");
        QVERIFY(t.fetch(item::CODE_KEY, key));
        QCOMPARE(key.NAME, QStringLiteral("x"));
        key = item();
        key.CODE = QStringLiteral("ABD");
        QVERIFY(!t.fetch(item::CODE_KEY, key));
        QCOMPARE(t.lastError().code, ErrorCode::RecordNotFound);
    }

    void numbering()
    {
        DataFile f(path("num.tps"));
        Table<item> t(f, itemLayout());
        item a = make("A");
        QVERIFY(t.prime(a));
        QCOMPARE(a.ID, 1);                  // empty table gives 1
        a.CODE = "A";
        QVERIFY(t.insertPrimed(a));
        item b = make("B"), c = make("C");
        QVERIFY(t.insert(b));
        QVERIFY(t.insert(c));
        QCOMPARE(c.ID, 3);
        QVERIFY(t.remove());                // the top record
        item d = make("D");
        QVERIFY(t.insert(d));
        QCOMPARE(d.ID, 3);
        item e;
        QVERIFY(t.prime(e));
        QCOMPARE(e.ID, 4);
        QCOMPARE(t.count(), 4);             // the reservation is stored
        QVERIFY(t.cancelPrime());
        QCOMPARE(t.count(), 3);
        item g = make("G");
        QVERIFY(t.insert(g));
        QCOMPARE(g.ID, 4);                  // the cancelled number is free again
        item explicitNo = make("H");
        explicitNo.ID = 2;
        QVERIFY(!t.insert(explicitNo));     // numbering key is unique
    }

    void numberingInsideBulkTransaction()
    {
        DataFile f(path("bulk.tps"));
        Table<item> t(f, itemLayout());
        Table<item> alias(f, itemLayout());
        QVERIFY(t.open());
        Transaction tr(f);
        for (int i = 0; i < 5; ++i) {
            item r = make(QStringLiteral("T%1").arg(i));
            QVERIFY(t.insert(r));
            QCOMPARE(r.ID, i + 1);
        }
        item other = make("X");
        QVERIFY(alias.insert(other));        // another object over the same table
        QCOMPARE(other.ID, 6);
        item next = make("Y");
        QVERIFY(t.insert(next));
        QCOMPARE(next.ID, 7);
        QVERIFY(tr.commit());
    }

    void twoConnectionsNeverShareANumber()
    {
        DataFile f1(path("shared.tps")), f2(path("shared.tps"));
        Table<item> t1(f1, itemLayout()), t2(f2, itemLayout());
        QVERIFY(t1.open());
        QVERIFY(t2.open());
        QSet<int> seen;
        for (int i = 0; i < 20; ++i) {
            item a = make(QStringLiteral("A%1").arg(i)), b = make(QStringLiteral("B%1").arg(i));
            QVERIFY(t1.insert(a));
            QVERIFY2(t2.insert(b), qPrintable(t2.lastError().summary()));
            QVERIFY(!seen.contains(a.ID));
            seen.insert(a.ID);
            QVERIFY(!seen.contains(b.ID));
            seen.insert(b.ID);
        }
        QCOMPARE(seen.size(), 40);
    }

    void optionalKeyLeavesOutBlankRows()
    {
        DataFile f(path("opt.tps"));
        Table<item> t(f, itemLayout());
        QList<item> rows = {make("1", "", 0), make("2", "B", 0), make("3", "", 5), make("4", "A", 1)};
        for (item &r : rows)
            QVERIFY(t.insert(r));
        QCOMPARE(codesOf(t.inKeyOrder(item::NAME_KEY)), QStringList({"3", "4", "2"}));
        QCOMPARE(codesOf(t.inFileOrder()), QStringList({"1", "2", "3", "4"}));
    }

    void keyOrderTiesFallBackToFileOrder()
    {
        DataFile f(path("ties.tps"));
        Table<item> t(f, itemLayout());
        const QStringList codes = {"c", "a", "b", "e", "d"};
        for (const QString &c : codes) {
            item r = make(c, "same", 1);
            QVERIFY(t.insert(r));
        }
        item r = make("z", "SAME  ", 1);   // equal to the others under the key
        QVERIFY(t.insert(r));
        QCOMPARE(codesOf(t.inKeyOrder(item::NAME_KEY)), QStringList({"c", "a", "b", "e", "d", "z"}));
        QCOMPARE(codesOf(t.inKeyOrder(item::NAME_KEY, nullptr, 0, false, true)),
                 QStringList({"z", "d", "e", "b", "a", "c"}));
    }

    void rangesPositionsAndPagesAcrossManyRows()
    {
        DataFile f(path("pages.tps"));
        Table<item> t(f, itemLayout());
        QVERIFY(t.open());
        Transaction tr(f);
        for (int i = 0; i < 1000; ++i) {
            item r = make(QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0')), i % 2 ? "odd" : "even", uint8_t(i % 3 + 1));
            QVERIFY(t.insert(r));
        }
        QVERIFY(tr.commit());
        item from = make("", "ODD", 2);
        // equal name, any kind: 500 rows in key order, file order inside a kind
        QStringList odd = codesOf(t.inKeyOrder(item::NAME_KEY, &from, 1));
        QCOMPARE(odd.size(), 500);
        QCOMPARE(odd.first(), QStringLiteral("0003")); // kind 1 first
        // from a position: name >= "odd", kind >= 2
        QStringList fromPos = codesOf(t.inKeyOrder(item::NAME_KEY, &from, 0, true));
        QCOMPARE(fromPos.size(), 500 - 167);
        QCOMPARE(codesOf(t.where("KIND = ? AND NAME = ?", {3, QStringLiteral("EVEN")})).size(), 167);
        QCOMPARE(t.countWhere("KIND = ?", {1}), 334);
        item any;
        auto c = t.inKeyOrder(Key<item>("NO_SUCH_KEY"));
        QVERIFY(!c.next(any));
        QVERIFY(c.failed());
    }

    void updateAndRemove()
    {
        DataFile f(path("upd.tps"));
        Table<item> t(f, itemLayout());
        item a = make("A"), b = make("B");
        QVERIFY(t.insert(a));
        const int64_t rowA = t.rowId();
        QVERIFY(t.insert(b));
        b.CODE = "a";
        QVERIFY(!t.update(b));               // clashes with A under the unique key
        QCOMPARE(t.lastError().code, ErrorCode::DuplicateKey);
        b.CODE = "C";
        QVERIFY(t.update(b));
        QVERIFY(t.removeRow(rowA));
        QVERIFY(!t.removeRow(rowA));
        QCOMPARE(t.lastError().code, ErrorCode::RecordNotFound);
        QCOMPARE(codesOf(t.inFileOrder()), QStringList({"C"}));
    }

    void partialReadsAndWrites()
    {
        DataFile f(path("partial.tps"));
        Table<item> t(f, itemLayout());
        QList<item> rows = {make("b", "Zed", 1), make("A", "alpha", 2), make("c", "ALPHA", 1)};
        for (item &r : rows)
            QVERIFY(t.insert(r));
        std::vector<int64_t> ids;
        QVERIFY(t.rowIds(ids, {"NAME", "CODE"}));
        QCOMPARE(ids, (std::vector<int64_t>{2, 3, 1}));   // no case in the order
        QVERIFY(t.rowIds(ids, {"CODE"}, true, "KIND = ?", {1}));
        QCOMPARE(ids, (std::vector<int64_t>{3, 1}));
        QVERIFY(!t.rowIds(ids, {"CODE; DROP TABLE item"}));
        QStringList seen;
        QVERIFY(t.readFields({"CODE", "KIND"}, "NAME = ?", {QStringLiteral("alpha")},
                             [&](int64_t row, const QVariantList &v) {
                                 seen << QStringLiteral("%1:%2:%3").arg(row).arg(v[0].toString()).arg(v[1].toInt());
                                 QVERIFY(t.updateFields(row, {"KIND", "NAME"}, {9, QStringLiteral("long name over ten  ")}));
                             }));
        QCOMPARE(seen, QStringList({"2:A:2", "3:c:1"}));
        item back;
        QVERIFY(t.fetchRow(3, back));
        QCOMPARE(back.KIND, uint8_t(9));
        QCOMPARE(back.NAME, QStringLiteral("long name"));   // cut to 10, then clipped
        QVERIFY(!t.updateFields(3, {"CODE"}, {QStringLiteral("a")}));   // unique key
        QCOMPARE(t.lastError().code, ErrorCode::DuplicateKey);
        QVERIFY(!t.updateFields(99, {"KIND"}, {1}));
        QCOMPARE(t.lastError().code, ErrorCode::RecordNotFound);
    }

    // A deferred key is made neither with the table nor by buildKeys; the
    // first read by it builds it, and reads in its order either way.
    void deferredKeyBuiltOnFirstRead()
    {
        static const Layout<item> layout = Layout<item>(QStringLiteral("item"), QStringLiteral("ITM"), 3)
                                               .long_("ID", &item::ID)
                                               .string("CODE", &item::CODE, 6)
                                               .string("NAME", &item::NAME, 10)
                                               .byte("KIND", &item::KIND)
                                               .real("WEIGHT", &item::WEIGHT)
                                               .key(item::CODE_KEY, "itm:code_key", {QStringLiteral("CODE")}, Unique)
                                               .key(item::NAME_KEY, "itm:name_key",
                                                    {QStringLiteral("NAME"), QStringLiteral("KIND")}, Dup | Deferred);
        DataFile f(path("deferred.tps"));
        Table<item> t(f, layout);
        const int code = t.keyIndex(item::CODE_KEY);
        const int name = t.keyIndex(item::NAME_KEY);
        QVERIFY(t.open());
        QVERIFY(t.decl().keys[size_t(name)].deferred() && !t.decl().keys[size_t(code)].deferred());
        QVERIFY(t.keyBuilt(code));
        QVERIFY(!t.keyBuilt(name));
        {
            Transaction tr(f);
            QVERIFY(t.dropKeys());
            QList<item> rows = {make("1", "c"), make("2", "a"), make("3", "b")};
            for (item &r : rows)
                QVERIFY(t.insert(r));
            QVERIFY(t.buildKeys());
            QVERIFY(tr.commit());
        }
        QVERIFY(t.keyBuilt(code));
        QVERIFY(!t.keyBuilt(name));
        QCOMPARE(codesOf(t.inFileOrder()), QStringList({"1", "2", "3"}));
        QCOMPARE(codesOf(t.inKeyOrder(item::NAME_KEY)), QStringList({"2", "3", "1"}));
        QVERIFY(t.keyBuilt(name));
        item probe = make(QString(), "B");
        QVERIFY(t.fetch(item::NAME_KEY, probe));
        QCOMPARE(probe.CODE, QStringLiteral("3"));
        // a file that already has it keeps it through a reopen
        t.close();
        QVERIFY(t.open());
        QVERIFY(t.keyBuilt(name));
        QVERIFY(t.ensureKey(name));
        QVERIFY(t.dropKeys());
        QVERIFY(!t.keyBuilt(name));
        QVERIFY(t.ensureKey(name));
        QVERIFY(t.keyBuilt(name));
    }

    void buildKeysNamesTheDuplicate()
    {
        DataFile f(path("keys.tps"));
        Table<item> t(f, itemLayout());
        QVERIFY(t.open());
        Transaction tr(f);
        QVERIFY(t.dropKeys());
        QList<item> rows = {make("X1"), make("X2"), make("x1 ")};
        for (item &r : rows)
            QVERIFY(t.insert(r));
        QVERIFY(!t.buildKeys());
        QCOMPARE(t.lastError().code, ErrorCode::DuplicateKey);
        QCOMPARE(t.lastError().keyDescription, QStringLiteral("itm:code_key"));
        QCOMPARE(t.lastError().keyValues.size(), 1);
        QCOMPARE(t.lastError().keyValues.first().toUpper(), QStringLiteral("X1"));
        tr.rollback();
        QCOMPARE(t.count(), 0);
        QVERIFY(t.open());
    }

    void upgradeKeepsRowsAndFillsNewFields()
    {
        const QString p = path("old.tps");
        {
            sqlite3 *db = nullptr;
            QCOMPARE(sqlite3_open(p.toUtf8().constData(), &db), SQLITE_OK);
            const char *sql = "CREATE TABLE item (ID INTEGER, CODE TEXT, LABEL TEXT, WEIGHT REAL);"
                              "INSERT INTO item VALUES (5, 'Q', 'old name', 1.5);"
                              "INSERT INTO item VALUES (2, 'R', NULL, 2.0);"
                              "CREATE TABLE table_versions (name TEXT PRIMARY KEY, version INTEGER NOT NULL);"
                              "INSERT INTO table_versions VALUES ('item', 2);";
            QCOMPARE(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(db);
        }
        DataFile f(p);
        Table<item> t(f, itemLayout());
        QVERIFY2(t.open(), qPrintable(t.lastError().summary()));
        QCOMPARE(f.storedVersion("item"), 3);
        auto c = t.inFileOrder();
        item r;
        QVERIFY(c.next(r));
        QCOMPARE(r.ID, 5);
        QCOMPARE(r.NAME, QStringLiteral("old name"));
        QCOMPARE(r.KIND, uint8_t(7));
        QCOMPARE(r.WEIGHT, 1.5);
        QVERIFY(c.next(r));
        QCOMPARE(r.CODE, QStringLiteral("R"));
        QCOMPARE(r.NAME, QString());
        item n = make("S");
        QVERIFY(t.insert(n));
        QCOMPARE(n.ID, 6);
        item dup = make("q");
        QVERIFY(!t.insert(dup));             // keys exist after the upgrade
    }

    void notADatabase()
    {
        const QString p = path("garbage.tps");
        QFile g(p);
        QVERIFY(g.open(QIODevice::WriteOnly));
        g.write(QByteArray(4096, 'x'));
        g.close();
        DataFile f(p);
        Table<item> t(f, itemLayout());
        QVERIFY(!t.open());
        QCOMPARE(t.lastError().code, ErrorCode::BadStructure);
    }

    void missingFileWithoutCreate()
    {
        DataFile f(path("nothere.tps"));
        QVERIFY(!f.open(false));
        QCOMPARE(f.lastError().code, ErrorCode::FileNotFound);
        DataFile g(path("no/such/folder/x.tps"));
        QVERIFY(!g.open(true));
        QVERIFY(!QFile::exists(path("no")));
    }

    void nestedTransactions()
    {
        DataFile f(path("nest.tps"));
        Table<item> t(f, itemLayout());
        QVERIFY(t.open());
        Transaction outer(f);
        item a = make("A");
        QVERIFY(t.insert(a));
        {
            Transaction inner(f);
            item b = make("B");
            QVERIFY(t.insert(b));
            // dropped without commit: only B goes
        }
        QVERIFY(outer.commit());
        QCOMPARE(codesOf(t.inFileOrder()), QStringList({"A"}));
    }
};

QTEST_GUILESS_MAIN(TestStorage)
#include "platform/Text.h"
#include "test_storage.moc"
