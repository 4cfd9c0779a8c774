#pragma once

#include <QString>
#include <QWidget>

#include "workspace/GroupCommands.h"

class QLabel;
class QPushButton;
class QTableWidget;
class QTextBrowser;
class QUrl;

// "My Finds Statistics": the user's statistics of the shown library as one
// page (the page trovella-cli stats --html writes, with links). Each empty or
// thin cell of the grids is a link: a click makes a list of the caches not
// yet found that would fill it, the nearest first, the main window shows it
// and the map of the list opens on it, the whole list in view. Taken with WindowAccessor::instance<frmStatistics>().
class frmStatistics : public QWidget {
    Q_OBJECT
public:
    explicit frmStatistics(QWidget *parent = nullptr);

    // ---- controls (objectName = member name)
    QTextBrowser *txtPage;
    QPushButton *btnSave;
    QPushButton *btnClose;
    // The finds of the people the library keeps, a column a person (hidden when it keeps none).
    QLabel *lblPeople;
    QTableWidget *tblPeople;

    // The page made again from the library.
    void refresh();
    // The list the last click on a cell made ("Gap dt:5:5"); empty before one.
    QString lastGapList() const { return m_lastGapList; }

public slots:
    void txtPage_AnchorClicked(const QUrl &url);
    void btnSave_Action();
    void btnClose_Action();

private:
    void showPeople(const GroupCommands::Comparison &comparison);

    QByteArray m_page;
    QString m_lastGapList;
};
