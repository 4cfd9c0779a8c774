#pragma once

#include <QWidget>

class QLineEdit;
class QPushButton;
class QTextBrowser;
class QUrl;

// The program's own window for the pages it carries (its help), when no web
// browser takes them, and always for its manual: the page, with Back and
// Forward between the pages its links lead to, Contents (the manual's first
// page) and a search of every page. A link out of the help (a web address)
// goes to the browser, or says that none was found. The manual is shown in the
// language the windows speak: its German pages lie in the folder "de" beside
// the English ones (and take the pictures and style sheet from there); a page
// not translated yet shows in English.
class HelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget *parent = nullptr);

    // Shows the window (made once) with the page at this local path.
    static HelpWindow *showPage(const QString &path);
    // Shows the window with the manual's contents page.
    static HelpWindow *showManual();
    // The manual's folder (its English pages, pictures and style sheet).
    static QString manualFolder();
    // The folder of its pages in the language the windows speak.
    static QString shownManualFolder();
    // A page of the manual ("map.html") in that language, else in English.
    static QString manualPage(const QString &name);
    // The pages of the manual in that language, each in English where it is not translated.
    static QStringList manualPages();
    // Its contents page in that language.
    static QString manualContents();

    // Shows the pages (the manual's in the language shown and the older help's) that hold every word.
    void search(const QString &words);

    QTextBrowser *txtPage;
    QPushButton *btnBack;
    QPushButton *btnForward;
    QPushButton *btnContents;
    QLineEdit *txtSearch;

public slots:
    void txtPage_AnchorClicked(const QUrl &url);
};
