#pragma once

#include <QDialog>
#include <QString>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

// "New Smart Cachelist": asks the name of a smart list made elsewhere than in
// the rule editor (an area drawn on the map), as the editor's name field
// does: the name proposed, selected for typing over; OK refuses a name
// another list has, or none, and stays open.
class SmartListNameDialog : public QDialog {
    Q_OBJECT
public:
    explicit SmartListNameDialog(const QString &proposal, QWidget *parent = nullptr);

    // Runs the dialog modally over `parent`; the name at OK (trimmed),
    // nothing at Cancel.
    static std::optional<QString> ask(const QString &proposal, QWidget *parent);

    QLabel *lblName = nullptr;
    QLineEdit *txtName = nullptr;
    QPushButton *btnCancel = nullptr;
    QPushButton *btnOK = nullptr;

public slots:
    void btnOK_Action();
};

// The end of Draw Area on the map of the list: the name asked, the smart list
// of the caches inside the area (DrawnArea text, see core/smartlists/DrawnArea)
// made under it, selected in the library pane and shown. Returns the list's
// name; empty when the user cancelled or nothing was made.
namespace SmartListNaming {
QString makeDrawnAreaList(const QString &areaText, QWidget *parent);
}
