#pragma once

#include <QWidget>

class QPushButton;
class QTextBrowser;
class QUrl;

// The program's own window for the pages it carries (its help), when no web
// browser takes them: the page, with Back and Forward between the pages its
// links lead to. A link out of the help (a web address) goes to the browser,
// or says that none was found.
class HelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget *parent = nullptr);

    // Shows the window (made once) with the page at this local path.
    static HelpWindow *showPage(const QString &path);

    QTextBrowser *txtPage;
    QPushButton *btnBack;
    QPushButton *btnForward;

public slots:
    void txtPage_AnchorClicked(const QUrl &url);
};
