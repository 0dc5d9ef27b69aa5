#pragma once
// The status summary's second view of the chosen year: a Pareto chart of the complaints by
// category or by cause (bars in descending count or net cost, the cumulative percentage as a
// line on an axis of its own), its table, and the year's cost of non-quality by month. Both
// tables export to one CSV file, comma-separated like the counts.
#include "complaintanalysis.h"

#include <QWidget>
#include <QtCharts/QChartView>

class QComboBox;
class QTableWidget;

class TParetoView : public QWidget {
    Q_OBJECT
public:
    explicit TParetoView(QWidget *parent = nullptr);

    QComboBox *ByBox = nullptr;        // "Kategori", "Årsak"
    QComboBox *MeasureBox = nullptr;   // "Antall", "Kostnad"
    QChartView *ParetoChart = nullptr;
    QTableWidget *ParetoGrid = nullptr;
    QTableWidget *CostGrid = nullptr;  // twelve months and "SUM"

    // Reads the year on the connection (null: shows nothing).
    void Show(DbEngine *db, int year);
    const QList<ComplaintAnalysis::ParetoBar> &Bars() const { return m_bars; }

    // The tables' lines as the export writes them.
    QStringList CsvLines() const;
    bool ExportCsv(const QString &path, QString *why = nullptr) const;

private:
    void refresh();
    void drawChart();

    DbEngine *m_db = nullptr;
    int m_year = 0;
    QList<ComplaintAnalysis::ParetoBar> m_bars;
};
