#include "gui/maps/MapWebView.h"

#include <QPointer>
#include <QVBoxLayout>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <utility>

#include "gui/platform/SystemOpen.h"
#include "gui/maps/MapPage.h"
#include "gui/maps/MapPageHandler.h"

namespace {

// The map page's links (the tile service's copyright and attribution) open in
// the user's browser; the map window keeps its page.
class MapWebPage : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override
    {
        const bool web = url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
        if (type == NavigationTypeLinkClicked && isMainFrame && web && url.host() != this->url().host()) {
            SystemOpen::openUrl(url.toString());
            return false;
        }
        return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
    }
};

// The profile of the map's pages: the program's scheme served, the program named.
QWebEngineProfile *mapProfile()
{
    QWebEngineProfile *profile = QWebEngineProfile::defaultProfile();
    MapPageHandler::install(profile);
    // The tile service asks every program to name itself.
    profile->setHttpUserAgent(MapPage::userAgent());
    return profile;
}

// The page started ahead of any map window (MapWebView::startAhead), and
// whether its empty page has loaded.
struct Ahead {
    QPointer<QWebEnginePage> page;
    bool loaded = false;
};
Ahead &ahead()
{
    static Ahead a;
    return a;
}

} // namespace

void MapWebView::startAhead(QObject *owner)
{
    if (ahead().page)
        return;
    auto *page = new MapWebPage(mapProfile(), owner);
    ahead() = Ahead{page, false};
    connect(page, &QWebEnginePage::loadingChanged, page, [page](const QWebEngineLoadingInfo &info) {
        if (info.status() != QWebEngineLoadingInfo::LoadStartedStatus && ahead().page == page)
            ahead().loaded = true;
    });
    page->load(QUrl(MapPage::origin() + QLatin1String(MapPage::kWarmPagePath)));
}

bool MapWebView::startedAhead()
{
    return !ahead().page.isNull();
}

MapWebView::MapWebView(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

QWebEngineView *MapWebView::engine()
{
    if (m_view)
        return m_view;
    QWebEngineProfile *profile = mapProfile();
    m_view = new QWebEngineView(this);
    m_view->setObjectName(QStringLiteral("MapWebEngineView"));
    // The page started ahead, with the engine up, is this view's; its empty
    // page is still loading or has.
    if (QWebEnginePage *started = ahead().page) {
        m_warming = !ahead().loaded;
        ahead() = Ahead();
        started->setParent(m_view);
        m_view->setPage(started);
    } else {
        m_view->setPage(new MapWebPage(profile, m_view));
    }
    // An address of a scheme the engine does not know is never handed to the desktop.
    m_view->settings()->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);
    layout()->addWidget(m_view);
    connect(m_view->page(), &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo &info) {
        if (isWarmPage(info.url())) {
            // The engine is up: the page asked for meanwhile loads now.
            if (info.status() != QWebEngineLoadingInfo::LoadStartedStatus && m_warming) {
                m_warming = false;
                if (const std::function<void()> next = std::exchange(m_asked, nullptr))
                    next();
            }
            return;
        }
        switch (info.status()) {
        case QWebEngineLoadingInfo::LoadStartedStatus:
            emit documentBegin();
            break;
        case QWebEngineLoadingInfo::LoadSucceededStatus:
        case QWebEngineLoadingInfo::LoadFailedStatus:
            emit documentComplete();
            break;
        case QWebEngineLoadingInfo::LoadStoppedStatus:
            // Only a new request stops a load, and that request goes on by itself.
            break;
        }
    });
    connect(m_view->page(), &QWebEnginePage::titleChanged, this, [this](const QString &title) {
        if (!m_warming && !isWarmPage(m_view->page()->url()))
            emit titleChanged(title);
    });
    return m_view;
}

bool MapWebView::isWarmPage(const QUrl &url)
{
    return url.path() == QLatin1String(MapPage::kWarmPagePath) && url.scheme() == QLatin1String(MapPage::kScheme)
           && url.host() == QLatin1String(MapPage::kHost);
}

void MapWebView::warmUp()
{
    if (m_view)
        return;
    const bool started = startedAhead();
    engine();
    if (started)
        return;
    m_warming = true;
    m_view->load(QUrl(MapPage::origin() + QLatin1String(MapPage::kWarmPagePath)));
}

void MapWebView::whenWarm(std::function<void()> request)
{
    // A request made while the empty page loads waits for it (only the last
    // one); the page started ahead is taken first.
    if (!m_view && startedAhead())
        engine();
    if (m_warming)
        m_asked = std::move(request);
    else
        request();
}

void MapWebView::load(const QUrl &url)
{
    whenWarm([this, url] { engine()->load(url); });
}

void MapWebView::setHtml(const QString &html)
{
    whenWarm([this, html] { engine()->setHtml(html, QUrl()); });
}

void MapWebView::reload()
{
    if (m_view)
        m_view->reload();
}

void MapWebView::runScript(const QString &script)
{
    if (m_view)
        m_view->page()->runJavaScript(script);
}

void MapWebView::stop()
{
    m_asked = nullptr;
    if (m_view && !m_warming)
        m_view->stop();
}

void MapWebView::cut()
{
    if (m_view)
        m_view->triggerPageAction(QWebEnginePage::Cut);
}

void MapWebView::copy()
{
    if (m_view)
        m_view->triggerPageAction(QWebEnginePage::Copy);
}

void MapWebView::paste()
{
    if (m_view)
        m_view->triggerPageAction(QWebEnginePage::Paste);
}

void MapWebView::clear()
{
    if (m_view)
        m_view->page()->runJavaScript(QStringLiteral("document.execCommand('delete')"));
}

void MapWebView::selectAll()
{
    if (m_view)
        m_view->triggerPageAction(QWebEnginePage::SelectAll);
}
