#pragma once
// "Varnholt systeminformasjon": what is installed where, for the user and for support. Each
// file or folder shown opens with a click.
#include <QDialog>
#include <QStringList>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

class TSysInfoForm : public QDialog
{
    Q_OBJECT

public:
    // `parameters` are the command line's after the program itself.
    explicit TSysInfoForm(QWidget *parent = nullptr, const QStringList &parameters = DefaultParameters());
    static QStringList DefaultParameters();

    QLabel *Image1 = nullptr, *Label13 = nullptr, *Label16 = nullptr;
    QPushButton *BitBtn1 = nullptr;
    QTabWidget *PageControl1 = nullptr;
    // Program
    QLabel *cProgramnavn = nullptr, *v_init = nullptr, *v_build = nullptr, *n_build = nullptr, *v_id = nullptr,
           *v_Tool = nullptr, *xmlv = nullptr, *lParameter = nullptr;
    QPlainTextEdit *ParamMemo = nullptr;
    // Files and folders
    QLabel *n_fil = nullptr, *nb_fil = nullptr, *eLogfil = nullptr, *cData = nullptr, *NotesLabel = nullptr;
    // System
    QLabel *PhysMem = nullptr, *FreeRes = nullptr, *v_platform = nullptr, *n_system = nullptr,
           *ProgramdataLabel = nullptr, *Innstillinger = nullptr, *lHosts = nullptr, *lLMHosts = nullptr;
    // Database
    QLabel *DatabaseLabel = nullptr, *Bruker = nullptr;
    // Suite product
    QLabel *v_firma = nullptr;
    // Printing
    QLabel *Label14 = nullptr, *Label19 = nullptr, *PrentarLabel = nullptr;

public slots:
    void FormShow();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void nb_filClick();
    void cDataClick();
    void NotesLabelClick();
    void n_systemClick();
    void ProgramdataLabelClick();
    void InnstillingerClick();
    void lHostsClick();
    void lLMHostsClick();
    void v_firmaClick();
    void v_ToolClick();
    void Label14Click();
    void PrentarLabelClick();
    void Image1DblClick();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLabel *link(QWidget *parent, const char *name);
    QStringList m_parameters;
};

// A fresh system information window, shown modally and released.
void ShowSysInfo(QWidget *parent = nullptr);

// The program update ("Oppdater fra internett"); menu items and buttons for it stay disabled
// while none is set.
void SetProgramUpdate(std::function<void()> start);
const std::function<void()> &ProgramUpdate();
