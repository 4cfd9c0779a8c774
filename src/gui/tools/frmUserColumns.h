#pragma once

#include <QDialog>
#include <QString>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;

// "User Columns": the values of the library's own columns for one cache, one
// field a column in the columns' order. A computed column is shown read-only
// with its expression as its tip. OK sets the values changed as one step of
// the history and closes the form; a value refused keeps it open and says why.
class frmUserColumns : public QDialog {
    Q_OBJECT
public:
    explicit frmUserColumns(const QString &cache, QWidget *parent = nullptr);

    // Asks for the cache's values; true when some were set.
    static bool editValues(const QString &cache, QWidget *parent = nullptr);

    // ---- controls (objectName = member name; a column's field "txtValue" and its place from 1)
    QLabel *lblCache;
    std::vector<QLineEdit *> txtValue;
    QPushButton *btnOK;
    QPushButton *btnCancel;

public slots:
    void btnOK_Action();

private:
    QString m_cache;
    std::vector<QString> m_names, m_before;
};
