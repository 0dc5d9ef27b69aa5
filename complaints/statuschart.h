#pragma once
// The status summary's chart: one stacked bar per month of the chosen year, split by status in
// the list's status colours, so that the year is seen at a glance. It can be saved as a PNG
// picture or an SVG drawing.
#include "statussummary.h"

#include <QList>
#include <QString>
#include <QtCharts/QChartView>

class QBarSet;

class StatusChart : public QChartView {
    Q_OBJECT
public:
    explicit StatusChart(QWidget *parent = nullptr);

    // Shows the counts of a year; filtered tells that only the list's complaints are counted.
    void Show(const StatusCounts &counts, int year, bool filtered);

    // The bar sets in stacking order: registered, under treatment, finished, rejected, and
    // complaints whose code has no text.
    const QList<QBarSet *> &Sets() const { return m_sets; }
    // The month labels along the axis.
    static const QStringList &MonthLabels();

    // Writes the chart as it is shown; false, with why, when the file cannot be written.
    bool SavePng(const QString &path, QString *why = nullptr);
    bool SaveSvg(const QString &path, QString *why = nullptr);

private:
    QList<QBarSet *> m_sets;
    class QValueAxis *m_values = nullptr;
};
