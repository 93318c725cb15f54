#pragma once
// The "Mail.Dat Import" window: a thin view over an ImportRunner. It runs
// the stages in slices of about 50 ms on the GUI thread, shows the runner's
// text and percentage after each slice, and cancels the run on its Cancel
// button or when it is closed.
//
// How to use: ImportRunner run(state, mailDatImportStages());
//             uint8_t ok = ImportProcess(run, parent);   // 1 when completed
#include <QDialog>
#include <cstdint>

class ImportRunner;
class QLabel;
class QProgressBar;
class QPushButton;

class ImportProcessWindow : public QDialog {
    Q_OBJECT
public:
    explicit ImportProcessWindow(ImportRunner &runner, QWidget *parent = nullptr);

    QLabel *descriptionLabel() const { return description_; }
    QProgressBar *progressBar() const { return progress_; }
    QPushButton *cancelButton() const { return cancel_; }

signals:
    // After every slice, what the window now shows.
    void progressShown(const QString &description, int percent);

public slots:
    void reject() override; // Cancel, Esc and the close box

private slots:
    void runSlice();

private:
    void showState();
    ImportRunner &runner_;
    QLabel *description_;
    QProgressBar *progress_;
    QPushButton *cancel_;
};

uint8_t ImportProcess(ImportRunner &runner, QWidget *parent = nullptr);
