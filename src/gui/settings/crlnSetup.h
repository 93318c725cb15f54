#pragma once
// The settings window. It edits ctx.tco and ctx.imb in place: OK checks
// and saves, and every way out reloads the settings file, so nothing that
// was not saved stays in the program.
#include "core/dictionary/GlobalTables.h"
#include "core/settings/SetupRules.h"

#include <QDialog>
#include <QHash>
#include <functional>
#include <memory>

struct AppContext;
class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;

// The windows the settings window opens. One that is null leaves its
// button disabled (and the direct-printer item of the printer pop-up
// greyed).
struct SetupWindows {
    // The system's printer dialog: true with the printer chosen in name.
    std::function<bool(const QString &title, QString &name)> choosePrinter;
    // The folder dialog; blank when cancelled.
    std::function<QString(const QString &title, const QString &start)> chooseFolder;
    // The tag format list in select mode for kind 1 tray, 2 sack, 3 pallet, 4 ACT.
    std::function<bool(uint8_t kind, tagmedia &chosen)> chooseFormat;
    // The direct-printer list in select mode.
    std::function<bool(tagprinters &chosen)> chooseDirectPrinter;
    // The ZIP listing over the labeling lists: the chosen row's ZIP, city
    // and state.
    std::function<bool(QString &zip, QString &city, QString &state)> chooseOriginZip;
    // The ACT code picker; blank when nothing was chosen.
    std::function<QString()> chooseActCode;
};

class crlnSetup : public QDialog {
    Q_OBJECT
public:
    // The tag-default lists come from lists (none: the drop lists stay empty
    // and the defaults as they are).
    crlnSetup(AppContext &ctx, SetupWindows windows, std::unique_ptr<TagDefaultLists> lists,
              QWidget *parent = nullptr);
    ~crlnSetup() override;

    // A control by its object name (tests).
    template <class T> T *control(const QString &name) const { return findChild<T *>(name); }
    QTabWidget *tabs() const { return tabs_; }
    const TagDefaultCascade *cascade() const { return cascade_.get(); }

    void accept() override;   // OK
    void done(int r) override;

private:
    void build();
    void toControls();
    void fromControls();
    void showPrinterKinds();
    void intelligentMailAccepted();
    void choosePrinter(int kind);
    void chooseFormat(int kind);
    void chooseFolder();
    void chooseOriginZip();
    void chooseActCode(int row);
    void reset(BarcodeDefaults which);
    void deleteTempFiles();
    void tagDefaultChosen(int level, int index);
    void fillTagDefaults();
    void markTab(int index);

    AppContext &ctx_;
    SetupWindows windows_;
    std::unique_ptr<TagDefaultLists> lists_;
    std::unique_ptr<TagDefaultCascade> cascade_;
    QTabWidget *tabs_ = nullptr;
    QHash<QString, QLineEdit *> edits_;
    QHash<QString, QCheckBox *> checks_;
    QHash<QString, QSpinBox *> spins_;
    QHash<QString, QDoubleSpinBox *> reals_;
    QComboBox *defaults_[TagDefaultCascade::kLevels] = {};
    QButtonGroup *startup_ = nullptr;
    QButtonGroup *printOrder_ = nullptr;
    QButtonGroup *defaultTag_ = nullptr;
    int markedTab_ = -1;
    QString markedCaption_;
    bool filling_ = false;
    bool closed_ = false;
};

// The program's own windows for the settings window.
SetupWindows DefaultSetupWindows(AppContext &ctx, QWidget *parent);

// "Program &Setup": the window, modal over parent; its run result goes to
// ctx.request.GlobalResponse.
int RunCrlnSetup(AppContext &ctx, QWidget *parent = nullptr);
