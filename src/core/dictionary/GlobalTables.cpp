#include "core/dictionary/GlobalTables.h"

const storage::Layout<taglog> &taglog::layout()
{
    static const storage::Layout<taglog> l = storage::Layout<taglog>(QStringLiteral("taglog"), QStringLiteral("TLG"), 3)
        .long_("SYSID", &taglog::SYSID)
        .string("JOB_ID", &taglog::JOB_ID, 8)
        .string("JOBNUMBER", &taglog::JOBNUMBER, 25)
        .string("DESCRIPTION", &taglog::DESCRIPTION, 40)
        .string("FILENAME", &taglog::FILENAME, 12)
        .byte("IMPORTED", &taglog::IMPORTED)
        .long_("CREATION_DATE", &taglog::CREATION_DATE)
        .long_("CREATION_TIME", &taglog::CREATION_TIME)
        .byte("SAVED", &taglog::SAVED)
        .key(SYSID_KEY, "tlg:sysid_key", {QStringLiteral("SYSID")}, storage::Primary | storage::Unique | storage::Numbering)
        .key(JOB_ID_KEY, "tlg:job_id_key", {QStringLiteral("JOB_ID"), QStringLiteral("CREATION_DATE"), QStringLiteral("CREATION_TIME")}, storage::Dup)
        .key(JOBNUMBER_KEY, "tlg:JobNumber_Key", {QStringLiteral("JOBNUMBER"), QStringLiteral("CREATION_DATE"), QStringLiteral("CREATION_TIME")}, storage::Dup);
    return l;
}

const storage::Layout<tagprinters> &tagprinters::layout()
{
    static const storage::Layout<tagprinters> l = storage::Layout<tagprinters>(QStringLiteral("tagprinters"), QStringLiteral("TPR"), 3)
        .ulong("PRINTERNUMBER", &tagprinters::PRINTERNUMBER)
        .string("PRINTERNAME", &tagprinters::PRINTERNAME, 30)
        .string("FILEPREFIX", &tagprinters::FILEPREFIX, 80)
        .string("PORT", &tagprinters::PORT, 4)
        .long_("BAUD", &tagprinters::BAUD)
        .ushort("DATABITS", &tagprinters::DATABITS)
        .ushort("STOPBITS", &tagprinters::STOPBITS)
        .ushort("PARITY", &tagprinters::PARITY)
        .ushort("HANDSHAKE", &tagprinters::HANDSHAKE)
        .short_("DARKNESS", &tagprinters::DARKNESS)
        .byte("SENSORTYPE", &tagprinters::SENSORTYPE)
        .byte("OTHER1", &tagprinters::OTHER1)
        .byte("OTHER2", &tagprinters::OTHER2)
        .byte("OTHER3", &tagprinters::OTHER3)
        .byte("OTHER4", &tagprinters::OTHER4)
        .key(NUMBERKEY, "tpr:NumberKey", {QStringLiteral("PRINTERNUMBER")}, storage::Unique | storage::Numbering)
        .key(NAMEKEY, "tpr:NameKey", {QStringLiteral("PRINTERNAME")}, storage::Dup);
    return l;
}

const storage::Layout<tagmedia> &tagmedia::layout()
{
    static const storage::Layout<tagmedia> l = storage::Layout<tagmedia>(QStringLiteral("tagmedia"), QStringLiteral("TME"), 4)
        .string("DESC", &tagmedia::DESC, 40)
        .string("PAPER", &tagmedia::PAPER, 20)
        .string("FEED", &tagmedia::FEED, 20)
        .string("BREAK_FIELD", &tagmedia::BREAK_FIELD, 20)
        .string("COLOR", &tagmedia::COLOR, 10)
        .long_("REFLECTBG", &tagmedia::REFLECTBG)
        .long_("REFLECTMRD", &tagmedia::REFLECTMRD)
        .string("NAME", &tagmedia::NAME, 10)
        .long_("SHEETSIZEX", &tagmedia::SHEETSIZEX)
        .long_("SHEETSIZEY", &tagmedia::SHEETSIZEY)
        .long_("SHEETOFFY", &tagmedia::SHEETOFFY)
        .long_("SHEETOFFX", &tagmedia::SHEETOFFX)
        .long_("SHEETGAP", &tagmedia::SHEETGAP)
        .long_("TAGSIZEX", &tagmedia::TAGSIZEX)
        .long_("TAGSIZEY", &tagmedia::TAGSIZEY)
        .long_("TAGGAPX", &tagmedia::TAGGAPX)
        .long_("TAGGAPY", &tagmedia::TAGGAPY)
        .byte("LANDSCAPE", &tagmedia::LANDSCAPE)
        .byte("TYPE", &tagmedia::TYPE)
        .byte("ISTWOINCHSACK", &tagmedia::ISTWOINCHSACK)
        .key(DESC_KEY, "tme:desc_key", {QStringLiteral("DESC")}, storage::Dup)
        .key(NAME_KEY, "tme:name_key", {QStringLiteral("NAME")}, storage::Primary | storage::Unique);
    return l;
}

