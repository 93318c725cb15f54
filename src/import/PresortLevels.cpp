#include "import/PresortLevels.h"

#include "core/containers/ContainerTypes.h"
#include "platform/StorageFile.h"
#include "platform/Text.h"

#include <cstring>

namespace {

// One row per Mail.Dat level: the second letter of the code for each class
// of each mapping, 0 where the mapping has no code.
struct LevelRow {
    const char *level;
    char tray2, sack2, pallet2, mother2;
    char tray1, sack1, pallet1, mother1;
};

constexpr char _ = 0;

constexpr LevelRow kLevels[] = {
    {"A", 'A', 'A', 'A', 'A', 'A', 'A', 'A', 'A'},
    {"B", 'B', 'B', 'E', 'E', 'B', 'B', 'E', 'E'},
    {"C", 'C', _, _, _, 'C', _, _, _},
    {"D", _, 'B', 'E', 'E', _, 'B', 'E', 'E'},
    {"E", 'R', 'R', 'S', 'S', _, _, _, _},
    {"F", 'T', 'T', 'X', 'X', _, _, _, _},
    {"G", _, 'D', 'B', 'B', _, 'D', 'B', 'B'},
    {"H", _, 'D', 'B', 'B', _, 'D', 'B', 'B'},
    {"I", 'D', 'D', 'B', 'B', 'D', 'D', _, _},
    {"J", 'D', 'D', 'C', 'C', 'D', 'D', 'C', 'C'},
    {"K", _, _, 'L', 'L', _, _, _, _},
    {"L", 'L', _, _, _, 'L', _, _, _},
    {"M", 'L', 'L', 'G', 'G', 'B', 'B', 'B', 'B'},
    {"N", 'L', 'L', 'G', 'G', _, _, 'G', 'G'},
    {"P", 'L', 'L', 'G', 'G', 'B', 'B', 'B', 'B'},
    {"Q", 'L', 'L', 'G', 'G', _, _, 'G', 'G'},
    {"R", 'C', 'C', _, _, 'C', 'C', _, _},
    {"S", 'E', 'E', _, _, 'E', 'E', _, _},
    {"T", 'E', 'E', _, _, 'E', 'E', _, _},
    {"U", _, 'D', 'D', 'D', _, _, 'D', 'D'},
    {"V", 'Z', _, _, _, 'Z', _, _, _},
    {"W", 'H', 'H', _, _, 'H', 'H', _, _},
    {"X", _, 'J', 'F', 'F', _, 'J', 'F', 'F'},
    {"Y", _, _, 'N', 'N', _, _, 'N', 'N'},
    {"Z", 'O', 'K', 'L', 'L', 'O', 'K', 'L', 'L'},
    {"AA", 'Y', _, _, _, 'Y', _, _, _},
    {"AB", 'V', 'M', 'M', 'M', 'V', 'M', 'M', 'M'},
    {"AC", 'W', _, _, _, 'W', _, _, _},
    {"AD", _, _, 'H', 'H', _, _, 'H', 'H'},
    {"AE", _, 'P', 'I', 'I', _, 'P', 'I', 'I'},
    {"AF", _, 'P', 'I', 'I', _, 'P', 'I', 'I'},
    {"AG", _, 'Q', 'J', 'J', _, 'Q', 'J', 'J'},
    {"BA", '1', '1', _, _, '1', '1', _, _},
    {"BB", '2', '2', _, _, '2', '2', _, _},
    {"BC", '3', '3', '2', '2', '3', '3', '2', '2'},
    {"BD", '4', '4', '3', '3', '4', '4', '3', '3'},
    {"BE", _, _, '1', '1', _, _, '1', '1'},
    {"BF", '5', '5', '4', '4', '5', '5', '4', '4'},
    {"BG", '6', '6', '5', '5', '6', '6', '5', '5'},
    {"BH", _, _, '6', '6', _, _, '6', '6'},
    {"BI", '7', '7', '7', '7', '7', '7', '7', '7'},
    {"BJ", '8', '8', '8', '8', '8', '8', '8', '8'},
    {"BK", '9', '9', '9', '9', '9', '9', '9', '9'},
    {"BL", '0', '0', '0', '0', '0', '0', '0', '0'},
    {"BM", _, 'Z', _, _, _, 'Z', _, _},
};

QString padded(const QString &level)
{
    return level.left(2).leftJustified(2, QLatin1Char(' '));
}

const LevelRow *findLevel(const QString &level)
{
    const QString key = text::clip(padded(level));
    if (key.isEmpty())
        return nullptr;
    const QByteArray bytes = key.toLatin1();
    for (const LevelRow &row : kLevels)
        if (std::strcmp(row.level, bytes.constData()) == 0)
            return &row;
    return nullptr;
}

QString mapLevel(const QString &containerType, const QString &level, bool versionOne)
{
    const QString type = text::clip(containerType.left(1));
    QString cls = type;
    if (IsTrayType(type))
        cls = QStringLiteral("T");
    else if (!versionOne && IsSackType(type))
        cls = QStringLiteral("S");

    const QString result = padded(level);
    const QString key = text::clip(result);
    if (versionOne && (key == QLatin1String("P") || key == QLatin1String("M")))
        return (cls.isEmpty() ? QStringLiteral(" ") : cls) + QLatin1Char('B');

    const LevelRow *row = findLevel(level);
    if (!row)
        return result;
    char code = 0;
    if (cls == QLatin1String("T"))
        code = versionOne ? row->tray1 : row->tray2;
    else if (cls == QLatin1String("S"))
        code = versionOne ? row->sack1 : row->sack2;
    else if (cls == QLatin1String("P"))
        code = versionOne ? row->pallet1 : row->pallet2;
    else if (cls == QLatin1String("M"))
        code = versionOne ? row->mother1 : row->mother2;
    if (!code)
        return result;
    return cls + QLatin1Char(code);
}

} // namespace

QString MailDatLevelToPresort2(const QString &containerType, const QString &level)
{
    return mapLevel(containerType, level, false);
}

QString MailDatLevelToPresort(const QString &containerType, const QString &level)
{
    return mapLevel(containerType, level, true);
}
