#pragma once
// The status summary "Avvik Status": the complaints of the chosen year counted by month and
// status in a grid of 13 rows and 6 count columns, beside it a chart of the same year, all or
// only those the list's filter shows. The grid can be exported as a comma-separated file and
// the chart saved as a picture. The window exists for the whole run and is shown, not
// modally, from the list.
#include "statussummary.h"

#include <QMainWindow>
#include <QPointer>
#include <QString>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QSplitter;
class QTableWidget;
class StatusChart;
class Table;
class TDataFiler;

class QTabWidget;
class TParetoView;

class TReklStatusForm : public QMainWindow {
    Q_OBJECT
public:
    // Counts the complaint table of the given data module, or else of the program's one
    // DataFiler.
    // The first one made is the program's ReklStatusForm.
    explicit TReklStatusForm(QWidget *parent = nullptr, TDataFiler *data = nullptr);
    ~TReklStatusForm() override;

    static constexpr int GridRows = 14;
    static constexpr int GridColumns = 7;

    // Controls under their given names.
    QLabel *Label1 = nullptr;
    QComboBox *DatoCombo = nullptr;
    QCheckBox *FilterValg = nullptr;
    QTableWidget *Grid = nullptr;
    QAction *Eksporter1 = nullptr;
    QAction *LagrePng1 = nullptr;
    QAction *LagreSvg1 = nullptr;
    QAction *Lukk1 = nullptr;
    // The views beside the grid; the chart of the year is the first.
    QSplitter *Views = nullptr;
    StatusChart *Chart = nullptr;
    // The second view: the Pareto of the year and its cost of non-quality by month.
    QTabWidget *ViewTabs = nullptr;
    TParetoView *Pareto = nullptr;
    QAction *EksporterPareto1 = nullptr;

    // The counts the grid and the chart show now.
    const StatusCounts &Counts() const { return m_counts; }
    // The grid's texts, row by row.
    QStringList GridRow(int row) const;

public slots:
    void FormShow();
    void SummerStatus();
    void Eksporter1Click();
    void LagrePng1Click();
    void LagreSvg1Click();
    void Lukk1Click();
    void EksporterPareto1Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    Table *complaints() const;
    // The years from the register's earliest to this one; the chosen year stays chosen.
    void fillYears();
    // Text typed into the record window and a pending change reach the database first, as a
    // move of the cursor would post them.
    bool settlePendingEdit(Table &table);
    QString askFileName(const QString &suffix, const QString &filter, bool confirmOverwrite);

    QPointer<TDataFiler> m_data;
    StatusCounts m_counts;
};

// The program's one status summary, created at start.
extern TReklStatusForm *ReklStatusForm;

// "Status" of the list: shows the status summary, which counts afresh also when it is up
// already, and brings it to the front. False when there is none.
bool ShowReklStatusForm();