const storage::Layout<MDUCFControl> &MDUCFControl::layout()
{
    static const storage::Layout<MDUCFControl> l = storage::Layout<MDUCFControl>(QStringLiteral("MDUCFControl"), QStringLiteral("UCF"), 1)
        .long_("SYSID", &MDUCFControl::SYSID)
        .long_("PALLETCOUNT", &MDUCFControl::PALLETCOUNT)
        .long_("TRAYCOUNT", &MDUCFControl::TRAYCOUNT)
        .long_("SACKCOUNT", &MDUCFControl::SACKCOUNT)
        .key(SYSIDKEY, "UCF:SysIDKey", {QStringLiteral("SYSID")}, storage::Primary | storage::Unique | storage::Optional);
    return l;
}

const storage::Layout<MDIMTBControl> &MDIMTBControl::layout()
{
    static const storage::Layout<MDIMTBControl> l = storage::Layout<MDIMTBControl>(QStringLiteral("MDIMTBControl"), QStringLiteral("MDI"), 1)
        .long_("SYSID", &MDIMTBControl::SYSID)
        .long_("IMTBCOUNT", &MDIMTBControl::IMTBCOUNT)
        .key(SYSIDKEY, "MDI:SysIDKey", {QStringLiteral("SYSID")}, storage::Primary | storage::Unique | storage::Optional);
    return l;
}

const storage::Layout<QTEnclosedMailMenu> &QTEnclosedMailMenu::layout()
{
    static const storage::Layout<QTEnclosedMailMenu> l = storage::Layout<QTEnclosedMailMenu>(QStringLiteral("QTEnclosedMailMenu"), QStringLiteral("QTE"), 0)
        .byte("MAILCODE", &QTEnclosedMailMenu::MAILCODE)
        .string("MAILCODEDESC", &QTEnclosedMailMenu::MAILCODEDESC, 40)
        .byte("MENUNO", &QTEnclosedMailMenu::MENUNO)
        .byte("STATUS", &QTEnclosedMailMenu::STATUS)
        .key(MAILCODEKEY, "QTE:MailCodeKey", {QStringLiteral("MAILCODE")}, storage::Primary | storage::Unique | storage::Optional)
        .key(MENUKEY, "QTE:MenuKey", {QStringLiteral("MENUNO")}, storage::Dup | storage::Optional);
    return l;
}

const storage::Layout<tagwork> &tagwork::layout()
{
    static const storage::Layout<tagwork> l = storage::Layout<tagwork>(QStringLiteral("tagwork"), QStringLiteral("TWO"), 0)
        .long_("CTLNO", &tagwork::CTLNO)
        .string("DESC", &tagwork::DESC, 40)
        .byte("QUEUE", &tagwork::QUEUE)
        .long_("DATE", &tagwork::DATE)
        .long_("TIME", &tagwork::TIME)
        .string("FILENAME", &tagwork::FILENAME, 0) // full paths are never cut
        .long_("SYSID", &tagwork::SYSID)
        .byte("TAG", &tagwork::TAG)
        .key(CTLNO_KEY, "two:ctlno_key", {QStringLiteral("CTLNO")}, storage::Dup);
    return l;
}

