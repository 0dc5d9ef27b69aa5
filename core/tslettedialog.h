#pragma once
// The delete confirmation "Slett". Created for each question and released after it; the
// cancel button has the focus, so Enter alone never deletes.
#include <QDialog>

class QLabel;
class QPushButton;

class TSlettedialog : public QDialog
{
    Q_OBJECT
public:
    explicit TSlettedialog(QWidget *parent = nullptr);

    QLabel *Label1 = nullptr;
    QPushButton *OKBtn = nullptr;
    QPushButton *CancelBtn = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
};
