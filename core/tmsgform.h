#pragma once
// The program's one message window: information box, yes/no question, one-line input,
// error report and (through SearchDialog) the search window. It is configured completely
// by each call and keeps its controls' state between calls, above all the search text and
// the two search check boxes.
#include <QDialog>
#include <QPointer>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TMsgForm : public QDialog
{
    Q_OBJECT
public:
    explicit TMsgForm(QWidget *parent = nullptr);

    QLabel *FeilMsg = nullptr;
    QLabel *Msg1 = nullptr;
    QLabel *Msg2 = nullptr;
    QLabel *LetLabel = nullptr;
    QLineEdit *LetStr = nullptr;
    QCheckBox *Hurtig = nullptr;
    QCheckBox *FraStart = nullptr;
    QPushButton *JaKnapp = nullptr;
    QPushButton *OkKnapp = nullptr;
    QPushButton *NeiKnapp = nullptr;

    // Upper-case conversion of LetStr: typed letters become capitals, and switching it on
    // converts the text already there.
    void setUpperCase(bool on);
    bool upperCase() const { return m_upperCase; }

    // Width of a label when it sizes itself to its text, and sizing it so.
    static int labelTextWidth(const QLabel *label);
    static void autoSizeLabel(QLabel *label);

    // Fixes the client width (the height stays) and centres the window on the screen.
    void setWindowWidth(int width);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void LetStrChange(const QString &text);

    bool m_upperCase = false;
};

// The one instance; created by the first message or search call and kept to the end.
extern QPointer<TMsgForm> MsgForm;

// The instance, created when missing.
TMsgForm *MsgFormInstance();
