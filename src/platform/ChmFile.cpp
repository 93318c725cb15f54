#include "platform/ChmFile.h"

#include <QFileInfo>

#include <chm_lib.h>

struct ChmFile::Impl {
    chmFile *h = nullptr;
};

ChmFile::ChmFile() : d_(std::make_unique<Impl>()) {}

ChmFile::~ChmFile() { close(); }

void ChmFile::close()
{
    if (d_->h)
        chm_close(d_->h);
    d_->h = nullptr;
}

bool ChmFile::isOpen() const { return d_->h != nullptr; }

bool ChmFile::open(const QString &path)
{
    close();
    path_ = path;
    error_.clear();
    const QFileInfo info(path);
    if (!info.isFile()) {
        error_ = QStringLiteral("The file %1 does not exist.").arg(path);
        return false;
    }
    if (!info.isReadable()) {
        error_ = QStringLiteral("The file %1 cannot be read.").arg(path);
        return false;
    }
    d_->h = chm_open(QFile::encodeName(path).constData());
    if (!d_->h) {
        error_ = QStringLiteral("The file %1 is not a compiled help file.").arg(path);
        return false;
    }
    return true;
}

QString ChmFile::objectPath(const QString &name)
{
    QString p = name.trimmed();
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (p.startsWith(QLatin1String("./")))
        p.remove(0, 2);
    if (!p.startsWith(QLatin1Char('/')))
        p.prepend(QLatin1Char('/'));
    return p;
}

bool ChmFile::contains(const QString &name) const
{
    if (!d_->h || name.trimmed().isEmpty())
        return false;
    chmUnitInfo ui;
    const QByteArray p = objectPath(name).toUtf8();
    return !p.endsWith('/') && chm_resolve_object(d_->h, p.constData(), &ui) == CHM_RESOLVE_SUCCESS;
}

QByteArray ChmFile::read(const QString &name)
{
    if (!d_->h) {
        error_ = QStringLiteral("No help file is open.");
        return {};
    }
    chmUnitInfo ui;
    const QString path = objectPath(name);
    const QByteArray p = path.toUtf8();
    if (chm_resolve_object(d_->h, p.constData(), &ui) != CHM_RESOLVE_SUCCESS) {
        error_ = QStringLiteral("%1 is not in the help file %2.").arg(path.mid(1), path_);
        return {};
    }
    QByteArray data;
    data.resize(qsizetype(ui.length));
    LONGUINT64 done = 0;
    while (done < ui.length) {
        const LONGINT64 got = LONGINT64(chm_retrieve_object(
            d_->h, &ui, reinterpret_cast<unsigned char *>(data.data()) + done, done, LONGINT64(ui.length - done)));
        if (got <= 0)
            break;
        done += LONGUINT64(got);
    }
    if (done != ui.length) {
        error_ = QStringLiteral("%1 could not be read from the help file %2.").arg(path.mid(1), path_);
        return {};
    }
    return data;
}

namespace {
int collect(chmFile *, chmUnitInfo *ui, void *context)
{
    auto *list = static_cast<QStringList *>(context);
    const QString path = QString::fromUtf8(ui->path);
    if (!path.startsWith(QLatin1String("/#")) && !path.startsWith(QLatin1String("/$")) && !path.endsWith(QLatin1Char('/')))
        *list << path;
    return CHM_ENUMERATOR_CONTINUE;
}
} // namespace

QStringList ChmFile::files() const
{
    QStringList list;
    if (d_->h)
        chm_enumerate(d_->h, CHM_ENUMERATE_NORMAL | CHM_ENUMERATE_FILES, collect, &list);
    return list;
}
