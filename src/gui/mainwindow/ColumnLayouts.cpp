#include "gui/mainwindow/ColumnLayouts.h"

#include "core/database/Columns.h"
#include "core/library/LibraryManager.h"
#include "gui/mainwindow/CacheListBox.h"
#include "gui/mainwindow/MainWindow.h"
#include "settings/Preferences.h"

#include <QCoreApplication>
#include <QStringList>
#include "gui/shown/ShownForms.h"

namespace ColumnLayouts {

QString captionOf(Layout layout)
{
    return layout == Today ? QCoreApplication::translate("ColumnLayouts", "Today's Columns")
                           : QCoreApplication::translate("ColumnLayouts", "Original Columns");
}

QString widthsOf(Layout layout)
{
    if (layout == Today)
        return Columns::todayLayoutWidths();
    // What a first start shows: the preferences' first widths, read as a start reads them.
    const QString first = Preferences::ValidateColWidths(QString::fromLatin1(Preferences::kDefaultColWidths),
                                                         Preferences::GenerateColumnSelect());
    return Columns::allWidthsText(LibraryManager::loadColWidths(first));
}

QString orderOf(Layout layout)
{
    return layout == Today ? Columns::todayLayoutOrder() : QString();
}

void apply(CacheListBox *list, Layout layout)
{
    if (!list)
        return;
    const QString widths = widthsOf(layout);
    list->keepWidths(widths);
    list->setColumnWidths(widths);
    list->setColumnOrder(orderOf(layout));
    // A hidden column cannot be dragged open.
    for (int c = 0; c < list->columnCount(); ++c)
        list->setColumnResizable(c, list->columnWidthActual(c) != 0);
}

void applyToMainWindow(Layout layout)
{
    if (MainWindow::exists())
        apply(MainWindow::instance()->CoordList, layout);
}

} // namespace ColumnLayouts
