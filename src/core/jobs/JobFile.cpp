#include "core/jobs/JobFile.h"

#include "core/dictionary/GlobalTables.h"
#include "core/support/Messages.h"
#include "platform/StorageFile.h"
#include "platform/Text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

const QString kTitle = QStringLiteral("Process Error");

void showOpenFailure(Messages &messages, const QString &what, const QString &error)
{
    messages.show(QStringLiteral("File (%1) could not be opened.  Error: %2.").arg(what, error),
                  QStringLiteral("File Access Error"), Msg::Icon::Exclamation);
}

// Why a removal failed, in words.
QString removalReason(const QFile &f)
{
    const QFileInfo dir(QFileInfo(f.fileName()).absolutePath());
    if (f.error() == QFileDevice::PermissionsError || !dir.isWritable())
        return QStringLiteral("Access denied");
    const QString s = f.errorString();
    return s.isEmpty() ? QStringLiteral("The file could not be removed") : s;
}

// Removes a file and its left-over journal. Empty on success, else the
// failure in words.
QString removeWithJournal(const QString &path)
{
    const QString journal = path + QStringLiteral("-journal");
    if (QFileInfo::exists(journal)) {
        QFile j(journal);
        if (!j.remove())
            return removalReason(j);
    }
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
        return QString();
    QFile f(path);
    if (!f.remove())
        return removalReason(f);
    return QString();
}

} // namespace

JobFile::JobFile(const QString &dataPath, Messages &messages) : dataPath_(dataPath), messages_(messages) {}

JobFile::~JobFile()
{
    CloseJobTables();
}

