#pragma once
#include <QObject>
#include <QString>
#include <map>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;
struct AppContext;

// The "&Help" menu, built on the frame window's menu bar after its own
// menus. Items are reached by object name (HELPUSERGUIDE, ...). Items that
// open a page of a site whose address is not set are disabled, their tool
// tip naming the setting to fill.
class HelpMenu : public QObject {
    Q_OBJECT
public:
    HelpMenu(AppContext &ctx, QMenuBar *bar, QWidget *owner);
    ~HelpMenu() override;

    QMenu *menu() const { return menu_; }
    QAction *item(const QString &name) const;

private:
    QAction *add(QMenu *into, const char *name, const QString &text, void (HelpMenu::*slot)());
    QAction *addSitePage(QMenu *into, const char *name, const QString &text, int site, const QString &path);
    void userGuide();
    void checkForUpdates();
    void updateLabelingLists();
    void knowledgeBase();
    void submitQuestion();
    void about();

    AppContext &ctx_;
    QWidget *owner_;
    QMenu *menu_ = nullptr;
    std::map<QString, QAction *> items_;
};
