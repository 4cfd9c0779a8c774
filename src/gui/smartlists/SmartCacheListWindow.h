#pragma once

#include <QDialog>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>
#include <vector>

#include "core/smartlists/SmartListManager.h"
#include "gui/shown/ShownForms.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class ShapeFileJob;
class UtilityButton;

// "Smart Cachelist": the modal editor of a smart list's rules. One to four
// rule rows (field label, operator, value), match all or any, an optional
// limit, and the list's live-update flag, kept in a hidden check box.
//
// The rows are control arrays: popLabel(i), popOperation(i), txtData(i) and
// popAdj(i) for i = 1..4 all exist from creation. The value of row i is
// always txtData(i)'s text; for the fields whose values come from the
// library (Type, Size, Status) txtData(i) stays hidden and follows popAdj(i).
//
// Reached through instance() (WindowAccessor): at most one editor exists.
// The flows below run it modally (runEditor, which keeps the window alive
// after OK, hidden), fill it from a stored description (loadSmartPlaylist)
// and destroy it at the end of every flow (closeEditor). OK gives the rows as
// a value (SmartListManager::SmartListRules); Cancel, Escape and the close box
// give nothing.
// Positions are window coordinates in pixels.
class SmartCacheListWindow : public QDialog {
    Q_OBJECT
public:
    // The elements of a control array, reached by their index from 1.
    template <typename T>
    class ControlArray {
    public:
        T *operator()(int index) const { return m_items.at(index - 1); }
        int count() const { return m_items.size(); }
        void append(T *item) { m_items.append(item); }

    private:
        QVector<T *> m_items;
    };

    static constexpr int kMaxBranches = 4;

    static SmartCacheListWindow *instance();

    explicit SmartCacheListWindow(QWidget *parent = nullptr);
    ~SmartCacheListWindow() override;

    // The number of rule rows shown, 1 to 4.
    int VisibleBranches = 1;

    // ---- controls (objectName = member name; array elements carry the
    // property "controlIndex" with their index)
    QCheckBox *chkMatch = nullptr;
    QComboBox *popBooleanOperation = nullptr;   // "All" (item 0), "Any" (item 1)
    QLabel *StaticText2 = nullptr;
    QLabel *lblName = nullptr;
    QLineEdit *txtName = nullptr;               // the list's name: a new list's proposed, selected
    QFrame *GreyRectangle = nullptr;            // the rule area
    ControlArray<QComboBox> popLabel;           // field labels
    ControlArray<QComboBox> popOperation;       // operators
    ControlArray<QLineEdit> txtData;            // values
    ControlArray<QComboBox> popAdj;             // library values of Type, Size, Status
    // The place rules' (SmartListManager::placeNouns): the point typed, the
    // cache's code or the file's name; the distance's unit; the file's choice.
    ControlArray<QLineEdit> txtPlace;
    ControlArray<QComboBox> popUnit;
    ControlArray<QPushButton> btnPlace;
    UtilityButton *AddButton11 = nullptr;
    UtilityButton *RemoveButton11 = nullptr;
    QCheckBox *chkLimit = nullptr;
    QLineEdit *txtLimit = nullptr;
    QLabel *StaticText1 = nullptr;
    QCheckBox *chkLive = nullptr;               // hidden, disabled: the list's live-update flag
    QPushButton *btnCancel = nullptr;
    QPushButton *btnOK = nullptr;

    // ---- rows
    // Configures row `row` for a field label: shows the value control of the
    // label's kind at the row's height, empties or fills it, sets the operators.
    void chooseDataField(const QString &label, int row);
    // Refills popOperation(row) with the "String" or "Double" operators,
    // keeping the selected position.
    void FillOperation(const QString &kind, int row);
    // Refills popAdj(row) with the distinct values of the label's column in
    // the library and selects the first.
    void FIllPopAdj(const QString &label, int row);
    // Shows one more rule row (at most four).
    void ShowNextBranch();
    // Hides the last rule row (never the first).
    void RemoveCurrBranch();
    // Grows (or shrinks) the rule area and the window by `delta` pixels and
    // places what lies below the rule area.
    void MoveElements(int delta);

