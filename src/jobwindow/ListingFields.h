#pragma once
#include <QString>
#include <QStringList>
#include <vector>

struct mcont_label;

// A field a view of the container listing can show or sort by.
struct ListingField {
    QString description;
    QString expression;   // upper-cased, e.g. "MCL:DESTLINE1"
    bool text = true;
    QString picture;      // "@s30", "@n3", "@n-14", "@n-7"
    int field = -1;       // index in the mcont_label declaration
};

// The tag's fields, sorted by expression.
const std::vector<ListingField> &listingFields();
// The field of an expression (any case); null when unknown.
const ListingField *listingField(const QString &expression);
// The keys of mcont_label as order expressions, in key order.
const QStringList &listingKeys();
bool isListingKey(const QString &expression);

// The stored fields an order expression sorts by: one field, the container
// type for "loc:container", or the fields of a key. Empty when unknown.
QStringList orderFields(const QString &expression);

// A field of the tag as a listing column shows it.
QString fieldText(const mcont_label &mcl, int field);
