#include "common/JobFixture.h"
#include "common/TestSupport.h"
#include "jobwindow/ActCodes.h"
#include "platform/LabelingLists.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The sample lists with a few more ACT rows, in a context.
struct Bench {
    Bench()
    {
        folder = dir.filePath("lists");
        copySampleLists(folder);
        appendTextLine(folder + "/act.txt", "00021|ZZA");
        appendTextLine(folder + "/act.txt", "609|xxx");
        lists = std::make_unique<LabelingLists>(
            LabelingLists::Options{folder, dir.filePath("cache.sqlite"), QString(), userFile()});
        lists->initialize(TYPGQNLLINIT{}, 1);
        fx.ctx.lists = lists.get();
    }
    QString userFile() const { return dir.filePath("act-user.txt"); }
    QString codeOf(const QString &zip)
    {
        std::vector<TYPQQNMAILACTINFO> q;
        lists->listMailAct(zip, QString(), q);
        return q.empty() ? QString() : q.front().CODE;
    }

    QTemporaryDir dir;
    QString folder;
    JobFixture fx;
    std::unique_ptr<LabelingLists> lists;
};

QStringList zips(const ActCodeListing &l)
{
    QStringList out;
    for (const auto &r : l.rows())
        out << r.ZIPTEXT;
    return out;
}

} // namespace

class TestActCodeRules : public QObject {
    Q_OBJECT

private slots:
    void listingLeavesOutXxxAndKeepsLeadingZeros()
    {
        Bench b;
        ActCodeListing l(b.fx.ctx);
        QVERIFY(l.fill());
        const QStringList z = zips(l);
        QVERIFY(!z.contains("608")); // XXX
        QVERIFY(!z.contains("609")); // xxx
        QCOMPARE(z.mid(0, 3), (QStringList{"00021", "021", "100"}));
        QVERIFY(z.indexOf("606") < z.indexOf("60666"));
        QVERIFY(z.indexOf("60666") < z.indexOf("607"));
        QVERIFY(b.fx.messages.shown().empty());
    }

    void listingFailureIsShown()
    {
        Bench b;
        b.lists->reset();
        ActCodeListing l(b.fx.ctx);
        QVERIFY(!l.fill());
        QVERIFY(l.rows().empty());
        QCOMPARE(b.fx.messages.shown().size(), size_t(1));
        QCOMPARE(b.fx.messages.shown()[0].text, QString("1 ") + b.lists->lastErrMsg());
        QVERIFY(b.fx.messages.shown()[0].title.isEmpty());
        QCOMPARE(l.change(0, [](const QString &, const QString &) { return QString("ABC"); }),
                 ActCodeListing::Change::NoRow);
        QVERIFY(l.codeAt(0).isEmpty());
    }