    // Sets the rows, match mode, limit and live-update box from a description.
    // A description that cannot be read is reported and leaves the rows as they are.
    void loadSmartPlaylist(const QString &description);
    // The rows as they are now.
    SmartListManager::SmartListRules rules() const;

    // ---- the flows of the library pane

    // Shows the editor modally (over the main window) and returns the rows at
    // OK, nothing when it ended any other way. The editor stays alive after
    // the run (hidden after OK) until closeEditor().
    static std::optional<SmartListManager::SmartListRules> runEditor();
    // Closes and destroys the editor window when one exists.
    static void closeEditor();
    // Runs a new editor, its name field offering "New Smart Cachelist" (or
    // the first free "New Smart Cachelist-<n>") selected; on OK creates the
    // smart list under the name in the field, selects it in the library pane
    // and shows its caches.
    static void AddSmartPlaylist();
    // A new editor filled from the list's description and name, run modally;
    // on OK the description is replaced (the list renamed when its name was
    // changed) and the main window's cache list shown again.
    static void EditSmartCachelist(const QString &name);
    // Puts the name in the name field, selected for typing over; OK refuses a
    // name another list has (but `listEdited`) or none.
    void proposeName(const QString &name, const QString &listEdited);

    // A control's frame in window coordinates.
    QRect winRect(const QWidget *control) const;

    // The field labels of popLabel, in order.
    static const QStringList &fieldLabels();

public slots:
    void popLabel_Change(int index);
    void popLabel_Open(int index);
    void popAdj_TextChanged(int index);
    void popAdj_LostFocus(int index);
    void AddButton11_Action();
    void RemoveButton11_Action();
    void chkMatch_Action();
    void chkLimit_Action();
    void btnOK_Action();
    void btnCancel_Action();
    // A row's place file, or an attributes rule's attributes (AttributeChooser).
    void btnPlace_Action(int index);
    void popOperation_Change(int index);
    // The end of reading a row's polygon or route file (see btnPlace_Action).
    void shapeFile_Taken(quint64 number, const SmartListManager::SmartListRules::Rule &rule, const QString &refusal);

protected:
    // Keeps the rows as the run's result.
    void saveSmartPlaylist();

    // The close box and Escape end the run as Cancel does.
    void reject() override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createControls();
    void setWinRect(QWidget *control, int left, int top, int width, int height);
    void setWinTop(QWidget *control, int top);
    void setWinLeft(QWidget *control, int left);
    void setWindowHeight(int height);
    void hideRow(int row);
    void showPlaceControls(const QString &label, int row);
    // The value control of a row of a rule of SmartRules, as its operation needs.
    void showRuleValue(int row);
    // An attributes rule's choice ("id:1,id:0"), shown by name in txtData.
    void setAttributes(int row, const QString &choices);
    // A "Found by" rule's people ("Ann,Bob"), kept for the rule and shown by name.
    void setPeople(int row, const QString &names);
    // The rows are fit to be kept: a point that cannot be read, or a polygon or
    // route without its file, is said (the editor stays open).
    bool placesReadable();

    int m_height = 206;
    QString m_listEdited;   // the name of the list edited (empty for a new list)
    std::optional<SmartListManager::SmartListRules> m_result;   // the rows at OK
    // Each row's polygon or route, as taken from its file (or a description).
    std::vector<std::vector<std::vector<GeoShapes::Point>>> m_shapes =
        std::vector<std::vector<std::vector<GeoShapes::Point>>>(kMaxBranches);
    // A polygon's or route's file is read off the window's thread; meanwhile
    // its row shows that it is being read. Each row's reading under way (its
    // number, 0 for none) and the place the row showed before it.
    ShapeFileJob *m_shapeJob = nullptr;
    quint64 m_lastReading = 0;
    std::vector<quint64> m_reading = std::vector<quint64>(kMaxBranches, 0);
    std::vector<QString> m_placeBefore = std::vector<QString>(kMaxBranches);
    // Each row's attributes (an attributes rule's adj) and the kind of value
    // it shows (SmartRules::Value, -1 while its operations are refilled).
    std::vector<QString> m_attributes = std::vector<QString>(kMaxBranches);
    std::vector<int> m_ruleValue = std::vector<int>(kMaxBranches, -1);
};
