/*
 * Builds the fixed-size File > Export options window and keeps its controls in step with the
 * chosen format. Each format radio button has a slot that switches the four option controls on or
 * off together and either fills the template combo or blanks it. The template names for text and
 * vCard are loaded into textTemplates and vcardTemplates when the window opens. OK leaves all
 * reading of the controls to ExportManager::FileExport.
 */
#include "gui/export/FileExportDialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "gui/export/ExportChoices.h"
#include "gui/export/ExportManager.h"
#include "core/export/templateManager.h"
#include "settings/Preferences.h"
#include "gui/platform/WindowAccessor.h"
#include "gui/export/WindowPlacement.h"

using WindowPlacement::place;
using WindowPlacement::selectRow;

// Unlike the GPS receive window, this one also has a minimize button.
FileExportDialog::FileExportDialog(QWidget *parent)
    : QDialog(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::WindowMinimizeButtonHint)
{
    setObjectName(QStringLiteral("FileExportDialog"));
    setWindowTitle(tr("Export Options"));
    setFixedSize(500, 387);
    // Each template list starts as 101 empty names, and Event_Open replaces both from the template
    // manager; populateTemplateList skips empty names, so leftover blanks never show.
    for (int i = 0; i <= 100; ++i) {
        textTemplates << QString();
        vcardTemplates << QString();
    }

    GroupBox1 = place(new QGroupBox(tr("Export What ..."), this), "GroupBox1", {20, 14, 450, 66});
    popCacheLists = place(new QComboBox(GroupBox1), "popCacheLists", {238, 43, 209, 20}, true);
    rdoList = place(new QRadioButton(tr("Cache List:"), GroupBox1), "rdoList", {146, 42, 80, 20}, true);
    rdoLibrary =
        place(new QRadioButton(tr("Entire Library"), GroupBox1), "rdoLibrary", {35, 42, 112, 20}, true);
    Cancel = place(new QPushButton(tr("Cancel"), this), "Cancel", {297, 345, 80, 22});
    OK = place(new QPushButton(tr("OK"), this), "OK", {390, 345, 80, 22});
    GroupBox6 = place(new QGroupBox(tr("Format"), this), "GroupBox6", {20, 96, 220, 237});
    rdoGPX = place(new QRadioButton(tr("GPX File"), GroupBox6), "rdoGPX", {41, 128, 179, 20});
    rdoStowbook = place(new QRadioButton(tr("Stowbook"), GroupBox6), "rdoStowbook", {41, 160, 179, 20});
    rdoNotes = place(new QRadioButton(tr("iPod Notes"), GroupBox6), "rdoNotes", {41, 224, 179, 20});
    rdoContacts = place(new QRadioButton(tr("vCard (iPod Contacts)"), GroupBox6), "rdoContacts", {41, 192, 179, 20});
    rdoHTML = place(new QRadioButton(tr("HTML"), GroupBox6), "rdoHTML", {41, 256, 179, 20});
    rdoText = place(new QRadioButton(tr("Text Files"), GroupBox6), "rdoText", {41, 288, 179, 20});
    rdoGGZ = place(new QRadioButton(tr("Garmin GGZ"), GroupBox6), "rdoGGZ", {41, 310, 179, 20});
    GroupBox7 = place(new QGroupBox(tr("Options"), this), "GroupBox7", {250, 96, 220, 237});
    chkAutoImport = place(new QCheckBox(tr("Automatically Launch Paperless Helper"), GroupBox7), "chkAutoImport", {265, 163, 195, 46});
    chkLimit200 =
        place(new QCheckBox(tr("Limit to 200 Caches"), GroupBox7), "chkLimit200", {265, 212, 195, 20});
    chkStripGC =
        place(new QCheckBox(tr("Strip GC from GC Code"), GroupBox7), "chkStripGC", {265, 241, 195, 20});
    popGPXExportName = place(new QComboBox(GroupBox7), "popGPXExportName", {317, 130, 143, 20});
    // Row 0 is GC Code and row 1 is Long Name; Event_Open selects the row stored in the
    // prefGPXExportName preference.
    popGPXExportName->addItems({tr("GC Code"), tr("Long Name")});
    StaticText1 = place(new QLabel(tr("Name:"), GroupBox7), "StaticText1", {265, 131, 51, 20});
    lblTemplate = place(new QLabel(tr("Template:"), GroupBox7), "lblTemplate", {265, 273, 70, 20});
    // The template label and combo start disabled; only populateTemplateList enables them.
    lblTemplate->setEnabled(false);
    popTemplates = place(new QComboBox(GroupBox7), "popTemplates", {337, 275, 123, 21}, true);
    popTemplates->setEnabled(false);

    chkAutoImport->setToolTip(tr("When checked, hotsync manager will load for Stowbook , Address Book for iPod "
                                 "Contacts, and Safari for HTML."));
    chkLimit200->setToolTip(tr("An option to limit the export size.  For more control over export, use a "
                               "Smart Cachelist."));
    chkStripGC->setToolTip(tr("Removes the first two letters of the cache name, if they start with \"GC\"."));
    popGPXExportName->setToolTip(tr("By Default, Trovella exports the \"GCxxxx\" name as the cache's name.  Use "
                                    "the \"Long Name\" option to give caches a full text name."));
    rdoGGZ->setToolTip(tr("A zip of GPX files with an index, for Garmins that read GGZ files "
                          "(copy it into Garmin/GGZ on the unit)."));
    popTemplates->setToolTip(tr("Trovella supports templates when exporting certain files.  These templates "
                                "can be customized for your personal use."));

    // OK is the default button, so Enter runs the export; Cancel is kept from becoming the default
    // when it has focus.
    OK->setDefault(true);
    Cancel->setAutoDefault(false);

    using ExportChoices::onChosen;
    onChosen(this, rdoList, &FileExportDialog::rdoList_Action);
    onChosen(this, rdoLibrary, &FileExportDialog::rdoLibrary_Action);
    onChosen(this, rdoGPX, &FileExportDialog::rdoGPX_Action);
    onChosen(this, rdoStowbook, &FileExportDialog::rdoStowbook_Action);
    onChosen(this, rdoNotes, &FileExportDialog::rdoNotes_Action);
    onChosen(this, rdoContacts, &FileExportDialog::rdoContacts_Action);
    onChosen(this, rdoHTML, &FileExportDialog::rdoHTML_Action);
    onChosen(this, rdoText, &FileExportDialog::rdoText_Action);
    onChosen(this, rdoGGZ, &FileExportDialog::rdoGGZ_Action);
    connect(OK, &QPushButton::clicked, this, &FileExportDialog::OK_Action);
    connect(Cancel, &QPushButton::clicked, this, &FileExportDialog::Cancel_Action);

    // Opening runs inside the constructor, so every newly built window reloads the list choice,
    // the name preference and the templates, and starts on GPX.
    Event_Open();
}

