#pragma once
// Reads whole tables back for checks.
#include "platform/StorageTable.h"

#include <cstdint>
#include <utility>
#include <vector>

// Every record of the table, in file order.
template <class R>
std::vector<R> allRows(storage::Table<R> &table)
{
    std::vector<R> out;
    auto c = table.inFileOrder();
    R r;
    while (c.next(r))
        out.push_back(r);
    return out;
}

// Every record of the table with its row, in file order (to write back).
template <class R>
std::vector<std::pair<int64_t, R>> allRowsWithIds(storage::Table<R> &table)
{
    std::vector<std::pair<int64_t, R>> out;
    auto c = table.inFileOrder();
    R r;
    while (c.next(r))
        out.emplace_back(c.rowId(), r);
    return out;
}