    void locator_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("locator");
        QTest::addColumn<QString>("zip");
        QTest::newRow("606") << "606" << "606" << "606";
        QTest::newRow("6066") << "6066" << "6066" << "60666";
        QTest::newRow("five digits keep four") << "60669" << "6066" << "60666";
        QTest::newRow("leading zeros") << "0002" << "0002" << "00021";
        QTest::newRow("02") << "02" << "02" << "021";
        QTest::newRow("backspace") << "609<" << "60" << "606";
        QTest::newRow("all gone") << "6<" << "" << "00021";
    }
    void locator()
    {
        QFETCH(QString, typed);
        QFETCH(QString, locator);
        QFETCH(QString, zip);
        Bench b;
        ActCodeListing l(b.fx.ctx);
        QVERIFY(l.fill());
        int row = -1;
        for (QChar c : typed)
            row = c == u'<' ? l.backspace() : l.typeDigit(c);
        QCOMPARE(l.locator(), locator);
        QVERIFY(row >= 0);
        QCOMPARE(l.rows()[size_t(row)].ZIPTEXT, zip);
    }

    void changeStoresOnlyANewCode()
    {
        Bench b;
        ActCodeListing l(b.fx.ctx);
        QVERIFY(l.fill());
        const int row = int(zips(l).indexOf("00021"));
        QString askedZip, askedCode;
        auto ask = [&](const QString &answer) {
            return [&, answer](const QString &code, const QString &zip) {
                askedCode = code;
                askedZip = zip;
                return answer;
            };
        };
        QCOMPARE(l.change(row, ask(QString())), ActCodeListing::Change::Unchanged);
        QCOMPARE(askedZip, QString("00021"));
        QCOMPARE(askedCode, QString("ZZA"));
        QVERIFY(!QFile::exists(b.userFile()));

        QCOMPARE(l.change(row, ask("zzb")), ActCodeListing::Change::Stored);
        QCOMPARE(l.codeAt(row), QString("ZZB"));
        QCOMPARE(b.codeOf("00021"), QString("ZZB"));
        QCOMPARE(b.codeOf("021"), QString("BOS"));

        QCOMPARE(l.change(row, ask("ZZ")), ActCodeListing::Change::Refused);
        QCOMPARE(l.codeAt(row), QString("ZZB"));
        QCOMPARE(b.codeOf("00021"), QString("ZZB"));
        const auto &m = b.fx.messages.shown();
        QCOMPARE(m.size(), size_t(1));
        QCOMPARE(m[0].title, QString("Update ACT code failed..."));
        QCOMPARE(m[0].icon, Msg::Icon::Exclamation);
        QVERIFY(m[0].text.startsWith(QString::number(LabelingLists::BadArgument) + " "));
    }

    void settingsListingHasEveryRow()
    {
        Bench b;
        SettingsActListing l(b.fx.ctx);
        QVERIFY(l.fill());
        QStringList z;
        for (const auto &r : l.rows())
            z << r.ZIPTEXT;
        QVERIFY(z.contains("608"));
        QCOMPARE(z.front(), QString("00021"));
        QCOMPARE(l.rows().front().ZIP, 21);
    }

    void updMailActOpening_data()
    {
        QTest::addColumn<QString>("zip");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<bool>("open");
        QTest::addColumn<QString>("shownZip");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("blank") << "  " << true << false << "" << "" << "";
        QTest::newRow("listed") << "021" << true << true << "021" << "BOS" << "";
        QTest::newRow("five digits") << "00021" << true << true << "00021" << "ZZA" << "";
        QTest::newRow("covered") << "60601" << true << true << "606" << "ORD" << "";
        QTest::newRow("unknown") << "999" << true << false << "999" << ""
                                 << "Something Bad Happened and the Queue isn't filled";
        QTest::newRow("not loaded") << "606" << false << true << "606" << "" << "1 ";
    }
    void updMailActOpening()
    {
        QFETCH(QString, zip);
        QFETCH(bool, loaded);
        QFETCH(bool, open);
        QFETCH(QString, shownZip);
        QFETCH(QString, code);
        QFETCH(QString, message);
        Bench b;
        if (!loaded)
            b.lists->reset();
        const UpdMailActStart s = PrepareUpdMailAct(b.fx.ctx, zip);
        QCOMPARE(s.open, open);
        QCOMPARE(s.zip, shownZip);
        QCOMPARE(s.code, code);
        const auto &m = b.fx.messages.shown();
        QCOMPARE(m.size(), size_t(message.isEmpty() ? 0 : 1));
        if (!message.isEmpty())
            QVERIFY2(m[0].text.startsWith(message), qPrintable(m[0].text));
    }

    void updMailActStores()
    {
        Bench b;
        QCOMPARE(StoreUpdMailAct(b.fx.ctx, "00021", "ZZC"), 1);
        QCOMPARE(b.codeOf("00021"), QString("ZZC"));
        QCOMPARE(StoreUpdMailAct(b.fx.ctx, "999", "ZZC"), 0);
        QCOMPARE(b.fx.messages.shown().size(), size_t(1));
        QVERIFY(b.fx.messages.shown()[0].text.startsWith(QString::number(LabelingLists::NothingFound) + " "));
    }
};

QTEST_GUILESS_MAIN(TestActCodeRules)
#include "test_actcodes.moc"
