#pragma once
// The yes/no question "?" with a default answer. "&Ja" answers yes, "&Nei" and Esc no, and
// closing it with the title-bar button keeps the default answer.
#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

class TJaNeiForm : public QDialog
{
    Q_OBJECT
public:
    explicit TJaNeiForm(QWidget *parent = nullptr);

    QFrame *Panel1 = nullptr;
    QLabel *Label1 = nullptr;
    QPushButton *JaKnapp = nullptr;
    QPushButton *NeiKnapp = nullptr;

    // The answer; set to the default before the window is shown.
    bool Svar = false;

    // Sets the question, widening the window when the text needs it.
    void setQuestion(const QString &question);

public slots:
    void JaKnappClick();
    void NeiKnappClick();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
};

// The instance made at start-up with the program's other windows. AskJaNei makes its own.
extern TJaNeiForm *JaNeiForm;
