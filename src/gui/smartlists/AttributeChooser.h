#pragma once

#include <QDialog>
#include <optional>
#include <vector>

#include "core/database/SmartRules.h"

class QListWidget;
class QPushButton;

// "Attributes": the attributes of an attributes rule, each chosen by its
// picture and name. Every attribute is offered twice: as a cache has it
// ("Dogs") and as a cache explicitly has it not ("Dogs: no", its picture
// crossed out). The rows ticked are the choice, in the catalogue's order.
class AttributeChooser : public QDialog {
    Q_OBJECT
public:
    explicit AttributeChooser(const std::vector<SmartRules::AttributeChoice> &chosen, QWidget *parent = nullptr);

    // Runs the chooser modally over `parent`, the current choice ticked;
    // the rows ticked at OK, nothing at Cancel.
    static std::optional<std::vector<SmartRules::AttributeChoice>>
    choose(const std::vector<SmartRules::AttributeChoice> &chosen, QWidget *parent);

    // The rows ticked now.
    std::vector<SmartRules::AttributeChoice> chosen() const;

    QListWidget *lstAttributes = nullptr;
    QPushButton *btnCancel = nullptr;
    QPushButton *btnOK = nullptr;
};
