#include "common/JobFixture.h"
#include "core/jobs/OpenLastJob.h"
#include "platform/ProfileFile.h"

#include <QtTest>

class TestOpenLastJob : public QObject {
    Q_OBJECT
private slots:
    void reopens_data();
    void reopens();
};

void TestOpenLastJob::reopens_data()
{
    QTest::addColumn<QString>("lastFile");   // "JOB": the saved job's number
    QTest::addColumn<bool>("opened");
    QTest::addColumn<QString>("lastFileAfter");
    QTest::newRow("saved job") << "JOB" << true << "JOB";
    QTest::newRow("job gone") << "00000777" << false << "00000000";
    QTest::newRow("none") << "" << false << "";
    QTest::newRow("zero") << "00000000" << false << "00000000";
}

void TestOpenLastJob::reopens()
{
    QFETCH(QString, lastFile);
    QFETCH(bool, opened);
    QFETCH(QString, lastFileAfter);

    JobFixture fx;
    const taglog saved = fx.makeJob(JobFixture::smallJob(), true, 1);
    const QString number = QStringLiteral("%1").arg(saved.SYSID, 8, 10, QLatin1Char('0'));
    if (lastFile == QLatin1String("JOB"))
        lastFile = number;
    if (lastFileAfter == QLatin1String("JOB"))
        lastFileAfter = number;
    ProfileFile settings = fx.ctx.settingsFile();
    if (!lastFile.isEmpty())
        settings.put(QStringLiteral("Crateline Setup"), QStringLiteral("Last File"), lastFile);

    int calls = 0;
    taglog shown;
    fx.ctx.glo.JOBMODE = 0;
    OpenLastJob(fx.ctx, [&](const taglog &tlg) {
        ++calls;
        shown = tlg;
        QCOMPARE(int(fx.ctx.glo.JOBMODE), 69);
    });

    QCOMPARE(calls, opened ? 1 : 0);
    if (opened) {
        QCOMPARE(shown.SYSID, saved.SYSID);
        QCOMPARE(shown.FILENAME, saved.FILENAME);
    }
    QCOMPARE(fx.ctx.settingsFile().get(QStringLiteral("Crateline Setup"), QStringLiteral("Last File"), QString()),
             lastFileAfter);
}

QTEST_GUILESS_MAIN(TestOpenLastJob)
#include "test_openlastjob.moc"
