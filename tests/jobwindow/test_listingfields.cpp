/*
 * Checks the fields and keys that container listing views can pick from, first as plain tables and
 * then through a ContainerListModel on a job. Expected fields and keys are read from the
 * declaration of mcont_label where possible, so two descriptions of the same record are held
 * against each other. The last test makes a small job, opens its tables and reads the sort order
 * and the added columns back through the model.
 */
#include "common/JobFixture.h"

#include "core/jobs/JobFile.h"
#include "jobwindow/ContainerListModel.h"
#include "jobwindow/ListingFields.h"

#include <QtTest>

// The fields and keys that views of the container listing can use.
class TestListingFields : public QObject {
    Q_OBJECT
private slots:
    void everyFieldOfTheTagOnce();
    void picturesFollowTypeAndWidth_data();
    void picturesFollowTypeAndWidth();
    void keysSortByTheirDeclaredFields();
    void listingSortsByAKeyAndShowsAddedFields_data();
    void listingSortsByAKeyAndShowsAddedFields();
};

void TestListingFields::everyFieldOfTheTagOnce()
{
    const auto &fields = listingFields();
    // A field added to the tag record changes this number, the size of the set below and the 48
    // columns of the listing, which are these 47 fields plus one.
    QCOMPARE(fields.size(), size_t(47));
    QCOMPARE(fields.size(), mcont_label::layout().decl().fields.size());
    QSet<int> seen;
    for (size_t i = 0; i < fields.size(); ++i) {
        QVERIFY(fields[i].field >= 0);
        seen.insert(fields[i].field);
        QCOMPARE(fields[i].expression, fields[i].expression.toUpper());
        // Strictly ascending order also rules out two entries with the same expression; the set of
        // field numbers rules out two entries for one field.
        if (i > 0)
            QVERIFY(fields[i - 1].expression < fields[i].expression);
    }
    QCOMPARE(seen.size(), 47);
    QCOMPARE(listingField(QStringLiteral("mcl:DestLine1"))->description, QStringLiteral("Dest Line 1"));
    QCOMPARE(listingField(QStringLiteral("MCL:CONTAINERTYPE"))->description, QStringLiteral("Container"));
    QVERIFY(!listingField(QStringLiteral("mcl:nosuchfield")));
    // the listing offers all of them, and its own container word
    QCOMPARE(ContainerListModel::allColumns(), 48);
    for (const ListingField &f : fields)
        QVERIFY2(ContainerListModel::columnOf(f.expression) >= 0, qPrintable(f.expression));
    // The container word is no field of the tag, so it answers with a column of the model's own
    // enumeration.
    QCOMPARE(ContainerListModel::columnOf(QStringLiteral("loc:container")), int(ContainerListModel::Container));
}

void TestListingFields::picturesFollowTypeAndWidth_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<bool>("text");
    QTest::newRow("job") << "mcl:JobID" << "@s8" << true;
    QTest::newRow("contents 2") << "mcl:Contents2" << "@s20" << true;
    QTest::newRow("barcode 24") << "mcl:LabelBarcodeChar24" << "@s24" << true;
    // TAG is a one-byte number, 0 to 255, so three places hold any value; the wider numbers
    // further down get a picture with room for a sign.
    QTest::newRow("tag") << "mcl:tag" << "@n3" << false;
    QTest::newRow("flag") << "mcl:flag" << "@n3" << false;
    QTest::newRow("enclosed") << "mcl:EnclosedMailCode" << "@n3" << false;
    QTest::newRow("zebra") << "mcl:zebra" << "@n3" << false;
    QTest::newRow("sysid") << "mcl:sysid" << "@n-14" << false;
    QTest::newRow("copies") << "mcl:Copies" << "@n-14" << false;
    QTest::newRow("imtb") << "mcl:IMTBUID" << "@n-14" << false;
    QTest::newRow("digits") << "mcl:digits" << "@n-7" << false;
}

