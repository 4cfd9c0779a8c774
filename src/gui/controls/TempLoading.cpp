/*
 * Builds a fixed-size wait dialog from SheetParts: a bold title, a "Please Wait" line, an empty
 * progress bar, an empty label under the bar and a hidden right-aligned "HTML" label.
 */
#include "gui/controls/TempLoading.h"

#include <QLabel>
#include <QProgressBar>

#include "gui/controls/SheetParts.h"

using SheetParts::label;
using SheetParts::progressBar;

TempLoading::TempLoading(QWidget *parent)
    // A sheet shown without a parent window: a small dialog without close box.
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("TempLoading"));
    setWindowTitle(tr("Transfer In Progress"));
    setFixedSize(326, 138);
    StaticText1 = label(this, "StaticText1", tr("Importing File"), 16, true, QRect(20, 14, 286, 20));
    StaticText3 = label(this, "StaticText3", tr("Please Wait"), 12, false, QRect(20, 46, 286, 20));
    ProgressBar1 = progressBar(this, "ProgressBar1", QRect(20, 78, 286, 20));
    // Centred under the bar, with no text.
    txtWaypoint = label(this, "txtWaypoint", QString(), 10, false, QRect(113, 98, 100, 20));
    txtHTML = label(this, "txtHTML", QStringLiteral("HTML"), 10, false, QRect(282, 118, 36, 20), Qt::AlignRight);
    // Created, then hidden at once.
    txtHTML->hide();
}