FileExportDialog *FileExportDialog::instance() { return WindowAccessor::instance<FileExportDialog>(); }

void FileExportDialog::Event_Open()
{
    ExportChoices::fillListChoice(rdoLibrary, rdoList, popCacheLists);
    selectRow(popGPXExportName, Preferences::settings().prefGPXExportName);
    // GPX is the starting format; its option controls are enabled and the template combo is empty
    // until a format slot runs.
    rdoGPX->setChecked(true);
    textTemplates = templateManager::populateTemplateArray(QStringLiteral("Text"));
    vcardTemplates = templateManager::populateTemplateArray(QStringLiteral("vCard"));
}

void FileExportDialog::rdoList_Action() { ExportChoices::listChosen(rdoList, popCacheLists); }

void FileExportDialog::rdoLibrary_Action() { ExportChoices::libraryChosen(rdoLibrary, popCacheLists); }

void FileExportDialog::Cancel_Action() { close(); }

// OK does not close the window itself; FileExport reads the controls and hides the window when it
// is done.
void FileExportDialog::OK_Action() { ExportManager::FileExport(); }

// Escape goes through Cancel_Action and closes the window, instead of the dialog's usual reject.
void FileExportDialog::reject() { Cancel_Action(); }

// The name, limit, strip and auto-launch options always switch together; GGZ then turns strip back
// off on its own.
void FileExportDialog::setOptionsEnabled(bool on)
{
    chkAutoImport->setEnabled(on);
    chkLimit200->setEnabled(on);
    chkStripGC->setEnabled(on);
    popGPXExportName->setEnabled(on);
}

void FileExportDialog::rdoGPX_Action()
{
    setOptionsEnabled(true);
    UnPopulateTemplates();
}

// Stowbook works like GPX: the options are on and there is no template.
void FileExportDialog::rdoStowbook_Action()
{
    setOptionsEnabled(true);
    UnPopulateTemplates();
}

// vCard keeps the options on and lists the vCard templates; iPod Notes and Text turn the options
// off and list the text templates.
void FileExportDialog::rdoContacts_Action()
{
    setOptionsEnabled(true);
    populateTemplateList(QStringLiteral("vcard"));
}

void FileExportDialog::rdoNotes_Action()
{
    setOptionsEnabled(false);
    populateTemplateList(QStringLiteral("text"));
}

// HTML turns the options off and uses no template.
void FileExportDialog::rdoHTML_Action()
{
    setOptionsEnabled(false);
    UnPopulateTemplates();
}

void FileExportDialog::rdoText_Action()
{
    setOptionsEnabled(false);
    populateTemplateList(QStringLiteral("text"));
}

void FileExportDialog::rdoGGZ_Action()
{
    setOptionsEnabled(true);
    // The index names the caches by their codes: names keep "GC".
    chkStripGC->setEnabled(false);
    UnPopulateTemplates();
}

void FileExportDialog::populateTemplateList(const QString &kind)
{
    popTemplates->clear();
    lblTemplate->setEnabled(true);
    popTemplates->setEnabled(true);
    // The kind is lowercased, so "Text" and "text" both match; any other kind gives an empty list
    // and ends up showing "None Loaded!".
    const QString k = kind.toLower();
    const QStringList source = k == QLatin1String("text")    ? textTemplates
                               : k == QLatin1String("vcard") ? vcardTemplates
                                                             : QStringList();
    for (const QString &name : source)
        if (!name.isEmpty())
            popTemplates->addItem(name);
    // With no named template, a disabled "None Loaded!" entry fills the combo, while the label
    // stays enabled.
    if (popTemplates->count() == 0) {
        popTemplates->addItem(tr("None Loaded!"));
        popTemplates->setEnabled(false);
    }
    // Row 0 is either the first template or the placeholder.
    selectRow(popTemplates, 0);
}

// A single "--------" entry keeps the combo from being empty while both it and its label are
// disabled.
void FileExportDialog::UnPopulateTemplates()
{
    popTemplates->clear();
    popTemplates->addItem(QStringLiteral("--------"));
    popTemplates->setEnabled(false);
    lblTemplate->setEnabled(false);
    selectRow(popTemplates, 0);
}

// The close box closes the window (the framework's dialog would take it as a
// rejection and ask the window to close a second time).
void FileExportDialog::closeEvent(QCloseEvent *event) { QWidget::closeEvent(event); }
