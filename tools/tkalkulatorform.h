#pragma once
// The desk calculator: an adding machine with a tape of entries that can be ticked, their
// sum, count and average, another calculation on the sum and the VAT at 25 %. The tape is
// kept in "liste.kalkulator" in the data folder, the options with the window's placement.
#include "calculatorrules.h"

#include <QMainWindow>

#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QMimeData;
class QPushButton;

class TKalkulatorForm : public QMainWindow
{
    Q_OBJECT

public:
    explicit TKalkulatorForm(QWidget *parent = nullptr);

    static constexpr int PanelWidth = 173;
    static constexpr int MiniHeight = 42;
    static QString TapeFilePath();
    static QString PlacementName() { return QStringLiteral("KalkulatorForm"); }
    // The drag of a result label carries this format with the label's text.
    static QString LabelMimeType() { return QStringLiteral("application/x-varnholt-kalkulator-tall"); }
    static QMimeData *LabelMimeData(const QLabel *label);

    // "Systeminformasjon" and "Oppdater direkte fra internett" in the help menu; an item
    // without its window stays disabled.
    void SetSystemInformation(std::function<void()> show);
    void SetProgramUpdate(std::function<void()> start);

    QList<TapeEntry> Tape() const;
    const CalculatorResults &Results() const { return m_results; }
    CalculatorOptions Options() const;

    // Controls, by their names.
    QWidget *Venstrepanel = nullptr;
    QFrame *InnPanel = nullptr, *ListePanel = nullptr, *mvaPanel = nullptr, *SumPanel = nullptr,
           *Regnepanel = nullptr, *SnittPanel = nullptr, *Panel1 = nullptr;
    QLineEdit *eInn = nullptr;
    QPushButton *BitBtn1 = nullptr;
    QListWidget *TallListe = nullptr;
    QPushButton *AlleBtn = nullptr, *InverterBtn = nullptr, *LagreBtn = nullptr, *HentBtn = nullptr,
                *SlettBtn = nullptr;
    QLabel *mvaLabel = nullptr, *mva2label = nullptr, *inklmvalabel = nullptr;
    QCheckBox *mvacheck = nullptr;
    QLabel *SumLabel = nullptr, *ListeSumLabel = nullptr;
    QLineEdit *KlippEdit = nullptr;
    QComboBox *RegneCombo = nullptr;
    QLineEdit *RegneTall = nullptr;
    QLabel *RegneSum = nullptr;
    QLabel *ListeAntallLabel = nullptr, *ListeSnittLabel = nullptr, *Kvadratrot = nullptr, *Kvadrat = nullptr;

    QMenu *Vis1 = nullptr, *Liste1 = nullptr, *Hjelp1 = nullptr;
    QAction *Snitt1 = nullptr, *Mva1 = nullptr, *Andreutregning1 = nullptr, *Justervinduetterantall1 = nullptr,
            *Alltidverst1 = nullptr, *Merkalle1 = nullptr, *Merkingen1 = nullptr, *Inverterlistemerker1 = nullptr,
            *Fjernminogmax1 = nullptr, *Slettumerkede1 = nullptr, *Sletthelelisten1 = nullptr,
            *Microsoftmode1 = nullptr, *Systeminformasjon1 = nullptr, *Oppdaterdirektefrainternett1 = nullptr,
            *Mimimer1 = nullptr;

public slots:
    void SettInnTall();
    void SummerListe();
    void BitBtn1Click();
    void Merkalle1Click();
    void Merkingen1Click();
    void Inverterlistemerker1Click();
    void Fjernminogmax1Click();
    void Slettumerkede1Click();
    void Sletthelelisten1Click();
    void LagreListe();
    void HentListe();
    void Snitt1Click();
    void Mva1Click();
    void Andreutregning1Click();
    void Vis1Click();
    void Justervinduetterantall1Click();
    void Microsoftmode1Click();
    void Alltidverst1Click();
    void Mimimer1Click();
    void Systeminformasjon1Click();
    void Oppdaterdirektefrainternett1Click();
    void ListeSumLabelDblClick();
    void mvaLabelDblClick();
    void inklmvalabelDblClick();
    void mvaPanelClick(QWidget *clicked);

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void buildMenu();
    void FormCreate();
    void FormClose();
    void eInnKeyUp(QKeyEvent *event);
    void eInnDragDrop(const QMimeData *data);
    void copyToClipboard(const QLabel *label);
    void applyOptions(const CalculatorOptions &options);
    void setOnTop(bool on);
    void addEntry(const TapeEntry &entry, int row = -1);
    void setAllTicks(int how); // 1 tick, 0 untick, -1 flip
    // Keeps the height at 14 pixels per entry while "Juster vindu etter antall" is ticked.
    void followEntryCount();

    CalculatorResults m_results;
    int m_normalHeight = 0;
    int m_shownCount = 0;
    std::function<void()> m_showSystemInformation;
    std::function<void()> m_startUpdate;
    QList<QLabel *> m_resultLabels;
};

extern TKalkulatorForm *KalkulatorForm;
