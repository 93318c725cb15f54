#include "platform/BarcodeService.h"

#include "platform/BarcodeImage.h"
#include "platform/DayNumbers.h"
#include "platform/Text.h"
#include "platform/Folders.h"
#include "platform/SerialStore.h"
#include "platform/StorageFile.h"
#include "platform/ZipArchive.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QXmlStreamWriter>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kBatchLimit = 1000;
// threads drawing the images of a batch, beside the caller's: on a busy
// disk making a file waits long, and the threads wait side by side
constexpr int kImageThreads = 8;
const QString kServiceVersion = QStringLiteral("1.0");

QString cut(const QString &text, int width)
{
    return text::fit(text, width).toString();
}

void failResponse(KrdResponseHeader &response, const QString &why)
{
    response.RESULT = 0;
    response.EXCEPTION = cut(why, 500);
}

// A folder that only the current user can enter: made with mode 0700, or,
// when it exists, a real folder (not a link) of the user, tightened to 0700.
bool privateFolder(const QString &path)
{
    const QByteArray p = QFile::encodeName(path);
    if (::mkdir(p.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st;
    if (::lstat(p.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return false;
    if ((st.st_mode & 0077) != 0 && ::chmod(p.constData(), 0700) != 0)
        return false;
    return true;
}

// Serial width of a code: trays carry 8 digits after a 6-digit Mailer ID
// and 5 after a 9-digit one; containers 12 and 9.
int serialWidth(const QString &kind, int midLength)
{
    if (kind == QLatin1String("IMTL"))
        return midLength == 6 ? 8 : 5;
    return midLength == 6 ? 12 : 9;
}

QString real(double v)
{
    return QString::number(v, 'g', 15);
}

// The drawing settings of a barcode request (single or batch) for data.
template <typename Request>
BarcodeDrawing drawingOf(const Request &r, const QString &data)
{
    BarcodeDrawing d;
    d.symbology = cut(r.BARCODESYMBOLOGY, 20);
    d.codeSet = cut(r.CODE128CODESET, 1);
    d.data = cut(data, 100);
    d.checkCode = r.USECHECKCODE != 0;
    d.heightMils = r.BARCODEHEIGHT;
    d.dpiHeight = r.RESOLUTIONHEIGHT;
    d.dpiWidth = r.RESOLUTIONWIDTH;
    d.xDimMils = r.DIMENSIONWIDTH;
    d.ratio = r.RATIO;
    d.quietHeightMils = r.QUIETZONEHEIGHT;
    d.quietWidthMils = r.QUIETZONEWIDTH;
    return d;
}

// The request file's lines of those settings, with the image folder.
template <typename Request>
std::vector<std::pair<QString, QString>> drawingFields(const Request &r)
{
    return {{"BARCODESYMBOLOGY", cut(r.BARCODESYMBOLOGY, 20)},
            {"BARCODEIMAGETYPE", cut(r.BARCODEIMAGETYPE, 4)},
            {"CODE128CODESET", cut(r.CODE128CODESET, 1)},
            {"USECHECKCODE", QString::number(r.USECHECKCODE)},
            {"GRAPHICSUNIT", cut(r.GRAPHICSUNIT, 20)},
            {"BARCODEHEIGHT", real(r.BARCODEHEIGHT)},
            {"RESOLUTIONHEIGHT", real(r.RESOLUTIONHEIGHT)},
            {"RESOLUTIONWIDTH", real(r.RESOLUTIONWIDTH)},
            {"DIMENSIONHEIGHT", real(r.DIMENSIONHEIGHT)},
            {"DIMENSIONWIDTH", real(r.DIMENSIONWIDTH)},
            {"QUIETZONEHEIGHT", real(r.QUIETZONEHEIGHT)},
            {"QUIETZONEWIDTH", real(r.QUIETZONEWIDTH)},
            {"IMAGEPATH", cut(r.IMAGEPATH, 516)}};
}

bool graphicsUnitUsable(const QString &unit, QString *why)
{
    const QString u = cut(unit, 20).trimmed();
    if (u.isEmpty() || u.compare(QLatin1String("Inch1000s"), Qt::CaseInsensitive) == 0)
        return true;
    *why = QStringLiteral("The graphics unit \"%1\" is not supported; sizes are taken in Inch1000s.").arg(u);
    return false;
}

// The folder a request's images go into (its own, else runFolder()), or
// blank with why when that folder or the request's graphics unit will not do.
template <typename Request, typename RunFolder>
QString imageFolder(const Request &r, RunFolder runFolder, QString *why)
{
    QString folder = cut(r.IMAGEPATH, 516).trimmed();
    if (folder.isEmpty())
        folder = runFolder();
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        *why = QStringLiteral("The image folder %1 does not exist.").arg(folder);
        return {};
    }
    if (!graphicsUnitUsable(r.GRAPHICSUNIT, why))
        return {};
    return folder;
}

void connectionFields(const KrdConnectionOptions &c, std::vector<std::pair<QString, QString>> &f)
{
    auto n = [](int v) { return QString::number(v); };
    f.insert(f.begin(), {
        {"CALLINGPROGRAMWILLMAKEKRDREQUEST", n(c.CALLINGPROGRAMWILLMAKEKRDREQUEST)},
        {"WRITEXMLTOFILE", n(c.WRITEXMLTOFILE)},
        {"REQUESTORID", cut(c.REQUESTORID, 20)},
        {"DONOTCHECKFORCONNECTIONPROBLEMS", n(c.DONOTCHECKFORCONNECTIONPROBLEMS)},
        {"ATTEMPTTORESTARTKRD", n(c.ATTEMPTTORESTARTKRD)},
        {"TESTONLY", n(c.TESTONLY)},
        {"CONNECTVIAPROXY", n(c.CONNECTVIAPROXY)},
        {"HOST", cut(c.HOST, 40)},
        {"PORT", cut(c.PORT, 40)},
        {"USER", cut(c.USER, 50)},
        // CONNECTPASSWORD is never written out.
        {"PROXYTYPE", cut(c.PROXYTYPE, 40)},
        {"DONOTCACHE", n(c.DONOTCACHE)},
        {"KEEPALIVE", n(c.KEEPALIVE)},
        {"SECURE", n(c.SECURE)},
        {"PRIORITY", n(c.PRIORITY)},
        {"SQLINSTANCE", cut(c.SQLINSTANCE, 6)},
    });
}

} // namespace

BarcodeService::BarcodeService(Options options) : options_(std::move(options))
{
    const QString data = Folders::AddBackslash(options_.dataFolder);
    storeFile_ = options_.storeFile.isEmpty() ? data + QStringLiteral("imbserials.db") : options_.storeFile;
    requestFolder_ = options_.requestFolder.isEmpty() ? data + QStringLiteral("krdrequests")
                                                      : options_.requestFolder;
}

BarcodeService::~BarcodeService()
{
    endSerialBlocks();
}

void BarcodeService::beginSerialBlocks()
{
    endSerialBlocks();
    blocksHeld_ = true;
}

bool BarcodeService::saveUses(SerialStore &s, QString *why)
{
    for (const SerialUse &u : uses_)
        if (!s.recordUse(u.mid, u.kind, u.serial, u.use, why))
            return false;
    uses_.clear();
    return true;
}

bool BarcodeService::saveSerialUses(QString *error)
{
    if (uses_.empty())
        return true;
    QString why;
    SerialStore *s = store(&why);
    if (!s || !s->begin(&why) || !saveUses(*s, &why)) {
        if (s)
            s->rollback();
        if (error)
            *error = why;
        return false;
    }
    if (!s->commit(&why)) {
        if (error)
            *error = why;
        return false;
    }
    return true;
}

void BarcodeService::endSerialBlocks()
{
    if (!blocksHeld_)
        return;
    blocksHeld_ = false;
    bool unused = !uses_.empty();
    for (const SerialBlock &b : blocks_)
        unused = unused || !b.free.empty();
    QString why;
    SerialStore *s = unused ? store(&why) : nullptr;
    if (s && s->begin(&why)) {
        // What cannot be given back stays held: never handed out twice.
        bool ok = saveUses(*s, &why);
        for (const SerialBlock &b : blocks_)
            ok = ok && (b.free.empty() || s->giveBack(b.mid, b.kind, {b.free.begin(), b.free.end()}, b.last, b.back, &why));
        if (ok)
            s->commit(&why);
        else
            s->rollback();
    }
    blocks_.clear();
    uses_.clear();
}

int64_t BarcodeService::blockSerial(SerialStore &s, const QString &mid, const QString &kind, int width,
                                    const SerialStore::Use &use, int wanted, size_t *block, QString *why)
{
    const int32_t heldFrom = std::max(use.today, use.mailingDay);
    auto b = std::find_if(blocks_.begin(), blocks_.end(), [&](const SerialBlock &x) {
        return x.mid == mid && x.kind == kind && x.width == width && x.today == use.today && x.heldFrom == heldFrom;
    });
    if (b == blocks_.end()) {
        SerialBlock fresh;
        fresh.mid = mid;
        fresh.kind = kind;
        fresh.width = width;
        fresh.today = use.today;
        fresh.heldFrom = heldFrom;
        blocks_.push_back(fresh);
        b = blocks_.end() - 1;
    }
    if (b->free.empty()) {
        // The uses so far go with the new block, in one transaction.
        if (!s.begin(why))
            return 0;
        const int64_t before = s.cursor(mid, kind, why);
        SerialStore::Use reserved = use;
        reserved.containerId = 0;
        // as many as the request still asks for, when that is more
        const int size = std::clamp(wanted, b->size, kMaxSerialBlock);
        std::vector<int64_t> got;
        if (before >= 0 && saveUses(s, why))
            got = s.reserve(mid, kind, width, size, reserved, why);
        if (got.empty() || !s.commit(why)) {
            s.rollback();
            return 0;
        }
        if (b->last == 0)
            b->back = before;
        b->last = got.back();
        b->free.assign(got.begin(), got.end());
        b->size = std::min(b->size * 2, kMaxSerialBlock);
    }
    *block = size_t(b - blocks_.begin());
    const int64_t serial = b->free.front();
    b->free.pop_front();
    b->back = serial;
    uses_.push_back(SerialUse{mid, kind, serial, use});
    return serial;
}

QDateTime BarcodeService::now() const
{
    return options_.clock ? options_.clock() : QDateTime::currentDateTime();
}

SerialStore *BarcodeService::store(QString *error)
{
    if (!store_)
        store_ = SerialStore::open(storeFile_, error);
    return store_.get();
}

QString BarcodeService::userTempFolder(const QString &tempRoot)
{
    const QString root = tempRoot.isEmpty() ? QDir::tempPath() : tempRoot;
    if (root.isEmpty() || !QFileInfo(root).isDir())
        return QString();
    const QString path = QDir(root).filePath(QStringLiteral("crateline-%1").arg(::getuid()));
    return privateFolder(path) ? path : QString();
}

QString BarcodeService::batchImageFolder(const QString &tempRoot)
{
    const QString base = userTempFolder(tempRoot);
    if (base.isEmpty())
        return QString();
    const QString path = base + QStringLiteral("/VxTempBarcodeImages");
    return privateFolder(path) ? path : QString();
}

QString BarcodeService::runFolder()
{
    if (!runDir_) {
        QString base = userTempFolder(options_.tempRoot);
        if (base.isEmpty())
            return QString();
        auto dir = std::make_unique<QTemporaryDir>(base + QStringLiteral("/run-XXXXXX"));
        if (!dir->isValid())
            return QString();
        runDir_ = std::move(dir);
    }
    return runDir_->path();
}

void BarcodeService::keepRequestFile(const QString &operation, const KrdConnectionOptions &connection,
                                     const std::vector<std::pair<QString, QString>> &fields)
{
    if (!connection.WRITEXMLTOFILE)
        return;
    if (!requestFolderReady_) {
        if (!QFileInfo(requestFolder_).isDir() && !QDir().mkpath(QFileInfo(requestFolder_).absolutePath()))
            return;
        if (!privateFolder(requestFolder_))
            return;
        requestFolderReady_ = true;
    }
    std::vector<std::pair<QString, QString>> all = fields;
    connectionFields(connection, all);
    const QDateTime t = now();
    for (int attempt = 0; attempt < 20; ++attempt) {
        const QString name = QStringLiteral("%1_%2_%3_%4.xml")
                                 .arg(operation, t.toString(QStringLiteral("yyyyMMddHHmmsszzz")))
                                 .arg(QCoreApplication::applicationPid())
                                 .arg(++requestFileCount_);
        QFile file(QDir(requestFolder_).filePath(name));
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (file.exists())
                continue;
            requestFolderReady_ = false;  // looked at again on the next call
            return;  // a request file is a convenience; the call goes on
        }
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QXmlStreamWriter xml(&file);
        xml.setAutoFormatting(true);
        xml.writeStartDocument();
        xml.writeStartElement(operation);
        xml.writeAttribute(QStringLiteral("time"), t.toString(Qt::ISODate));
        for (const auto &[key, value] : all)
            xml.writeTextElement(key, value);
        xml.writeEndElement();
        xml.writeEndDocument();
        return;
    }
}

void BarcodeService::DELETEXMLFILES(int32_t days)
{
    if (days < 0)
        return;
    QDir dir(requestFolder_);
    if (!dir.exists())
        return;
    const QDateTime limit = now().addDays(-days);
    const QFileInfoList files = dir.entryInfoList({QStringLiteral("*.xml")}, QDir::Files | QDir::Hidden);
    for (const QFileInfo &fi : files) {
        if (days == 0 || fi.lastModified() < limit)
            QFile::remove(fi.absoluteFilePath());
    }
}

uint8_t BarcodeService::KRDVERSIONVALIDATION(const KrdVersionRequest &request, KrdVersionResponse &response)
{
    keepRequestFile(QStringLiteral("KRDVERSIONVALIDATION"), request,
                    {{"DONOTDISPLAYINVALIDVERSION", QString::number(request.DONOTDISPLAYINVALIDVERSION)}});
    response.DLLVERSION = kServiceVersion;
    response.KRDVERSION = kServiceVersion;
    QString why;
    SerialStore *s = store(&why);
    if (!s || !s->check(&why)) {
        store_.reset();  // try again on the next call
        failResponse(response, why);
        return 0;
    }
    const QString folder = runFolder();
    if (folder.isEmpty()) {
        failResponse(response, QStringLiteral("No private temporary folder can be made under %1.")
                                   .arg(options_.tempRoot.isEmpty() ? QDir::tempPath() : options_.tempRoot));
        return 0;
    }
    QFile probe(QDir(folder).filePath(QStringLiteral("probe.tmp")));
    if (!probe.open(QIODevice::WriteOnly) || probe.write("1", 1) != 1) {
        failResponse(response, QStringLiteral("The temporary folder %1 cannot be written: %2")
                                   .arg(folder, probe.errorString()));
        return 0;
    }
    probe.close();
    probe.remove();
    response.RESULT = 1;
    response.KRDCALLRESULT = 1;
    return 1;
}

uint8_t BarcodeService::IMBM(const ImbmRequest &request, ImbmResponse &response)
{
    const QString type = cut(request.REQUESTTYPE, 20).trimmed();
    {
        std::vector<std::pair<QString, QString>> fields = {
            {"CHECKFORDUPLICATES", QString::number(request.CHECKFORDUPLICATES)}, {"REQUESTTYPE", type}};
        for (const KrdImbRequestRow &r : request.REQUESTQ) {
            fields.push_back({"ROW", QStringLiteral("MID=%1;IMBTYPE=%2;DATEOFMAILING=%3;CLASSOFMAIL=%4;JOBNUMBER=%5;"
                                                   "CLASYSID=%6;CONTAINERID=%7;SEQUENCENUMBER=%8;IMB24BARCODEBASE=%9")
                                         .arg(cut(r.MID, 20), cut(r.IMBTYPE, 4))
                                         .arg(r.DATEOFMAILING)
                                         .arg(cut(r.CLASSOFMAIL, 1), cut(r.JOBNUMBER, 50))
                                         .arg(r.CLASYSID)
                                         .arg(r.CONTAINERID)
                                         .arg(cut(r.SEQUENCENUMBER, 20), cut(r.IMB24BARCODEBASE, 30))});
        }
        keepRequestFile(QStringLiteral("IMBM"), request, fields);
    }
    response.CHECKFORDUPLICATES = request.CHECKFORDUPLICATES;
    response.RESPONSEQ.clear();
    response.RECORDSIMPORTED = 0;

    const bool assignment = type.compare(QLatin1String("Assignment"), Qt::CaseInsensitive) == 0;
    const bool release = type.compare(QLatin1String("Delete"), Qt::CaseInsensitive) == 0;
    if (!assignment && !release) {
        failResponse(response, QStringLiteral("The request type \"%1\" is not known; use \"Assignment\" or \"Delete\".").arg(type));
        return 0;
    }
    if (request.REQUESTQ.empty()) {
        failResponse(response, QStringLiteral("The request holds no rows."));
        return 0;
    }
    QString why;
    SerialStore *s = store(&why);
    if (!s) {
        failResponse(response, why);
        return 0;
    }

    const int32_t today = DayNumbers::fromDate(now().date());
    QString firstRefusal;
    int served = 0;
    // From blocks, the serials of a failed request go back to them.
    const bool blocks = assignment && blocksHeld_;
    std::vector<std::pair<size_t, int64_t>> fromBlocks;
    auto putBack = [&] {
        for (auto it = fromBlocks.rbegin(); it != fromBlocks.rend(); ++it) {
            SerialBlock &b = blocks_[it->first];
            b.free.push_front(it->second);
            uses_.pop_back();
        }
        fromBlocks.clear();
    };
    if (assignment && !blocks && !s->begin(&why)) {
        failResponse(response, why);
        return 0;
    }
    size_t rowIndex = 0;
    for (const KrdImbRequestRow &r : request.REQUESTQ) {
        ++rowIndex;
        KrdImbResponseRow a;
        a.MID = cut(r.MID, 20);
        a.IMBTYPE = cut(r.IMBTYPE, 4);
        a.DATEOFMAILING = r.DATEOFMAILING;
        a.CLASSOFMAIL = cut(r.CLASSOFMAIL, 1);
        a.JOBNUMBER = cut(r.JOBNUMBER, 50);
        a.CLASYSID = r.CLASYSID;
        a.CONTAINERID = r.CONTAINERID;
        a.IMB24BARCODEBASE = cut(r.IMB24BARCODEBASE, 30);
        a.BEFOREIMB10BARCODE = cut(r.BEFOREIMB10BARCODE, 30);
        a.ISSIBLING = r.ISSIBLING;
        a.SIBLINGPARENTIMB24BARCODE = cut(r.SIBLINGPARENTIMB24BARCODE, 30);
        a.SIBLINGPARENTCONTAINERID = r.SIBLINGPARENTCONTAINERID;

        const QString mid = a.MID.trimmed();
        const QString kind = a.IMBTYPE.trimmed().toUpper();
        QString refusal;
        if (!text::allDigits(mid) || (mid.size() != 6 && mid.size() != 9))
            refusal = QStringLiteral("The Mailer ID \"%1\" must have 6 or 9 digits.").arg(mid);
        else if (kind != QLatin1String("IMTL") && kind != QLatin1String("IMCL"))
            refusal = QStringLiteral("The serial type \"%1\" is not known; use IMTL or IMCL.").arg(a.IMBTYPE.trimmed());

        const int width = refusal.isEmpty() ? serialWidth(kind, int(mid.size())) : 0;
        if (refusal.isEmpty() && assignment) {
            QString base = a.IMB24BARCODEBASE.trimmed();
            if (kind == QLatin1String("IMCL") && base.isEmpty())
                base = QStringLiteral("99M") + mid;
            const int expected = (kind == QLatin1String("IMTL") ? 24 : 21) - width;
            if (base.size() != expected) {
                refusal = QStringLiteral("The code base \"%1\" of a %2 serial with a %3-digit Mailer ID must have %4 characters.")
                              .arg(base, kind).arg(mid.size()).arg(expected);
            } else {
                SerialStore::Use use;
                use.today = today;
                use.mailingDay = r.DATEOFMAILING;
                use.jobNumber = a.JOBNUMBER;
                use.clasysid = r.CLASYSID;
                use.containerId = r.CONTAINERID;
                size_t block = 0;
                const int wanted = int(std::min<size_t>(request.REQUESTQ.size() - rowIndex + 1, size_t(kMaxSerialBlock)));
                const int64_t serial = blocks ? blockSerial(*s, mid, kind, width, use, wanted, &block, &why)
                                              : s->assign(mid, kind, width, use, &why);
                if (serial != 0 && blocks)
                    fromBlocks.emplace_back(block, serial);
                if (serial == 0) {
                    if (blocks)
                        putBack();
                    else
                        s->rollback();
                    response.RESPONSEQ.clear();
                    failResponse(response, why);
                    return 0;
                }
                const QString digits = QStringLiteral("%1").arg(serial, width, 10, QLatin1Char('0'));
                a.SEQUENCENUMBER = digits;
                a.IMB24BARCODE = kind == QLatin1String("IMTL") ? base.left(base.size() - 1) + digits + base.right(1)
                                                               : base + digits;
                a.RESULT = QStringLiteral("Assigned");
                ++served;
            }
        } else if (refusal.isEmpty() && release) {
            const QString text = cut(r.SEQUENCENUMBER, 20).trimmed();
            bool ok = text::allDigits(text) && text.size() <= width;
            const int64_t serial = ok ? text.toLongLong(&ok) : 0;
            if (!ok || serial <= 0) {
                refusal = QStringLiteral("\"%1\" is not a serial number of %2 digits.").arg(text).arg(width);
            } else {
                bool found = false;
                if (!s->release(mid, kind, serial, &found, &why)) {
                    failResponse(response, why);
                    return 0;
                }
                a.SEQUENCENUMBER = text;
                a.RESULT = found ? QStringLiteral("Released") : QStringLiteral("Not in use");
                ++served;
            }
        }
        if (!refusal.isEmpty()) {
            a.RESULT = QStringLiteral("Refused");
            if (firstRefusal.isEmpty())
                firstRefusal = refusal;
        }
        response.RESPONSEQ.push_back(a);
    }
    if (assignment && !blocks && !s->commit(&why)) {
        response.RESPONSEQ.clear();
        failResponse(response, why);
        return 0;
    }
    response.RECORDSIMPORTED = served;
    if (served == 0) {
        failResponse(response, firstRefusal);
        return 0;
    }
    response.RESULT = 1;
    response.KRDCALLRESULT = 1;
    if (!firstRefusal.isEmpty())
        response.EXCEPTION = cut(firstRefusal, 500);
    return 1;
}

uint8_t BarcodeService::BARCODE(const BarcodeRequest &request, BarcodeResponse &response, QImage *inMemory)
{
    {
        std::vector<std::pair<QString, QString>> fields = drawingFields(request);
        fields.push_back({"BARCODEDATA", cut(request.BARCODEDATA, 100)});
        keepRequestFile(QStringLiteral("BARCODE"), request, fields);
    }
    QString why;
    QString folder;
    if (inMemory) {
        *inMemory = QImage();
        if (!graphicsUnitUsable(request.GRAPHICSUNIT, &why)) {
            failResponse(response, why);
            return 0;
        }
    } else {
        folder = imageFolder(request, [this] { return runFolder(); }, &why);
        if (folder.isEmpty()) {
            failResponse(response, why);
            return 0;
        }
    }
    const QImage image = BarcodeImage::draw(drawingOf(request, request.BARCODEDATA), &why);
    if (image.isNull()) {
        failResponse(response, why);
        return 0;
    }
    if (inMemory) {
        *inMemory = image;
    } else {
        const QString name = BarcodeImage::save(image, folder, cut(request.BARCODEIMAGETYPE, 4), &why);
        if (name.isEmpty()) {
            failResponse(response, why);
            return 0;
        }
        response.IMAGEPATH = Folders::AddBackslash(folder);
        response.IMAGENAME = name;
    }
    response.VALID = 1;
    response.IMAGEHEIGHT = image.height();
    response.IMAGEWIDTH = image.width();
    response.RESULT = 1;
    response.KRDCALLRESULT = 1;
    return 1;
}

struct BarcodeImageBatch::State {
    struct Slot {
        BarcodeBatchRequestRow row;
        QImage image;
        QString name;
        QString why;
    };
    BarcodeService &service;
    BarcodeBatchRequest settings;
    QString folder;        // blank: nothing is drawn, why says so
    QString why;
    QString imageType;
    std::vector<std::unique_ptr<Slot>> entries;
    std::deque<Slot *> todo;
    std::mutex lock;
    std::condition_variable wake;
    bool closing = false;
    bool finished = false;
    std::vector<std::thread> workers;

    State(BarcodeService &s, const BarcodeBatchRequest &r) : service(s), settings(r) { settings.REQUESTQ.clear(); }

    void draw(Slot &slot) const
    {
        QString err;
        slot.image = BarcodeImage::draw(drawingOf(settings, slot.row.BARCODEDATA), &err);
        if (!slot.image.isNull())
            slot.name = BarcodeImage::save(slot.image, folder, imageType, &err);
        if (slot.name.isEmpty()) {
            slot.image = QImage();
            slot.why = err.isEmpty() ? QStringLiteral("The image was not drawn.") : err;
        }
    }
    // The next row to draw; null once closing and none is left (wait: sleep until there is one).
    Slot *next(bool wait)
    {
        std::unique_lock<std::mutex> hold(lock);
        if (wait)
            wake.wait(hold, [this] { return closing || !todo.empty(); });
        if (todo.empty())
            return nullptr;
        Slot *s = todo.front();
        todo.pop_front();
        return s;
    }
    void work()
    {
        while (Slot *s = next(true))
            draw(*s);
    }
    // Every row drawn, the threads gone; the caller's thread helps.
    void join()
    {
        while (Slot *s = next(false))
            draw(*s);
        {
            std::lock_guard<std::mutex> hold(lock);
            closing = true;
        }
        wake.notify_all();
        for (std::thread &t : workers)
            t.join();
        workers.clear();
    }
};

BarcodeImageBatch::BarcodeImageBatch(BarcodeService &service, const BarcodeBatchRequest &settings)
    : d_(std::make_unique<State>(service, settings))
{
    d_->imageType = cut(settings.BARCODEIMAGETYPE, 4);
    d_->folder = imageFolder(settings, [&service] { return service.runFolder(); }, &d_->why);
}

BarcodeImageBatch::~BarcodeImageBatch()
{
    d_->join();
    if (d_->finished)
        return;
    // never answered: no one knows these files
    for (const auto &s : d_->entries)
        if (!s->name.isEmpty())
            QFile::remove(QDir(d_->folder).filePath(s->name));
}

size_t BarcodeImageBatch::size() const
{
    return d_->entries.size();
}

bool BarcodeImageBatch::add(const BarcodeBatchRequestRow &row)
{
    State &d = *d_;
    if (d.finished || d.entries.size() >= size_t(kBatchLimit))
        return false;
    d.entries.push_back(std::make_unique<State::Slot>());
    State::Slot *slot = d.entries.back().get();
    slot->row = row;
    // A row without a key would be passed over by the caller, its file
    // never removed: nothing is drawn for it.
    if (d.folder.isEmpty() || row.CONTAINERSYSID == 0)
        return true;
    {
        std::lock_guard<std::mutex> hold(d.lock);
        d.todo.push_back(slot);
    }
    if (d.workers.size() < size_t(kImageThreads)) {
        try {
            d.workers.emplace_back([&d] { d.work(); });
        } catch (const std::system_error &) {
            // no thread to be had: finish() draws what is left
        }
    }
    d.wake.notify_one();
    return true;
}

uint8_t BarcodeImageBatch::finish(BarcodeBatchResponse &response, std::vector<QImage> *images)
{
    State &d = *d_;
    d.join();
    d.finished = true;
    {
        std::vector<std::pair<QString, QString>> fields = drawingFields(d.settings);
        for (const auto &s : d.entries)
            fields.push_back({"ROW", QStringLiteral("%1;%2").arg(s->row.CONTAINERSYSID).arg(cut(s->row.BARCODEDATA, 100))});
        d.service.keepRequestFile(QStringLiteral("BARCODEBATCH"), d.settings, fields);
    }
    response.RESPONSEQ.clear();
    if (images)
        images->clear();
    if (d.folder.isEmpty()) {
        failResponse(response, d.why);
        return 0;
    }
    response.IMAGEPATH = Folders::AddBackslash(d.folder);
    if (images)
        images->resize(d.entries.size());
    int drawn = 0;
    int failed = 0;
    QString firstFailure;
    for (size_t i = 0; i < d.entries.size(); ++i) {
        State::Slot &s = *d.entries[i];
        BarcodeBatchResponseRow a;
        a.CONTAINERSYSID = s.row.CONTAINERSYSID;
        a.BARCODEDATA = cut(s.row.BARCODEDATA, 100);
        if (!s.name.isEmpty()) {
            a.IMAGENAME = s.name;
            a.IMAGEHEIGHT = s.image.height();
            a.IMAGEWIDTH = s.image.width();
            a.VALID = 1;
            ++drawn;
            if (images)
                (*images)[i] = std::move(s.image);
        } else if (!s.why.isEmpty()) {
            ++failed;
            if (firstFailure.isEmpty())
                firstFailure = QStringLiteral("Container %1: %2").arg(s.row.CONTAINERSYSID).arg(s.why);
        }
        s.image = QImage();
        response.RESPONSEQ.push_back(a);
    }
    if (failed > 0 && drawn == 0) {
        failResponse(response, firstFailure);
        return 0;
    }
    if (failed > 0)
        response.EXCEPTION = cut(QStringLiteral("%1 of %2 barcodes were not drawn. %3")
                                     .arg(failed).arg(drawn + failed).arg(firstFailure), 500);
    response.RESULT = 1;
    response.KRDCALLRESULT = 1;
    return 1;
}

std::unique_ptr<BarcodeImageBatch> BarcodeService::openImageBatch(const BarcodeBatchRequest &settings)
{
    return std::unique_ptr<BarcodeImageBatch>(new BarcodeImageBatch(*this, settings));
}

uint8_t BarcodeService::BARCODEBATCH(const BarcodeBatchRequest &request, BarcodeBatchResponse &response,
                                     std::vector<QImage> *images)
{
    if (request.REQUESTQ.size() > size_t(kBatchLimit)) {
        std::vector<std::pair<QString, QString>> fields = drawingFields(request);
        for (const BarcodeBatchRequestRow &r : request.REQUESTQ)
            fields.push_back({"ROW", QStringLiteral("%1;%2").arg(r.CONTAINERSYSID).arg(cut(r.BARCODEDATA, 100))});
        keepRequestFile(QStringLiteral("BARCODEBATCH"), request, fields);
        response.RESPONSEQ.clear();
        if (images)
            images->clear();
        failResponse(response, QStringLiteral("A batch holds at most %1 barcodes; this one holds %2.")
                                   .arg(kBatchLimit).arg(request.REQUESTQ.size()));
        return 0;
    }
    std::unique_ptr<BarcodeImageBatch> batch = openImageBatch(request);
    for (const BarcodeBatchRequestRow &r : request.REQUESTQ)
        batch->add(r);
    return batch->finish(response, images);
}

uint8_t BarcodeService::COMPRESSION(const CompressionRequest &request, CompressionResponse &response)
{
    const QString action = cut(request.COMPRESSIONACTION, 20).trimmed();
    const QString sourceFolder = cut(request.SOURCEUNCPATH, 516).trimmed();
    const QString sourceName = cut(request.SOURCEUNCFILENAME, 516).trimmed();
    const QString spec = cut(request.FILESPEC, 516).trimmed();
    QString target = cut(request.TARGETUNCPATH, 516).trimmed();
    keepRequestFile(QStringLiteral("COMPRESSION"), request,
                    {{"COMPRESSIONACTION", action},
                     {"COMPRESSIONFILETYPE", cut(request.COMPRESSIONFILETYPE, 3)},
                     {"DONOTOVERWRITEEXISTING", QString::number(request.DONOTOVERWRITEEXISTING)},
                     {"DONOTRESETREADONLYATTRIBUTE", QString::number(request.DONOTRESETREADONLYATTRIBUTE)},
                     {"DONOTCREATENONEXTANTTARGETUNCPATH", QString::number(request.DONOTCREATENONEXTANTTARGETUNCPATH)},
                     {"SOURCEUNCPATH", sourceFolder},
                     {"FILESPEC", spec},
                     {"TARGETUNCPATH", target},
                     {"SOURCEUNCFILENAME", sourceName}});
    response.FILELIST.clear();
    response.RECORDSIMPORTED = 0;

    const QString fileType = cut(request.COMPRESSIONFILETYPE, 3).trimmed();
    if (!fileType.isEmpty() && fileType.compare(QLatin1String("ZIP"), Qt::CaseInsensitive) != 0) {
        failResponse(response, QStringLiteral("Only ZIP archives are supported, not \"%1\".").arg(fileType));
        return 0;
    }
    const QString zip = sourceName.isEmpty() ? sourceFolder
                                             : (sourceFolder.isEmpty() ? sourceName : QDir(sourceFolder).filePath(sourceName));
    if (zip.isEmpty()) {
        failResponse(response, QStringLiteral("No archive was named."));
        return 0;
    }
    response.UNCPATH = cut(zip, 516);

    QStringList names;
    QString why;
    if (action.compare(QLatin1String("QueryContents"), Qt::CaseInsensitive) == 0) {
        QString skipped;
        if (!ZipArchive::list(zip, spec, &names, &why, &skipped)) {
            failResponse(response, why);
            return 0;
        }
        response.EXCEPTION = cut(skipped, 500);
    } else if (action.compare(QLatin1String("UnCompress"), Qt::CaseInsensitive) == 0) {
        if (target.isEmpty())
            target = QDir::currentPath();
        if (!ZipArchive::unpack(zip, spec, target, request.DONOTOVERWRITEEXISTING == 0,
                                request.DONOTCREATENONEXTANTTARGETUNCPATH == 0, &names, &why)) {
            failResponse(response, why);
            return 0;
        }
    } else {
        failResponse(response, QStringLiteral("The compression action \"%1\" is not known; use \"QueryContents\" or \"UnCompress\".").arg(action));
        return 0;
    }
    for (const QString &n : names)
        response.FILELIST.push_back({cut(n, 516)});
    response.RECORDSIMPORTED = int32_t(names.size());
    response.RESULT = 1;
    response.KRDCALLRESULT = 1;
    return 1;
}
