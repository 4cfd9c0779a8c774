#pragma once

#include <QWidget>

class QPixmap;

// The small picture button under the lists (add / remove a list, a rule row,
// a database). It draws one of three shared pictures (Pictures.h): normal,
// pressed, disabled; follows the mouse itself and emits Action() when a click
// ends over the enabled button. Windows connect Action() and nothing else.
//
// Windows create it with its Type (0 Add, 1 Remove, 2 Action), then place it
// (move()), set its tool tip and anchoring. It prepares itself on creation and
// again when first shown (then it emits Open()): its width becomes the width of
// its normal picture and its height 22, whatever size the window gave it.
// It takes no keyboard focus.
class UtilityButton : public QWidget {
    Q_OBJECT
public:
    enum { AddType = 0, RemoveType = 1, ActionType = 2 };

    explicit UtilityButton(int type = AddType, QWidget *parent = nullptr);
    ~UtilityButton() override;

    // Changes the picture set: sets Type, prepares and redraws.
    void SetType(int value);

    int Type = AddType;        // 0 Add, 1 Remove, 2 Action
    bool MouseIn = false;      // the pointer is over the button
    bool Pressed = false;      // a press on the button has not been released yet

signals:
    void Action();             // a click ended over the enabled button
    void Open();               // the button has prepared and drawn itself (first show)

protected:
    // Loads the pictures of the current Type, draws their masks into them and
    // sizes the button. An unknown Type changes nothing (logged).
    void Prepare();

    QPixmap *DisabledPicture = nullptr;
    QPixmap *NormalPicture = nullptr;
    QPixmap *PressedPicture = nullptr;

    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void refresh();
    bool m_opened = false;
};
