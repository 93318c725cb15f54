#pragma once
#include <QTextBrowser>
#include <QWidget>
#include <memory>

class ChmFile;
class QLabel;

// A text browser that serves its pages and images from a compiled help
// file ("chm:" addresses) or from local files. Links to other sites open
// in the user's browser.
class HelpBrowser : public QTextBrowser {
    Q_OBJECT
public:
    explicit HelpBrowser(QWidget *parent = nullptr);
    ~HelpBrowser() override;

    // Takes the open help file; its pages are "chm:/PAGE.HTM".
    void setHelpFile(std::unique_ptr<ChmFile> file);
    ChmFile *helpFile() const { return chm_.get(); }
    static QUrl chmUrl(const QString &objectPath);

    QVariant loadResource(int type, const QUrl &name) override;

signals:
    // A link that could not be followed, with the reason.
    void linkFailed(const QString &reason);

private:
    void follow(const QUrl &link);
    std::unique_ptr<ChmFile> chm_;
};

// The window a help topic is shown in.
class HelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit HelpWindow(const QString &title, QWidget *parent = nullptr);
    HelpBrowser *browser() const { return browser_; }
    // The text of the line under the page: a link that failed says why.
    QString statusText() const;

private:
    HelpBrowser *browser_;
    QLabel *status_;
};
