#pragma once
// The drop lists of mail class, piece type, presort level and preparation,
// filled from the labeling lists. Each list narrows the next. Presort levels
// and preparations show "NDC" where the lists write "BMC".
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class LabelingLists;

struct QRESULTMAILCLASS {
    QString CLS;
    uint8_t CLSNO = 0;
    int32_t MAILCLASSID = 0;
};
struct QRESULTMAILTYPE {
    QString TYPE;
    QString CLS;
    int32_t MAILTYPEID = 0;
};
struct QRESULTMAILSORT {
    QString SORTATION;
    QString CLS;
    QString TYPE;
    int32_t MAILSORTID = 0;
};
struct QRESULTMAILSUBTYPE {
    QString SUBTYPE;
    QString CLS;
    QString TYPE;
    QString SORTATION;
    int32_t MAILSUBTYPEID = 0;
};

// Each fills its queue (sorted by the shown field) and returns the number of
// rows. selected, when given, becomes the index of the row matching the
// current value, or 0 (the first row) when the value is blank or not
// listed, or -1 when the list is empty. With ignoreCurrent the value is
// taken as blank. The class list keeps its old rows when the library does
// not answer; the other three come back empty.
int32_t FillMailClassList(LabelingLists &lists, std::vector<QRESULTMAILCLASS> &queue, const QString &current,
                          bool ignoreCurrent, int *selected = nullptr);
int32_t FillMailTypeList(LabelingLists &lists, std::vector<QRESULTMAILTYPE> &queue, const QString &current,
                         const QString &cls, bool ignoreCurrent, int *selected = nullptr);
int32_t FillMailSortList(LabelingLists &lists, std::vector<QRESULTMAILSORT> &queue, const QString &current,
                         const QString &type, const QString &cls, bool ignoreCurrent, uint8_t pallet,
                         int *selected = nullptr);
int32_t FillMailSubTypeList(LabelingLists &lists, std::vector<QRESULTMAILSUBTYPE> &queue, const QString &current,
                            const QString &sortation, const QString &type, const QString &cls, bool ignoreCurrent,
                            uint8_t pallet, int *selected = nullptr);

class TagDefaultLists;
// The settings window's tag-default lists over the fillers (trays and sacks).
std::unique_ptr<TagDefaultLists> MakeMailListDefaults(LabelingLists &lists);
