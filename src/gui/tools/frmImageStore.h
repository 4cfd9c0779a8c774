#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

// "Image Store": how many pictures the library keeps beside it and how much
// room they take, and Empty Store, which drops them all (after a question;
// the library itself is not touched). Taken with
// WindowAccessor::instance<frmImageStore>().
class frmImageStore : public QWidget {
    Q_OBJECT
public:
    explicit frmImageStore(QWidget *parent = nullptr);

    // Says the store's size anew.
    void refresh();

    // ---- controls (objectName = member name)
    QLabel *lblSize;
    QLabel *lblFolder;
    QPushButton *btnEmpty;
    QPushButton *btnClose;

public slots:
    void btnEmpty_Action();
};
