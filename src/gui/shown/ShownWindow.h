#pragma once

#include <QString>
#include <QStringList>

class QWidget;
class ShownList;

// What the other windows ask of the main window without knowing it: the
// window itself (to be placed beside it, or as a parent), the list it shows,
// and what it is asked to show again. The main window is it while it lives.
class ShownWindow {
public:
    virtual QWidget *widget() = 0;
    virtual ShownList &list() = 0;

    // The search text the list is narrowed by; a change shows the list again.
    virtual QString search() const = 0;
    virtual void setSearch(const QString &text) = 0;
    // The name of the cache list shown.
    virtual QString listShown() const = 0;
    // While the cache list is being filled: the list it is filled with and the
    // search that narrows it (what it will show); false when no fill runs.
    virtual bool listFilling(QString &list, QString &search) const = 0;
    // Shows the cache list `list` (narrowed by the search) and the library pane's lists again.
    virtual void showList(const QString &list) = 0;
    virtual void showLists() = 0;
    // Selects the list `list` in the library pane, as a click on its row does
    // (the list is shown); false when the pane has no such list.
    virtual bool selectList(const QString &list) = 0;
    // A refresh of the cache list runs or waits; finishRefresh runs it to its end.
    virtual bool isRefreshing() const = 0;
    virtual void finishRefresh() = 0;

    // The library pane's list names, in its order; the row chosen (-1: none)
    // and the first row selected (-1: none).
    virtual QStringList paneLists() const = 0;
    virtual int paneIndex() const = 0;
    virtual int paneSelectedRow() const = 0;

    // Makes `row` of the cache list the selected and current one, shown on screen.
    virtual void selectRow(int row) = 0;
    // The keyboard goes to the cache list.
    virtual void focusList() = 0;
    // The companion waypoints of the cache `code` changed.
    virtual void waypointsChanged(const QString &code) = 0;
    // The details pane shows the first row's cache again.
    virtual void showDetails() = 0;

protected:
    ~ShownWindow() = default;
};

// The main window while it lives; nullptr when there is none.
ShownWindow *shownWindow();
void setShownWindow(ShownWindow *window);
