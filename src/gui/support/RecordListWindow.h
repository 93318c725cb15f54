#pragma once
#include "gui/support/RecordList.h"
#include "gui/support/WindowPlacement.h"

#include <QDialog>
#include <QTableWidget>

#include <functional>
#include <vector>

struct AppContext;

// Requests and responses of the settings list windows and their forms.
namespace RecordListRequest {
enum : int { Insert = 1, Change = 2, Delete = 3, Select = 4, View = 6 };
}
namespace RecordListResponse {
enum : int { Completed = 1, Cancelled = 2 };
}

// A settings list of Rec records (see BuildRecordList) that opens its form
// to insert, change or delete one, and in select mode gives the chosen one.
// Its position is kept under its object name.
template <class Rec>
class RecordListWindow : public QDialog {
public:
    int response() const { return response_; }
    // The record chosen in select mode.
    const Rec &selected() const { return selected_; }

    QTableWidget *list() const { return list_; }
    QLineEdit *locator() const { return locator_; }
    const std::vector<Rec> &rows() const { return rows_; }

    void refresh()
    {
        rows_ = listRows();
        std::vector<QStringList> cells;
        for (const Rec &r : rows_)
            cells.push_back(cellsOf(r));
        FillRecordList(*list_, cells);
    }
    void insertRecord() { update(RecordListRequest::Insert); }
    void changeRecord() { update(RecordListRequest::Change); }
    void deleteRecord() { update(RecordListRequest::Delete); }
    void selectRecord()
    {
        const int r = CurrentRecordRow(*list_, rows_.size());
        if (r < 0)
            return;
        selected_ = rows_[r];
        response_ = RecordListResponse::Completed;
        SaveWindowPlacement(ctx_, *this, objectName(), kPlacement);
        QDialog::accept();
    }
    void reject() override // Close
    {
        response_ = request_ == RecordListRequest::Select ? RecordListResponse::Cancelled
                                                          : RecordListResponse::Completed;
        SaveWindowPlacement(ctx_, *this, objectName(), kPlacement);
        QDialog::reject();
    }

    // How the list opens its form; a test replaces it to answer the form.
    std::function<int(int request, Rec &rec)> runForm;

protected:
    RecordListWindow(AppContext &ctx, int request, QWidget *parent) : QDialog(parent), ctx_(ctx), request_(request) {}

    // Builds the window; the help button is the caller's to connect.
    RecordListParts build(const QStringList &columns, std::function<int(const QString &)> locate)
    {
        RecordListActions actions;
        actions.insert = [this] { insertRecord(); };
        actions.change = [this] { changeRecord(); };
        actions.remove = [this] { deleteRecord(); };
        actions.select = [this] { selectRecord(); };
        actions.close = [this] { reject(); };
        actions.locate = std::move(locate);
        const RecordListParts parts = BuildRecordList(*this, columns, request_ == RecordListRequest::Select,
                                                      request_ == RecordListRequest::View, actions);
        locator_ = parts.locator;
        list_ = parts.list;
        return parts;
    }
    // Fills the list and puts the window where it was.
    void openList()
    {
        refresh();
        RestoreWindowPlacement(ctx_, *this, objectName(), kPlacement);
    }

    virtual std::vector<Rec> listRows() = 0;
    virtual QStringList cellsOf(const Rec &rec) const = 0;
    virtual Rec newRecord() const = 0;

    AppContext &ctx_;
    int request_;

private:
    static constexpr PlacementForm kPlacement{PlacementForm::States::Digits, false};

    void update(int request)
    {
        Rec rec;
        if (request != RecordListRequest::Insert) {
            const int r = CurrentRecordRow(*list_, rows_.size());
            if (r < 0)
                return;
            rec = rows_[r];
        } else {
            rec = newRecord();
        }
        runForm(request, rec);
        refresh();
    }

    int response_ = RecordListResponse::Completed;
    Rec selected_;
    std::vector<Rec> rows_;
    QTableWidget *list_ = nullptr;
    QLineEdit *locator_ = nullptr;
};