namespace {

storage::Layout<taglookup> taglookupLayout(const char *prefix, const char *mainKey, const char *stateKey)
{
    return storage::Layout<taglookup>(QStringLiteral("taglookup"), QString::fromLatin1(prefix), 1)
        .string("FILE", &taglookup::FILE, 8)
        .string("ZIPKEY", &taglookup::ZIPKEY, 3)
        .string("RESERVED", &taglookup::RESERVED, 20)
        .string("CITY", &taglookup::CITY, 30)
        .string("STATE", &taglookup::STATE, 2)
        .string("ZIP", &taglookup::ZIP, 5)
        .string("ZIPTAG", &taglookup::ZIPTAG, 20)
        .string("CONDITION", &taglookup::CONDITION, 2)
        .string("TABLE", &taglookup::TABLE, 2)
        .string("LINK", &taglookup::LINK, 8)
        .key(taglookup::MAIN_KEY, mainKey, {QStringLiteral("FILE"), QStringLiteral("ZIPKEY"), QStringLiteral("CONDITION")}, storage::Dup)
        .key(taglookup::STATE_KEY, stateKey, {QStringLiteral("FILE"), QStringLiteral("STATE"), QStringLiteral("CITY"), QStringLiteral("ZIPKEY")}, storage::Dup);
}

} // namespace

const storage::Layout<taglookup> &taglookup::layout()
{
    static const storage::Layout<taglookup> l = taglookupLayout("TLK", "tlk:main_key", "tlk:state_key");
    return l;
}

const storage::Layout<taglookup> &taglookup::aliasLayout()
{
    static const storage::Layout<taglookup> l = taglookupLayout("ALK", "alk:main_key", "alk:state_key");
    return l;
}

const storage::Layout<QTTypeMenu> &QTTypeMenu::layout()
{
    static const storage::Layout<QTTypeMenu> l = storage::Layout<QTTypeMenu>(QStringLiteral("QTTypeMenu"), QStringLiteral("QTT"), 0)
        .string("CLS", &QTTypeMenu::CLS, 40)
        .string("TYP", &QTTypeMenu::TYP, 40)
        .byte("MENUNO", &QTTypeMenu::MENUNO)
        .byte("STATUS", &QTTypeMenu::STATUS)
        .key(CLASSKEY, "QTT:ClassKey", {QStringLiteral("CLS"), QStringLiteral("TYP")}, storage::Primary | storage::Unique | storage::Optional)
        .key(MENUKEY, "QTT:MenuKey", {QStringLiteral("CLS"), QStringLiteral("MENUNO"), QStringLiteral("TYP")}, storage::Dup | storage::Optional);
    return l;
}

const storage::Layout<QTSortMenu> &QTSortMenu::layout()
{
    static const storage::Layout<QTSortMenu> l = storage::Layout<QTSortMenu>(QStringLiteral("QTSortMenu"), QStringLiteral("QTS"), 0)
        .string("CLS", &QTSortMenu::CLS, 40)
        .string("TYP", &QTSortMenu::TYP, 40)
        .string("SORTATION", &QTSortMenu::SORTATION, 40)
        .byte("MENUNO", &QTSortMenu::MENUNO)
        .byte("STATUS", &QTSortMenu::STATUS)
        .key(CLASSKEY, "QTS:ClassKey", {QStringLiteral("CLS"), QStringLiteral("TYP"), QStringLiteral("SORTATION")}, storage::Primary | storage::Unique | storage::Optional)
        .key(MENUKEY, "QTS:MenuKey", {QStringLiteral("CLS"), QStringLiteral("TYP"), QStringLiteral("MENUNO"), QStringLiteral("SORTATION")}, storage::Dup | storage::Optional);
    return l;
}

const storage::Layout<QTClassMenu> &QTClassMenu::layout()
{
    static const storage::Layout<QTClassMenu> l = storage::Layout<QTClassMenu>(QStringLiteral("QTClassMenu"), QStringLiteral("QTC"), 0)
        .string("CLS", &QTClassMenu::CLS, 40)
        .byte("MENUNO", &QTClassMenu::MENUNO)
        .byte("STATUS", &QTClassMenu::STATUS)
        .key(CLASSKEY, "qtc:ClassKey", {QStringLiteral("CLS")}, storage::Primary | storage::Unique | storage::Optional)
        .key(MENUKEY, "qtc:MenuKey", {QStringLiteral("MENUNO"), QStringLiteral("CLS")}, storage::Dup | storage::Optional);
    return l;
}

template class storage::Table<taglog>;
template class storage::Table<tagprinters>;
template class storage::Table<tagmedia>;
template class storage::Table<MDUCFControl>;
template class storage::Table<MDIMTBControl>;
template class storage::Table<QTEnclosedMailMenu>;
template class storage::Table<tagwork>;
template class storage::Table<taglookup>;
template class storage::Table<QTTypeMenu>;
template class storage::Table<QTSortMenu>;
template class storage::Table<QTClassMenu>;
