#pragma once
#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QTabWidget;
struct AppContext;

// The labeling lists the program works with: version and dates.
class DatabaseVersionWindow : public QDialog {
    Q_OBJECT
public:
    explicit DatabaseVersionWindow(AppContext &ctx, QWidget *parent = nullptr);
    QString heading() const;
    QString information() const;

protected:
    void done(int r) override;

private:
    void highlightTab();
    AppContext &ctx_;
    QTabWidget *sheet_;
    QLabel *heading_;
    QPlainTextEdit *info_;
    int highlighted_ = -1;
    QColor previousColor_;
};

// Opens the window modally.
void RunDatabaseVersionWindow(AppContext &ctx, QWidget *parent = nullptr);
