/*
 * Wraps a web engine view in a margin-free widget and creates that view only when a page or HTML
 * is first loaded. Load progress is turned into documentBegin when a load starts and
 * documentComplete when it succeeds or fails. Title changes are passed on as titleChanged. Reload,
 * stop and the edit actions act on the view only once it exists and do nothing before.
 */
#include "maps/MapWebView.h"

#include <QVBoxLayout>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineView>

MapWebView::MapWebView(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    // No margins, so the view fills the whole widget.
    layout->setContentsMargins(0, 0, 0, 0);
}

QWebEngineView *MapWebView::engine()
{
    // Later calls reuse the one view.
    if (m_view)
        return m_view;
    m_view = new QWebEngineView(this);
    m_view->setObjectName(QStringLiteral("MapWebEngineView"));
    layout()->addWidget(m_view);
    connect(m_view->page(), &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo &info) {
        switch (info.status()) {
        case QWebEngineLoadingInfo::LoadStartedStatus:
            emit documentBegin();
            break;
        case QWebEngineLoadingInfo::LoadSucceededStatus:
        // A failed load also ends with documentComplete, so listeners see every begun load that is
        // not stopped come to an end.
        case QWebEngineLoadingInfo::LoadFailedStatus:
            emit documentComplete();
            break;
        case QWebEngineLoadingInfo::LoadStoppedStatus:
            // Only a new request stops a load, and that request goes on by itself.
            break;
        }
    });
    connect(m_view->page(), &QWebEnginePage::titleChanged, this, &MapWebView::titleChanged);
    return m_view;
}

void MapWebView::load(const QUrl &url)
{
    engine()->load(url);
}

void MapWebView::setHtml(const QString &html)
{
    // With an empty base URL, relative links in the HTML have nothing to resolve against.
    engine()->setHtml(html, QUrl());
}

void MapWebView::reload()
{
    if (m_view)
        m_view->reload();
}

void MapWebView::stop()
{
    if (m_view)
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
