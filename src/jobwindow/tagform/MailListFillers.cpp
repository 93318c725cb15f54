#include "jobwindow/tagform/MailListFillers.h"

#include "core/containers/LabelLines.h"
#include "core/settings/SetupRules.h"
#include "platform/LabelingLists.h"
#include "platform/Text.h"

#include <algorithm>

namespace {

// Inserted after the rows whose key is not greater: equal keys keep the
// library's order.
template <class Row>
void addSorted(std::vector<Row> &queue, Row row, QString Row::*field)
{
    const auto at = std::upper_bound(queue.begin(), queue.end(), row, [field](const Row &a, const Row &b) {
        return text::compareKey(text::clip(a.*field), text::clip(b.*field)) < 0;
    });
    queue.insert(at, std::move(row));
}

template <class Row>
void select(const std::vector<Row> &queue, QString Row::*field, const QString &value, int *selected)
{
    if (!selected)
        return;
    *selected = queue.empty() ? -1 : 0;
    if (text::isBlank(value))
        return;
    for (size_t i = 0; i < queue.size(); ++i)
        if (text::clip(queue[i].*field) == text::clip(value)) {
            *selected = int(i);
            return;
        }
}

} // namespace

int32_t FillMailClassList(LabelingLists &lists, std::vector<QRESULTMAILCLASS> &queue, const QString &current,
                          bool ignoreCurrent, int *selected)
{
    std::vector<TYPQQNMAILCLASSINFO> rows;
    if (lists.listMailClass(QString(), QString(), rows) == 0) {
        if (selected)
            *selected = -1;
        return int32_t(queue.size());
    }
    queue.clear();
    for (const TYPQQNMAILCLASSINFO &r : rows)
        addSorted(queue, QRESULTMAILCLASS{r.CLS, r.CLSNO, r.MAILCLASSID}, &QRESULTMAILCLASS::CLS);
    select(queue, &QRESULTMAILCLASS::CLS, ignoreCurrent ? QString() : current, selected);
    return int32_t(queue.size());
}

int32_t FillMailTypeList(LabelingLists &lists, std::vector<QRESULTMAILTYPE> &queue, const QString &current,
                         const QString &cls, bool ignoreCurrent, int *selected)
{
    queue.clear();
    if (selected)
        *selected = -1;
    std::vector<TYPQQNMAILTYPEINFO> rows;
    if (lists.listMailType(cls, QString(), rows) == 0)
        return 0;
    for (const TYPQQNMAILTYPEINFO &r : rows)
        addSorted(queue, QRESULTMAILTYPE{r.TYPE, r.CLS, r.MAILTYPEID}, &QRESULTMAILTYPE::TYPE);
    select(queue, &QRESULTMAILTYPE::TYPE, ignoreCurrent ? QString() : current, selected);
    return int32_t(queue.size());
}

int32_t FillMailSortList(LabelingLists &lists, std::vector<QRESULTMAILSORT> &queue, const QString &current,
                         const QString &type, const QString &cls, bool ignoreCurrent, uint8_t pallet, int *selected)
{
    queue.clear();
    if (selected)
        *selected = -1;
    std::vector<TYPQQNMAILSORTINFO> rows;
    if (lists.listMailSort(cls, type, QString(), pallet, rows) == 0)
        return 0;
    for (const TYPQQNMAILSORTINFO &r : rows)
        addSorted(queue, QRESULTMAILSORT{BMCtoNDC(r.SORTATION), r.CLS, r.TYPE, r.MAILSORTID},
                  &QRESULTMAILSORT::SORTATION);
    select(queue, &QRESULTMAILSORT::SORTATION, ignoreCurrent ? QString() : BMCtoNDC(current), selected);
    return int32_t(queue.size());
}

int32_t FillMailSubTypeList(LabelingLists &lists, std::vector<QRESULTMAILSUBTYPE> &queue, const QString &current,
                            const QString &sortation, const QString &type, const QString &cls, bool ignoreCurrent,
                            uint8_t pallet, int *selected)
{
    queue.clear();
    std::vector<TYPQQNMAILSUBTYPEINFO> rows;
    if (lists.listMailSubtype(cls, type, NDCtoBMC(sortation), QString(), pallet, rows) != 0) {
        for (const TYPQQNMAILSUBTYPEINFO &r : rows)
            addSorted(queue,
                      QRESULTMAILSUBTYPE{BMCtoNDC(r.SUBTYPE), r.CLS, r.TYPE, BMCtoNDC(r.SORTATION), r.MAILSUBTYPEID},
                      &QRESULTMAILSUBTYPE::SUBTYPE);
    }
    select(queue, &QRESULTMAILSUBTYPE::SUBTYPE, ignoreCurrent ? QString() : BMCtoNDC(current), selected);
    return int32_t(queue.size());
}

namespace {

class MailListDefaults final : public TagDefaultLists {
public:
    explicit MailListDefaults(LabelingLists &lists) : lists_(lists) {}
    QStringList classes() override
    {
        std::vector<QRESULTMAILCLASS> q;
        FillMailClassList(lists_, q, {}, true);
        QStringList out;
        for (const auto &r : q)
            out << r.CLS;
        return out;
    }
    QStringList pieceTypes(const QString &cls) override
    {
        std::vector<QRESULTMAILTYPE> q;
        FillMailTypeList(lists_, q, {}, cls, true);
        QStringList out;
        for (const auto &r : q)
            out << r.TYPE;
        return out;
    }
    QStringList presortLevels(const QString &cls, const QString &type) override
    {
        std::vector<QRESULTMAILSORT> q;
        FillMailSortList(lists_, q, {}, type, cls, true, 0);
        QStringList out;
        for (const auto &r : q)
            out << r.SORTATION;
        return out;
    }
    QStringList preparations(const QString &cls, const QString &type, const QString &presort) override
    {
        std::vector<QRESULTMAILSUBTYPE> q;
        FillMailSubTypeList(lists_, q, {}, presort, type, cls, true, 0);
        QStringList out;
        for (const auto &r : q)
            out << r.SUBTYPE;
        return out;
    }

private:
    LabelingLists &lists_;
};

} // namespace

std::unique_ptr<TagDefaultLists> MakeMailListDefaults(LabelingLists &lists)
{
    return std::make_unique<MailListDefaults>(lists);
}
