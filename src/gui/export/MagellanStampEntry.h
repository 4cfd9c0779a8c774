#pragma once

#include <QDialog>

class QDate;
class QLabel;
class QLineEdit;
class QPushButton;

// Asks for the name (without ".gs") of the file written to a Magellan
// eXplorist. Every activation proposes a name made of the list being sent
// (ExportDialog's choice) and today's date. OK and Cancel only hide the
// window; Cancel (and the close box) leave txtStamp empty, which callers take
// as "stop". One instance at most: MagellanStampEntry::instance().
class MagellanStampEntry : public QDialog {
    Q_OBJECT
public:
    explicit MagellanStampEntry(QWidget *parent = nullptr);
    static MagellanStampEntry *instance();

    QLabel *StaticText1;
    QLineEdit *txtStamp;
    QPushButton *Cancel;
    QPushButton *Ok;

    // The name proposed for the current choice of ExportDialog and the date;
    // empty when neither source button is on there.
    static QString defaultName(const QDate &date);

public slots:
    void Ok_Action();
    void Cancel_Action();

protected:
    void Activate();
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;
};
