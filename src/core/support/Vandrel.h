#pragma once
#include <QString>
#include <QStringList>

struct AppContext;
struct Glo;

// The postal reference product: a program in the shelf folder ("BookShelf"
// of "QNIInstall.ini") and its help file "DMMTC.CHM", which lies in this
// program's folder or beside its shipped data. Found once at start-up.
struct VandrelState {
    QString referenceFolder;   // the shelf folder, blank when none is set
    QString programName;       // setting "VandrelProgram"
    QString programFile;       // referenceFolder + programName when both are set
    QString helpFile;          // full name of the help file when found
    bool helpFileFound = false;
    bool programFound = false;
};

inline constexpr const char *kVandrelHelpFile = "DMMTC.CHM";

// Fills ctx.vandrel.
void InitVandrel(AppContext &ctx);
// ctx.vandrel, found now when start-up did not.
const VandrelState &Vandrel(AppContext &ctx);

// The folders the help file is looked for in, in order.
QStringList VandrelHelpFolders(const AppContext &ctx);

// The topic as the help file is asked for it: leading blanks dropped; blank
// is "DMMTC.HTM"; text up to a blank is a page ("235 3.2" and the padded
// reference "235.3.2 " are "235.HTM" and "235.3.2.HTM").
QString VandrelTopic(const QString &argument);
// The pages tried for a topic, in order: the topic itself, with ".HTM"
// when it has no page extension, then the page of its section (the part
// before the first "."): "235.3.2.HTM", "235.HTM".
QStringList VandrelTopicPages(const QString &topic);

// "Contact <company> at <phone> for more information about our Vandrel"
QString VandrelContactText(const Glo &glo);
