#pragma once

#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>

class QWebEngineView;

// The map window's embedded web view: loads an address or an HTML text,
// reloads and cancels, and reports the begin and the end of every document
// and every change of the page's title.
//
// The web engine behind it is started only when the first page is loaded, or
// when the shown map window warms it up while it waits to ask for its first
// page, or ahead of any map window for a user of the map (startAhead); a
// program whose user has not accepted the map terms never starts it.
class MapWebView : public QWidget {
    Q_OBJECT
public:
    explicit MapWebView(QWidget *parent = nullptr);

    void load(const QUrl &url);
    // Starts the web engine, when no page has started it, on the map's own
    // empty page (MapPage::kWarmPagePath): the engine's start, which takes the
    // better part of a second, is then over when the first page is asked for.
    // That page tells of no document begun or complete and of no title; a
    // page or text asked for while it loads is loaded once it has.
    void warmUp();
    // Starts the web engine ahead of any map window, on the map's empty page
    // (the program does so once it is idle after start-up, for a user who
    // has accepted the map terms): the first map view made afterwards takes
    // that page, so its engine is up. The page belongs to `owner` until then.
    static void startAhead(QObject *owner);
    static bool startedAhead();
    // Shows an HTML text (no base address).
    void setHtml(const QString &html);
    void reload();
    // Runs a script on the page shown; nothing before the first page.
    void runScript(const QString &script);
    // Stops a load in progress; nothing when none runs.
    void stop();
    // The page's edit commands; nothing before the first page.
    void cut();
    void copy();
    void paste();
    void clear();
    void selectAll();

    // The web engine's view; null before the first page.
    QWebEngineView *view() const { return m_view; }

signals:
    void documentBegin();
    void documentComplete();
    void titleChanged(const QString &title);

private:
    QWebEngineView *engine();
    static bool isWarmPage(const QUrl &url);
    void whenWarm(std::function<void()> request);

    QWebEngineView *m_view = nullptr;
    bool m_warming = false;           // the empty page of warmUp still loads
    std::function<void()> m_asked;    // the load asked for meanwhile
};
