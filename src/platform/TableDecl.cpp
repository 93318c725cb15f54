#include "platform/TableDecl.h"

namespace storage {

int TableDecl::fieldIndex(const QString &name) const
{
    for (int i = 0; i < int(fields.size()); ++i)
        if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int TableDecl::keyIndex(KeyName name) const
{
    for (int i = 0; i < int(keys.size()); ++i)
        if (keys[i].name == name)
            return i;
    return -1;
}

const KeyDecl *TableDecl::key(KeyName name) const
{
    const int i = keyIndex(name);
    return i < 0 ? nullptr : &keys[i];
}

int TableDecl::numberingField() const
{
    for (const KeyDecl &k : keys)
        if (k.numbering() && !k.fields.empty())
            return k.fields.front();
    return -1;
}

} // namespace storage