bool JobFile::isJobFileName(const QString &name)
{
    static const QRegularExpression re(QStringLiteral("^(\\d{8}\\.tps|quicktag\\.tps)$"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(name).hasMatch();
}

QString JobFile::fileNameFor(int32_t sysid)
{
    return QStringLiteral("%1.tps").arg(sysid, 8, 10, QLatin1Char('0'));
}

QString JobFile::queueFolder(const QString &dataPath)
{
    return QDir(dataPath).filePath(QStringLiteral("queue"));
}

QString JobFile::filePath() const
{
    return path_;
}

const storage::Error &JobFile::lastError() const
{
    static const storage::Error none;
    return file_ ? file_->lastError() : none;
}

void JobFile::rebind(const QString &path)
{
    CloseJobTables();
    mdc_.reset();
    mdh_.reset();
    mds_.reset();
    mcl_.reset();
    amc_.reset();
    tse_.reset();
    tcn_.reset();
    file_ = std::make_unique<storage::DataFile>(path);
    path_ = path;
    mdc_ = std::make_unique<storage::Table<mcont_summary>>(*file_, mcont_summary::layout());
    mdh_ = std::make_unique<storage::Table<mheader>>(*file_, mheader::layout());
    mds_ = std::make_unique<storage::Table<msegment>>(*file_, msegment::layout());
    mcl_ = std::make_unique<storage::Table<mcont_label>>(*file_, mcont_label::layout());
    amc_ = std::make_unique<storage::Table<mcont_label>>(*file_, mcont_label::aliasLayout());
    tse_ = std::make_unique<storage::Table<tagsegment>>(*file_, tagsegment::layout());
    tcn_ = std::make_unique<storage::Table<tagcontainer>>(*file_, tagcontainer::layout());
}

bool JobFile::SetJobTableNames(const taglog &tlg)
{
    return SetJobTableNames(tlg.FILENAME);
}

bool JobFile::SetJobTableNames(const QString &fileName)
{
    const QString name = text::clip(fileName);
    if (!isJobFileName(name)) {
        messages_.show(QStringLiteral("The job file name \"%1\" is not one this program makes.|"
                                      "Job files are named by eight digits and \".tps\".")
                           .arg(name),
                       kTitle, Msg::Icon::Exclamation);
        CloseJobTables();
        file_.reset();
        fileName_.clear();
        path_.clear();
        return false;
    }
    fileName_ = name.toLower();
    rebind(QDir(queueFolder(dataPath_)).filePath(fileName_));
    return true;
}

bool JobFile::UseTemplateJobTables()
{
    fileName_ = QStringLiteral("clcreatfil.tps");
    rebind(QDir(dataPath_).filePath(fileName_));
    const bool ok = OpenJobTables() == 1;
    CloseJobTables();
    if (!ok)
        removeWithJournal(path_); // no half-made file stays behind
    return ok;
}

uint8_t JobFile::OpenJobTables()
{
    if (!file_)
        return 0;
    if (!file_->open(true)) {
        // the file itself: one message, not one per table
        showOpenFailure(messages_, path_, file_->lastError().text);
        return 0;
    }
    storage::TableCore *tables[] = {mdc_.get(), mdh_.get(), mds_.get(), mcl_.get(), tse_.get(), tcn_.get()};
    bool all = true;
    for (storage::TableCore *t : tables) {
        if (t->open())
            continue;
        all = false;
        const storage::Error &e = t->lastError();
        showOpenFailure(messages_, path_ + QStringLiteral(" ") + t->name(), e.text);
    }
    if (all)
        amc_->open();
    return all ? 1 : 0;
}

void JobFile::CloseJobTables()
{
    if (!file_)
        return;
    if (streaming_) {
        file_->rollback();
        streaming_ = false;
    }
    storage::TableCore *tables[] = {mdc_.get(), mdh_.get(), mds_.get(), mcl_.get(), amc_.get(), tse_.get(), tcn_.get()};
    for (storage::TableCore *t : tables)
        if (t)
            t->close();
    file_->close();
}

bool JobFile::isOpen() const
{
    return file_ && file_->isOpen() && mcl_ && mcl_->isOpen();
}

bool JobFile::StreamJobTables()
{
    if (!file_ || streaming_)
        return streaming_;
    if (!file_->begin(true))
        return false;
    storage::TableCore *tables[] = {mdc_.get(), mdh_.get(), mds_.get(), mcl_.get(), tse_.get(), tcn_.get()};
    for (storage::TableCore *t : tables)
        if (!t->dropKeys()) {
            file_->rollback();
            return false;
        }
    streaming_ = true;
    return true;
}

bool JobFile::FlushJobTables()
{
    if (!file_ || !streaming_)
        return true;
    storage::TableCore *tables[] = {mdc_.get(), mdh_.get(), mds_.get(), mcl_.get(), tse_.get(), tcn_.get()};
    for (storage::TableCore *t : tables)
        if (!t->buildKeys()) {
            file_->rollback();
            streaming_ = false;
            return false;
        }
    streaming_ = false;
    if (!file_->commit()) {
        file_->rollback();
        return false;
    }
    return true;
}

bool JobFile::CreateJobQueueFile()
{
    if (!file_ || fileName_.isEmpty())
        return false;
    CloseJobTables();
    const QString failure = removeWithJournal(path_);
    if (!failure.isEmpty()) {
        messages_.show(QStringLiteral("Error deleting %1. %2").arg(path_, failure), kTitle, Msg::Icon::None);
        return false;
    }
    // The template is the schema: a new file gets the six tables empty, in
    // one transaction. Its pages are larger than the library's default:
    // the file is written in bulk, and its keys are built in one go.
    const bool inOne = file_->open(true) && file_->exec(QStringLiteral("PRAGMA page_size=%1").arg(kPageSize))
                       && file_->begin();
    bool ok = OpenJobTables() == 1;
    if (ok && inOne && !file_->commit()) {
        ok = false;
        showOpenFailure(messages_, path_, file_->lastError().text);
    }
    if (!ok && inOne && file_->transactionDepth() > 0)
        file_->rollback();
    CloseJobTables();
    if (!ok)
        removeWithJournal(path_); // no half-made file stays behind
    return ok;
}

uint8_t JobFile::CreateQueueFolder(const QString &dataPath, Messages &messages)
{
    const QString folder = queueFolder(dataPath);
    if (QDir().mkpath(folder) && QFileInfo(folder).isDir())
        return 1;
    messages.show(QStringLiteral("Could not create storage subdirectory"), kTitle, Msg::Icon::None);
    return 0;
}

uint8_t JobFile::DeleteQueueFile(const QString &dataPath, const QString &name, Messages &messages)
{
    const QString n = text::clip(name);
    if (!isJobFileName(n)) {
        messages.show(QStringLiteral("Error deleting %1. It is not a job file name.").arg(n), kTitle,
                      Msg::Icon::None);
        return 0;
    }
    const QString path = QDir(queueFolder(dataPath)).filePath(n.toLower());
    const QString failure = removeWithJournal(path);
    if (failure.isEmpty())
        return 1;
    messages.show(QStringLiteral("Error deleting %1. %2").arg(path, failure), kTitle, Msg::Icon::None);
    return 0;
}

bool JobFile::deleteTagRelated(int64_t row)
{
    if (!file_)
        return false;
    storage::Transaction tr(*file_);
    if (!tr.ok())
        return false;
    mcont_label mcl;
    if (!mcl_->fetchRow(row, mcl))
        return false;
    tagcontainer tcn = TagContainerKey(mcl);
    if (tcn_->fetch(tagcontainer::CONTAINERID_KEY, tcn)) {
        if (!tcn_->remove())
            return false;
    } else if (tcn_->lastError().code != storage::ErrorCode::RecordNotFound) {
        return false;
    }
    if (!mcl_->removeRow(row))
        return false;
    return tr.commit();
}

tagcontainer TagContainerKey(const mcont_label &mcl)
{
    tagcontainer tcn;
    tcn.JOBID = mcl.JOBID;
    tcn.SEGMENTID = mcl.SEGMENTID;
    tcn.CONTAINERTYPE = mcl.CONTAINERTYPE;
    tcn.CONTAINERID = mcl.CONTAINERID;
    return tcn;
}
