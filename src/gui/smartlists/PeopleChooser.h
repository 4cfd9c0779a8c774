#pragma once

#include <QDialog>
#include <QStringList>
#include <optional>

class QDialogButtonBox;
class QListWidget;

// "Found by": the people of a "Found by" rule, chosen among those whose finds
// the library keeps (File > Import Finds Of...). The rows ticked are the choice.
class PeopleChooser : public QDialog {
    Q_OBJECT
public:
    PeopleChooser(const QStringList &people, const QStringList &chosen, QWidget *parent = nullptr);

    // Runs the chooser modally over `parent`; the names ticked at OK, nothing at Cancel.
    static std::optional<QStringList> choose(const QStringList &people, const QStringList &chosen, QWidget *parent);

    QStringList chosen() const;

    QListWidget *lstPeople = nullptr;
    QDialogButtonBox *buttons = nullptr;
};
