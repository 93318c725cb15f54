#pragma once
#include <QList>
#include <QObject>
#include <QUrl>

// Catches what would go to the browser: set it as the handler of a
// scheme with QDesktopServices::setUrlHandler(scheme, &catcher, "open").
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls << url; }
};
