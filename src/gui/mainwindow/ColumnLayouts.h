#pragma once

#include <QString>

class CacheListBox;

// The two layouts of the main window's cache list the column chooser and the
// View menu offer: "Today's Columns" (Columns::todayLayoutWidths, in its
// order) and "Original Columns" (the twenty as a first start shows them, in
// the catalogue's order). A layout sets the list's widths and order; the
// preferences keep them as they keep any column choice.
namespace ColumnLayouts {

enum Layout { Today, Original };

QString captionOf(Layout layout);   // "Today's Columns", "Original Columns"
// The widths of every list column (Columns::AllListCount) and the order a layout shows.
QString widthsOf(Layout layout);
QString orderOf(Layout layout);
// Gives the list the layout's widths and order.
void apply(CacheListBox *list, Layout layout);
// The same for the main window's list.
void applyToMainWindow(Layout layout);

} // namespace ColumnLayouts
