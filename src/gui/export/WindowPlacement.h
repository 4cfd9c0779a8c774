#pragma once

#include <QComboBox>
#include <QFont>
#include <QRect>
#include <QWidget>

// Placing the controls of the export windows by their frames in window
// coordinates, whatever box holds them.
namespace WindowPlacement {

template <typename W>
W *place(W *control, const char *name, const QRect &inWindow, bool smallText = false)
{
    control->setObjectName(QLatin1String(name));
    QPoint origin;
    for (QWidget *p = control->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
        origin += p->pos();
    control->setGeometry(inWindow.translated(-origin));
    if (smallText) {
        QFont f = control->font();
        f.setPointSize(10);
        control->setFont(f);
    }
    return control;
}

// Selects the row, or no row when the number names none.
inline void selectRow(QComboBox *pop, int row) { pop->setCurrentIndex(row >= 0 && row < pop->count() ? row : -1); }

} // namespace WindowPlacement
