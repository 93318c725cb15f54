// Copy and delete on folders that are full or read-only: small tmpfs
// mounts in a mount namespace of the test's own.
#include "common/JobFixture.h"

#include "core/dictionary/GlobalFiles.h"
#include "core/jobs/JobCommands.h"
#include "core/jobs/JobFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QtTest>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

QString g_noMounts;   // why mounts cannot be made here; empty when they can

bool writeFile(const char *path, const QByteArray &text)
{
    const int fd = ::open(path, O_WRONLY);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, text.constData(), size_t(text.size())) == text.size();
    ::close(fd);
    return ok;
}

// Before any thread starts: a mount namespace of our own, as root or as
// root of a new user namespace.
void enterMountNamespace()
{
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    if (::unshare(CLONE_NEWNS) != 0) {
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
            g_noMounts = QStringLiteral("no mount namespace: %1").arg(QString::fromLocal8Bit(strerror(errno)));
            return;
        }
        writeFile("/proc/self/setgroups", "deny");
        if (!writeFile("/proc/self/uid_map", QByteArray("0 ") + QByteArray::number(uid) + " 1")
            || !writeFile("/proc/self/gid_map", QByteArray("0 ") + QByteArray::number(gid) + " 1")) {
            g_noMounts = QStringLiteral("no user mapping in the new namespace");
            return;
        }
    }
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        g_noMounts = QStringLiteral("mounts cannot be made private: %1").arg(QString::fromLocal8Bit(strerror(errno)));
}

// A tmpfs over a folder for as long as it lives.
class Tmpfs {
public:
    Tmpfs(const QString &folder, const QByteArray &size) : path_(QFile::encodeName(folder))
    {
        QDir().mkpath(folder);
        mounted_ = ::mount("tmpfs", path_.constData(), "tmpfs", 0, ("size=" + size).constData()) == 0;
        if (!mounted_)
            error_ = QString::fromLocal8Bit(strerror(errno));
    }
    ~Tmpfs()
    {
        if (mounted_)
            ::umount2(path_.constData(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }
    const QString &error() const { return error_; }
    bool makeReadOnly()
    {
        return ::mount(nullptr, path_.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

private:
    QByteArray path_;
    bool mounted_ = false;
    QString error_;
};

#define NEED_MOUNT(t)                                                                              \
    do {                                                                                           \
        if (!g_noMounts.isEmpty())                                                                 \
            QSKIP(qPrintable(g_noMounts));                                                         \
        if (!(t).mounted())                                                                        \
            QSKIP(qPrintable(QStringLiteral("tmpfs not mounted: ") + (t).error()));                \
    } while (0)

QString queueOf(const JobFixture &fx)
{
    return JobFile::queueFolder(fx.ctx.glo.DATAPATH);
}

// Fills the file system of folder up to the last byte.
void fillUp(const QString &folder)
{
    QFile filler(folder + QStringLiteral("/filler"));
    QVERIFY(filler.open(QIODevice::WriteOnly));
    const QByteArray block(4096, 'f');
    while (filler.write(block) == block.size() && filler.flush()) {
    }
}

// Picks source to copy and accepts the form, noting the new job's number.
void answerCopy(JobFixture &fx, const taglog &source, int32_t &number)
{
    fx.dialogs.onPickJob = [&source] { return source.SYSID; };
    fx.dialogs.onJobForm = [&number](taglog &t, FormRequest) {
        number = t.SYSID;
        return true;
    };
}

} // namespace

class TestJobCommandsMounts : public QObject {
    Q_OBJECT
private slots:
    void copyOntoAFullFolder();
    void copyOntoAReadOnlyFolder();
    void deleteOnAReadOnlyFolder();
};

void TestJobCommandsMounts::copyOntoAFullFolder()
{
    JobFixture fx;
    Tmpfs queue(queueOf(fx), "1m");
    NEED_MOUNT(queue);
    const taglog source = fx.makeJob(JobFixture::smallJob(), true, 1);
    fillUp(queueOf(fx));
    const QStringList before = QDir(queueOf(fx)).entryList(QDir::Files);

    int32_t number = 0;
    answerCopy(fx, source, number);
    QVERIFY(!CopyPrintJob(fx.ctx));
    QVERIFY(number != 0);
    QVERIFY(!fx.taglogExists(number));
    QCOMPARE(fx.ctx.files->TLG().count(), int64_t(1));
    QCOMPARE(QDir(queueOf(fx)).entryList(QDir::Files), before);
    QVERIFY(fx.messages.anyContains(QStringLiteral("could not be copied")));
}

void TestJobCommandsMounts::copyOntoAReadOnlyFolder()
{
    JobFixture fx;
    Tmpfs queue(queueOf(fx), "4m");
    NEED_MOUNT(queue);
    const taglog source = fx.makeJob(JobFixture::smallJob(), false, 1);
    QVERIFY(queue.makeReadOnly());
    int32_t number = 0;
    answerCopy(fx, source, number);
    QVERIFY(!CopyPrintJob(fx.ctx));
    QVERIFY(!fx.taglogExists(number));
    QCOMPARE(QDir(queueOf(fx)).entryList(QDir::Files), QStringList{source.FILENAME});
    QVERIFY(fx.messages.anyContains(QStringLiteral("could not be copied")));
}

// The file cannot go: the record stays with it.
void TestJobCommandsMounts::deleteOnAReadOnlyFolder()
{
    JobFixture fx;
    Tmpfs queue(queueOf(fx), "4m");
    NEED_MOUNT(queue);
    const taglog tlg = fx.makeJob(JobFixture::smallJob(), false, 1);
    QVERIFY(queue.makeReadOnly());
    fx.dialogs.onPickJob = [&] { return tlg.SYSID; };
    fx.messages.answer(Msg::Yes);
    QVERIFY(!DeletePrintJob(fx.ctx));
    QVERIFY(fx.taglogExists(tlg.SYSID));
    QVERIFY(fx.jobFileExists(tlg));
    QVERIFY(fx.messages.anyContains(QStringLiteral("Error deleting")));
}

int main(int argc, char **argv)
{
    enterMountNamespace();
    QCoreApplication app(argc, argv);
    TestJobCommandsMounts t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}

#include "test_jobcommands_mounts.moc"
