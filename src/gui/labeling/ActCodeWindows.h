#pragma once
#include <QString>
#include <cstdint>
#include <functional>

class QDialog;
class QWidget;
struct AppContext;

// A test drives a window instead of exec(): it gets the dialog, filled,
// and returns the result it chose (QDialog::Accepted or Rejected).
using ActDialogDriver = std::function<int(QDialog &)>;

struct ActWindowDrivers {
    ActDialogDriver list;    // the listing
    ActDialogDriver newCode; // the window that asks for one code
};

// "ACT Listing...": the ACT codes by ZIP; "Change" asks GetNewAct and
// stores the code. Returns the selected row's code, blank when cancelled.
QString SelectACT(AppContext &ctx, QWidget *parent = nullptr, const ActWindowDrivers &drive = {});
// "Update ACT code...": the new code for a ZIP, blank unless it differs.
QString GetNewAct(AppContext &ctx, const QString &currentCode, const QString &zip, QWidget *parent = nullptr,
                  const ActDialogDriver &drive = {});

// The settings window's pair. LL_SelectActCode ("Act Listing...") returns
// the selected code, blank when closed; its "Update" runs LL_UpdMailAct.
// LL_UpdMailAct ("qnll UpdMailAct") returns the library's result for
// "&Ok", 0 otherwise.
QString LL_SelectActCode(AppContext &ctx, QWidget *parent = nullptr, const ActWindowDrivers &drive = {});
int32_t LL_UpdMailAct(AppContext &ctx, const QString &zip, QWidget *parent = nullptr,
                      const ActDialogDriver &drive = {});
