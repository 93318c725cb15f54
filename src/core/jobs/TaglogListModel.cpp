#include "core/jobs/TaglogListModel.h"

#include "core/dictionary/GlobalFiles.h"
#include "core/dictionary/StandardWarning.h"
#include "core/support/Messages.h"
#include "platform/DayNumbers.h"
#include "platform/Text.h"

TaglogListModel::TaglogListModel(GlobalFiles &files, bool editable, QObject *parent)
    : QAbstractTableModel(parent), files_(files), editable_(editable)
{
    reload();
}

bool TaglogListModel::reload()
{
    beginResetModel();
    rows_.clear();
    auto c = files_.TLG().inKeyOrder(taglog::JOB_ID_KEY);
    taglog t;
    while (c.next(t))
        rows_.emplace_back(c.rowId(), t);
    const bool ok = !c.failed();
    error_ = ok ? QString() : files_.TLG().lastError().summary();
    endResetModel();
    return ok;
}

int TaglogListModel::locate(const QString &text) const
{
    if (rows_.empty())
        return -1;
    const QByteArray key = text.toUtf8();
    for (size_t i = 0; i < rows_.size(); ++i) {
        const QByteArray id = rows_[i].second.JOB_ID.toUtf8();
        if (text::compareKey(id.constData(), int(id.size()), key.constData(), int(key.size())) >= 0)
            return int(i);
    }
    return int(rows_.size()) - 1;
}

int TaglogListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

int TaglogListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString TaglogListModel::dateText(int32_t day)
{
    return day == 0 ? QString() : DayNumbers::toDate(day).toString(QStringLiteral("MM/dd/yyyy"));
}

QString TaglogListModel::timeText(int32_t time)
{
    return time == 0 ? QString() : DayNumbers::toTime(time).toString(QStringLiteral("h:mmAP"));
}

QString TaglogListModel::importedText(const taglog &tlg)
{
    return tlg.IMPORTED ? QStringLiteral("Imported") : QString();
}

QVariant TaglogListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(rows_.size()))
        return {};
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    const taglog &t = rows_[size_t(index.row())].second;
    switch (index.column()) {
    case JobId: return t.JOB_ID;
    case JobNumber: return t.JOBNUMBER;
    case Description: return t.DESCRIPTION;
    case Imported: return importedText(t);
    case Date: return dateText(t.CREATION_DATE);
    case Time: return timeText(t.CREATION_TIME);
    default: return {};
    }
}

QVariant TaglogListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const char *titles[] = {"Job ID", "Job Number", "Description", "Imported", "Date", "Time"};
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(titles[section]) : QVariant();
}

Qt::ItemFlags TaglogListModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (editable_ && index.isValid())
        f |= Qt::ItemIsEditable;
    return f;
}

bool TaglogListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!editable_ || !index.isValid() || role != Qt::EditRole || index.row() >= int(rows_.size()))
        return false;
    taglog t = rows_[size_t(index.row())].second;
    const QString v = value.toString();
    const auto refuse = [this](const QString &text) {
        error_ = text;
        if (messages_)
            messages_->show(text, QStringLiteral("Tag Job Listing"), Msg::Icon::Exclamation);
        return false;
    };
    switch (index.column()) {
    case JobId: t.JOB_ID = v.left(8); break;
    case JobNumber: t.JOBNUMBER = v.left(25); break;
    case Description: t.DESCRIPTION = v.left(40); break;
    case Imported: t.IMPORTED = v.trimmed().compare(QLatin1String("Imported"), Qt::CaseInsensitive) == 0 ? 1 : 0; break;
    case Date: {
        if (v.trimmed().isEmpty()) {
            t.CREATION_DATE = 0;
            break;
        }
        const QDate d = QDate::fromString(v.trimmed(), QStringLiteral("MM/dd/yyyy"));
        if (!d.isValid())
            return refuse(QStringLiteral("The date must be entered as MM/DD/YYYY."));
        t.CREATION_DATE = DayNumbers::fromDate(d);
        break;
    }
    case Time: {
        if (v.trimmed().isEmpty()) {
            t.CREATION_TIME = 0;
            break;
        }
        QTime tm = QTime::fromString(v.trimmed().toUpper(), QStringLiteral("h:mmAP"));
        if (!tm.isValid())
            tm = QTime::fromString(v.trimmed(), QStringLiteral("H:mm"));
        if (!tm.isValid())
            return refuse(QStringLiteral("The time must be entered as h:mmAM or h:mmPM."));
        t.CREATION_TIME = DayNumbers::fromTime(tm);
        break;
    }
    default:
        return false;
    }
    if (!files_.TLG().updateRow(rows_[size_t(index.row())].first, t)) {
        error_ = files_.TLG().lastError().summary();
        if (messages_)
            ReportStorageError(*messages_, files_.TLG().lastError());
        return false;
    }
    rows_[size_t(index.row())].second = t;
    emit dataChanged(index, index);
    return true;
}
