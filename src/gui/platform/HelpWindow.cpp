#include "gui/platform/HelpWindow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QTextDocument>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "core/platform/SpecialFolders.h"
#include "gui/app/Language.h"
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
    if (css.open(QIODevice::ReadOnly))
        txtPage->document()->setDefaultStyleSheet(QString::fromUtf8(css.readAll()));

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnBack);
    buttons->addWidget(btnForward);
    buttons->addWidget(btnContents);
    buttons->addStretch(1);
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

QString HelpWindow::shownManualFolder()
{
    const QString language = Language::current();
    if (language == QLatin1String("en"))
        return manualFolder();
    return manualFolder() + QLatin1Char('/') + language;
}

QString HelpWindow::manualPage(const QString &name)
{
    const QString shown = shownManualFolder() + QLatin1Char('/') + name;
    return QFileInfo(shown).isFile() ? shown : manualFolder() + QLatin1Char('/') + name;
}

QStringList HelpWindow::manualPages()
{
    QStringList pages;
    for (const QString &name : QDir(manualFolder()).entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name))
        pages << manualPage(name);
    return pages;
}

QString HelpWindow::manualContents()
{
    return manualPage(QStringLiteral("index.html"));
}

HelpWindow *HelpWindow::showManual()
{
    return showPage(manualContents());
}

void HelpWindow::search(const QString &words)
{
    if (words.trimmed().isEmpty())
        return;
    const QString help = SpecialFolders::resources() + QStringLiteral("/Trovella Help");
    QStringList pages = manualPages();
    for (const QString &folder : {help, help + QStringLiteral("/pages")}) {
        const QDir dir(folder);
        for (const QString &name : dir.entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name))
            pages << dir.filePath(name);
    }
    const QVector<HelpSearch::Hit> hits = HelpSearch::findInPages(pages, words);
    // The hits link to their pages by full path; Back from one returns to the page before the search.
    txtPage->setHtml(HelpSearch::resultsPage(words, hits));
}

HelpWindow *HelpWindow::showPage(const QString &path)
{
    HelpWindow *w = WindowAccessor::instance<HelpWindow>();
    w->txtPage->setSource(QUrl::fromLocalFile(path));
    w->show();
    w->raise();
    w->activateWindow();
    return w;
}

void HelpWindow::txtPage_AnchorClicked(const QUrl &url)
{
    QUrl target = txtPage->source().resolved(url);
    if (target.isLocalFile() || target.scheme().isEmpty()) {
        // A link between translated pages to one not translated yet leads to the English page.
        const QFileInfo page(target.toLocalFile());
        if (!page.exists() && QDir::cleanPath(page.absolutePath()) == QDir::cleanPath(shownManualFolder())) {
            QUrl english = QUrl::fromLocalFile(manualFolder() + QLatin1Char('/') + page.fileName());
            english.setFragment(target.fragment());
            target = english;
        }
        txtPage->setSource(target);
    } else {
        SystemOpen::openUrl(target.toString(QUrl::FullyEncoded));
    }
}
