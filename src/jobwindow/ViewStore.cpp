#include "jobwindow/ViewStore.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace {

QJsonObject readAll(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll());
    return doc.isObject() ? doc.object() : QJsonObject();
}

bool writeAll(const QString &file, const QJsonObject &root)
{
    QSaveFile f(file);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(QJsonDocument(root).toJson());
    return f.commit();
}

QJsonObject toJson(const ListView &v)
{
    QJsonObject o;
    o[QStringLiteral("name")] = v.name;
    o[QStringLiteral("columns")] = QJsonArray::fromStringList(v.columns);
    QJsonArray w;
    for (int x : v.widths)
        w.append(x);
    o[QStringLiteral("widths")] = w;
    o[QStringLiteral("sortColumn")] = v.sortColumn;
    o[QStringLiteral("descending")] = v.sortOrder == Qt::DescendingOrder;
    return o;
}

ListView fromJson(const QJsonObject &o)
{
    ListView v;
    v.name = o.value(QStringLiteral("name")).toString();
    for (const auto &c : o.value(QStringLiteral("columns")).toArray())
        v.columns << c.toString();
    for (const auto &w : o.value(QStringLiteral("widths")).toArray())
        v.widths << w.toInt();
    while (v.widths.size() < v.columns.size())
        v.widths << 0;
    v.widths = v.widths.mid(0, v.columns.size());
    v.sortColumn = o.value(QStringLiteral("sortColumn")).toString();
    v.sortOrder = o.value(QStringLiteral("descending")).toBool() ? Qt::DescendingOrder : Qt::AscendingOrder;
    return v;
}

} // namespace

ViewStore::ViewStore(QString fileName) : file_(std::move(fileName)) {}

QList<ListView> ViewStore::views(const QString &procedure) const
{
    QList<ListView> out;
    const QJsonArray arr = readAll(file_).value(procedure.toLower()).toArray();
    for (const auto &v : arr)
        if (v.isObject())
            out << fromJson(v.toObject());
    return out;
}

bool ViewStore::save(const QString &procedure, const ListView &view)
{
    QJsonObject root = readAll(file_);
    QJsonArray arr = root.value(procedure.toLower()).toArray();
    bool replaced = false;
    for (int i = 0; i < arr.size(); ++i) {
        if (arr[i].toObject().value(QStringLiteral("name")).toString().compare(view.name, Qt::CaseInsensitive) == 0) {
            arr[i] = toJson(view);
            replaced = true;
        }
    }
    if (!replaced)
        arr.append(toJson(view));
    root[procedure.toLower()] = arr;
    return writeAll(file_, root);
}

bool ViewStore::remove(const QString &procedure, const QString &name)
{
    QJsonObject root = readAll(file_);
    QJsonArray arr = root.value(procedure.toLower()).toArray();
    for (int i = arr.size() - 1; i >= 0; --i)
        if (arr[i].toObject().value(QStringLiteral("name")).toString().compare(name, Qt::CaseInsensitive) == 0)
            arr.removeAt(i);
    root[procedure.toLower()] = arr;
    return writeAll(file_, root);
}
