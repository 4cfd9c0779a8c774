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
// goes to the browser, or says that none was found.
class HelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget *parent = nullptr);

    // Shows the window (made once) with the page at this local path.
    static HelpWindow *showPage(const QString &path);
    // Shows the window with the manual's contents page.
    static HelpWindow *showManual();
    // The manual's folder (its pages and pictures) and its contents page.
    static QString manualFolder();
    static QString manualContents();

    // Shows the pages (the manual's and the older help's) that hold every word.
    void search(const QString &words);

    QTextBrowser *txtPage;
    QPushButton *btnBack;
    QPushButton *btnForward;
    QPushButton *btnContents;
    QLineEdit *txtSearch;

public slots:
    void txtPage_AnchorClicked(const QUrl &url);
};
