#pragma once

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

// File > Export...: what to export (the library or one cache list), the
// format, its options and, for the formats made from templates, the template.
// OK hands over to ExportManager::FileExport, which reads these controls and
// hides the window at its end, so the next opening shows the same choices.
// Cancel and the close box close it; the next opening builds it afresh.
// One instance at most: FileExportDialog::instance().
class FileExportDialog : public QDialog {
    Q_OBJECT
public:
    explicit FileExportDialog(QWidget *parent = nullptr);
    static FileExportDialog *instance();

    QGroupBox *GroupBox1;
    QComboBox *popCacheLists;
    QRadioButton *rdoList;
    QRadioButton *rdoLibrary;
    QPushButton *Cancel;
    QPushButton *OK;
    QGroupBox *GroupBox6;
    QRadioButton *rdoGPX;
    QRadioButton *rdoStowbook;
    QRadioButton *rdoNotes;
    QRadioButton *rdoContacts;
    QRadioButton *rdoHTML;
    QRadioButton *rdoText;
    QRadioButton *rdoGGZ;   // a Garmin GGZ file (the caches' names keep "GC")
    QGroupBox *GroupBox7;
    QCheckBox *chkAutoImport;
    QCheckBox *chkLimit200;
    QCheckBox *chkStripGC;
    QComboBox *popGPXExportName;
    QLabel *StaticText1;
    QLabel *lblTemplate;
    QComboBox *popTemplates;

public slots:
    void rdoList_Action();
    void rdoLibrary_Action();
    void Cancel_Action();
    void OK_Action();
    void rdoGPX_Action();
    void rdoStowbook_Action();
    void rdoNotes_Action();
    void rdoContacts_Action();
    void rdoHTML_Action();
    void rdoText_Action();
    void rdoGGZ_Action();

protected:
    void Event_Open();
    void populateTemplateList(const QString &kind);
    void UnPopulateTemplates();
    void reject() override;
    void closeEvent(QCloseEvent *event) override;

    QStringList textTemplates;
    QStringList vcardTemplates;

private:
    void setOptionsEnabled(bool on);
};
