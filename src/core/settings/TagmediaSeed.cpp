#include "core/settings/TagmediaSeed.h"

namespace {

tagmedia stock(const char *name, const char *desc, uint8_t type, int32_t sheetX, int32_t sheetY, int32_t offX,
               int32_t offY, int32_t tagX, int32_t tagY, int32_t gapX, int32_t gapY, uint8_t landscape,
               uint8_t twoInchSack = 0)
{
    tagmedia t;
    t.NAME = QString::fromLatin1(name);
    t.DESC = QString::fromLatin1(desc);
    t.TYPE = type;
    t.SHEETSIZEX = sheetX;
    t.SHEETSIZEY = sheetY;
    t.SHEETOFFX = offX;
    t.SHEETOFFY = offY;
    t.TAGSIZEX = tagX;
    t.TAGSIZEY = tagY;
    t.TAGGAPX = gapX;
    t.TAGGAPY = gapY;
    t.LANDSCAPE = landscape;
    t.ISTWOINCHSACK = twoInchSack;
    return t;
}

} // namespace

const std::vector<tagmedia> &TagmediaSeedRows()
{
    // Sizes in thousandths of an inch.
    static const std::vector<tagmedia> rows = {
        stock("TRAY", "Tray Tag 3.5 x 2 - Letter Sheet of 10", 1, 8500, 11000, 250, 500, 3500, 2000, 500, 0, 0),
        stock("TRAYROLL", "Tray Tag 3.5 x 2 - Roll", 1, 3500, 2000, 0, 0, 3500, 2000, 0, 0, 0),
        stock("SACK", "Sack Tag 3.5 x 1 - Letter Sheet of 20", 2, 8500, 11000, 250, 500, 3500, 1000, 500, 0, 0),
        stock("SACK2IN", "Sack Tag 3.5 x 2 (2 inch) - Letter Sheet of 10", 2, 8500, 11000, 250, 500, 3500, 2000, 500,
              0, 0, 1),
        stock("PALLET", "Pallet Placard 11 x 8.5 - Letter Landscape", 3, 8500, 11000, 0, 0, 11000, 8500, 0, 0, 1),
        stock("PALLET4X7", "Pallet Placard 7 x 4 - Landscape", 3, 4000, 7000, 0, 0, 7000, 4000, 0, 0, 1),
        stock("ACT", "ACT Label 4 x 1 - Roll", 4, 4000, 1000, 0, 0, 4000, 1000, 0, 0, 0),
    };
    return rows;
}

bool SeedTagmediaIfNew(storage::Table<tagmedia> &table)
{
    if (table.isOpen())
        return true;
    storage::DataFile &file = table.file();
    if (!file.isOpen() && !file.open(true))
        return false;
    const bool created = !file.tableExists(table.name());
    if (!table.open())
        return false;
    if (!created)
        return true;
    storage::Transaction tr(file);
    for (tagmedia t : TagmediaSeedRows())
        if (!table.insert(t))
            return false;
    return tr.commit();
}