void TestListingFields::picturesFollowTypeAndWidth()
{
    QFETCH(QString, expression);
    QFETCH(QString, picture);
    QFETCH(bool, text);
    const ListingField *f = listingField(expression);
    // An unknown expression gives a null pointer, so this check has to come before the pointer is
    // used.
    QVERIFY(f);
    QCOMPARE(f->picture, picture);
    QCOMPARE(f->text, text);
}

// A key's declaration lists indexes into decl.fields. orderFields has to turn the key's text, with
// its UPPER() and prefixes, back into the same field names in the same order; listingKeys must
// follow the order of decl.keys.
void TestListingFields::keysSortByTheirDeclaredFields()
{
    const storage::TableDecl &decl = mcont_label::layout().decl();
    QCOMPARE(listingKeys().size(), qsizetype(decl.keys.size()));
    for (qsizetype k = 0; k < listingKeys().size(); ++k) {
        QStringList declared;
        for (int f : decl.keys[size_t(k)].fields)
            declared << decl.fields[size_t(f)].name;
        QCOMPARE(orderFields(listingKeys()[k]), declared);
        QVERIFY(isListingKey(listingKeys()[k].toUpper()));
    }
    QCOMPARE(orderFields(QStringLiteral("loc:container")), QStringList{QStringLiteral("CONTAINERTYPE")});
    // A field that does not exist is left out, which leaves an empty list here.
    QCOMPARE(orderFields(QStringLiteral("UPPER(mcl:nosuchfield)")), QStringList());
}

void TestListingFields::listingSortsByAKeyAndShowsAddedFields_data()
{
    QTest::addColumn<QString>("order");
    QTest::addColumn<int>("direction");
    QTest::addColumn<QString>("firstIds");
    // segment, type, container ID: 0002's S rows first when descending
    QTest::newRow("container key descending")
        << "UPPER(mcl:JobID),UPPER(mcl:SegmentID),UPPER(mcl:ContainerType),UPPER(mcl:ContainerID)"
        << int(Qt::DescendingOrder) << "000009 000008 000007 000010";
    // 000002 is a marked tag in this job, so it drops behind the unmarked ones and is missing from
    // the first four.
    QTest::newRow("tag key") << "mcl:tag" << int(Qt::AscendingOrder) << "000001 000003 000005 000010";
    QTest::newRow("an added field") << "MCL:SYSID" << int(Qt::DescendingOrder) << "000010 000009 000008 000007";
}

void TestListingFields::listingSortsByAKeyAndShowsAddedFields()
{
    QFETCH(QString, order);
    QFETCH(int, direction);
    QFETCH(QString, firstIds);
    JobFixture fx;
    const taglog tlg = fx.makeJob(JobFixture::smallJob(), true, 1);
    JobFile jf(fx.ctx.glo.DATAPATH, fx.messages);
    // The table names have to be set before the tables are opened; the && skips the opening when
    // that fails.
    QVERIFY(jf.SetJobTableNames(tlg) && jf.OpenJobTables());
    ContainerListModel m(jf, true);
    m.setCustomOrder(order, Qt::SortOrder(direction));
    QVERIFY(m.hasCustomSort());
    QStringList ids;
    for (int r = 0; r < 4; ++r)
        ids << m.rowAt(r)->CONTAINERID;
    QCOMPARE(ids.join(u' '), firstIds);
    // added columns show the tag's own fields
    const int tagColumn = ContainerListModel::columnOf(QStringLiteral("mcl:tag"));
    const int segColumn = ContainerListModel::columnOf(QStringLiteral("mcl:SegmentID"));
    // Added columns are numbered from ColumnCount on, behind the model's built-in ones.
    QVERIFY(tagColumn >= ContainerListModel::ColumnCount);
    QCOMPARE(m.headerData(tagColumn, Qt::Horizontal).toString(), QStringLiteral("tag"));
    for (int r = 0; r < m.rowCount(); ++r) {
        QCOMPARE(m.data(m.index(r, tagColumn)).toString(), QString::number(m.rowAt(r)->TAG));
        QCOMPARE(m.data(m.index(r, segColumn)).toString(), m.rowAt(r)->SEGMENTID);
    }
}

QTEST_MAIN(TestListingFields)
#include "test_listingfields.moc"
