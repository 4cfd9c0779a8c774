/*
 * Builds a window with Back, Forward and Contents buttons and a search field above a QTextBrowser,
 * and keeps the buttons in step with the browser's history signals. The browser follows no link
 * itself: each click comes to txtPage_AnchorClicked, which keeps local pages in the window and
 * hands the rest to SystemOpen. showPage and showManual reach the single window through
 * WindowAccessor. search fills the browser with HelpSearch's results page.
 */
#include "gui/platform/HelpWindow.h"

#include <QFile>
#include <QHBoxLayout>
#include <QTextDocument>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "core/platform/SpecialFolders.h"
#include "gui/platform/HelpSearch.h"
#include "gui/platform/SystemOpen.h"
#include "gui/platform/WindowAccessor.h"

HelpWindow::HelpWindow(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(tr("Trovella Help"));
    resize(720, 560);

    btnBack = new QPushButton(tr("Back"), this);
    btnBack->setObjectName(QStringLiteral("btnBack"));
    // Back and Forward start disabled; the browser's backwardAvailable and forwardAvailable
    // signals enable them as the history grows.
    btnBack->setEnabled(false);
    btnForward = new QPushButton(tr("Forward"), this);
    btnForward->setObjectName(QStringLiteral("btnForward"));
    btnForward->setEnabled(false);
    btnContents = new QPushButton(tr("Contents"), this);
    btnContents->setObjectName(QStringLiteral("btnContents"));
    txtSearch = new QLineEdit(this);
    txtSearch->setObjectName(QStringLiteral("txtSearch"));
    txtSearch->setPlaceholderText(tr("Search the manual"));
    txtSearch->setClearButtonEnabled(true);
    txtPage = new QTextBrowser(this);
    txtPage->setObjectName(QStringLiteral("txtPage"));
    // Links are followed here: the help's own pages in this window, the rest outside.
    txtPage->setOpenLinks(false);
    // The manual's pages share one style sheet, which a browser reads from their <link> and this window from here.
    QFile css(manualFolder() + QStringLiteral("/manual.css"));
    // Without the style sheet the pages still show, unstyled.
    if (css.open(QIODevice::ReadOnly))
        txtPage->document()->setDefaultStyleSheet(QString::fromUtf8(css.readAll()));

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnBack);
    buttons->addWidget(btnForward);
    buttons->addWidget(btnContents);
    buttons->addStretch(1);
    // The search field takes twice the stretch of the space before it.
    buttons->addWidget(txtSearch, 2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(txtPage, 1);

    connect(btnBack, &QPushButton::clicked, txtPage, &QTextBrowser::backward);
    connect(btnForward, &QPushButton::clicked, txtPage, &QTextBrowser::forward);
    connect(txtPage, &QTextBrowser::backwardAvailable, btnBack, &QPushButton::setEnabled);
    connect(txtPage, &QTextBrowser::forwardAvailable, btnForward, &QPushButton::setEnabled);
    connect(txtPage, &QTextBrowser::anchorClicked, this, &HelpWindow::txtPage_AnchorClicked);
    connect(btnContents, &QPushButton::clicked, this,
            [this] { txtPage->setSource(QUrl::fromLocalFile(manualContents())); });
    connect(txtSearch, &QLineEdit::returnPressed, this, [this] { search(txtSearch->text()); });
}

QString HelpWindow::manualFolder()
{
    return SpecialFolders::resources() + QStringLiteral("/Trovella Help/manual");
}

QString HelpWindow::manualContents()
{
    return manualFolder() + QStringLiteral("/index.html");
}

HelpWindow *HelpWindow::showManual()
{
    return showPage(manualContents());
}

void HelpWindow::search(const QString &words)
{
    // A blank query leaves the page shown as it is.
    if (words.trimmed().isEmpty())
        return;
    const QString help = SpecialFolders::resources() + QStringLiteral("/Trovella Help");
    const QVector<HelpSearch::Hit> hits =
        HelpSearch::find({manualFolder(), help, help + QStringLiteral("/pages")}, words);
    // The hits link to their pages by full path; Back from one returns to the page before the search.
    txtPage->setHtml(HelpSearch::resultsPage(words, hits));
}

HelpWindow *HelpWindow::showPage(const QString &path)
{
    // Makes the window on first use, or after it was closed and destroyed; otherwise the same
    // window gets the new page.
    HelpWindow *w = WindowAccessor::instance<HelpWindow>();
    w->txtPage->setSource(QUrl::fromLocalFile(path));
    w->show();
    w->raise();
    w->activateWindow();
    return w;
}

void HelpWindow::txtPage_AnchorClicked(const QUrl &url)
{
    // Relative links are resolved against the page shown, e.g. "map.html" from the manual's
    // contents gives the manual's map page.
    const QUrl target = txtPage->source().resolved(url);
    // Local files and targets without a scheme stay in the window. Any other scheme goes to
    // SystemOpen::openUrl, which reports when no browser takes it.
    if (target.isLocalFile() || target.scheme().isEmpty())
        txtPage->setSource(target);
    else
        SystemOpen::openUrl(target.toString(QUrl::FullyEncoded));
}
