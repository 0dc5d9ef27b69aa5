/*
 * Shows one year's Pareto chart, its table and the costs by month. Show() keeps the connection and
 * the year, and refresh() reads the figures, fills both grids and last draws the chart from the
 * same bars; a choice in either combo box runs refresh() again. The CSV export takes m_bars and
 * the texts of CostGrid, so it writes what was last shown without reading the database. The
 * connection is kept between calls of Show(), so it must stay valid until Show() is given another
 * or null.
 */
#include "tparetoview.h"

#include "safefile.h"
#include "tablecsv.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

namespace {

const QStringList &months()
{
    static const QStringList m{QStringLiteral("Januar"), QStringLiteral("Februar"), QStringLiteral("Mars"),
                               QStringLiteral("April"), QStringLiteral("Mai"), QStringLiteral("Juni"),
                               QStringLiteral("Juli"), QStringLiteral("August"), QStringLiteral("September"),
                               QStringLiteral("Oktober"), QStringLiteral("November"), QStringLiteral("Desember")};
    return m;
}

// Used for the grid's header and for the export's. The order of the four amounts must match
// parts[] in refresh().
const QStringList kCostTitles{QString(), QStringLiteral("Kreditert kunde"), QStringLiteral("Intern kostnad"),
                              QStringLiteral("Dekket av leverandør"), QStringLiteral("Netto kostnad")};

// One decimal with a point whatever the locale, so 66.666 becomes "66.7" both in the grid and in
// the export.
QString percent(double p)
{
    return QString::number(p, 'f', 1);
}

} // namespace

TParetoView::TParetoView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ParetoView"));
    ByBox = new QComboBox(this);
    ByBox->setObjectName(QStringLiteral("ByBox"));
    ByBox->addItems({QStringLiteral("Kategori"), QStringLiteral("Årsak")});
    MeasureBox = new QComboBox(this);
    MeasureBox->setObjectName(QStringLiteral("MeasureBox"));
    MeasureBox->addItems({QStringLiteral("Antall"), QStringLiteral("Kostnad")});
    ParetoChart = new QChartView(this);
    ParetoChart->setObjectName(QStringLiteral("ParetoChart"));
    ParetoChart->setRenderHint(QPainter::Antialiasing);
    ParetoChart->setMinimumSize(360, 260);
    ParetoGrid = new QTableWidget(0, 5, this);
    ParetoGrid->setObjectName(QStringLiteral("ParetoGrid"));
    ParetoGrid->setHorizontalHeaderLabels({QStringLiteral("Kode"), QStringLiteral("Tekst"), QStringLiteral("Antall"),
                                           QStringLiteral("Netto kostnad"), QStringLiteral("Kumulativ %")});
    ParetoGrid->verticalHeader()->hide();
    ParetoGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Rows 0 to 11 are the months and row 12 is the sum. The items are made once, below; refresh()
    // changes only their text and CsvLines() reads them without testing for null, so none may be
    // taken out.
    CostGrid = new QTableWidget(13, 5, this);
    CostGrid->setObjectName(QStringLiteral("CostGrid"));
    CostGrid->setHorizontalHeaderLabels(kCostTitles);
    CostGrid->verticalHeader()->hide();
    CostGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int r = 0; r < 13; ++r)
        for (int c = 0; c < 5; ++c)
            CostGrid->setItem(r, c, new QTableWidgetItem(c == 0 ? (r < 12 ? months()[r] : QStringLiteral("SUM")) : QString()));

    auto *bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("Pareto etter:"), this));
    bar->addWidget(ByBox);
    bar->addWidget(new QLabel(QStringLiteral("målt i:"), this));
    bar->addWidget(MeasureBox);
    bar->addStretch(1);
    auto *tables = new QHBoxLayout;
    tables->addWidget(ParetoGrid, 1);
    tables->addWidget(CostGrid, 1);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(bar);
    lay->addWidget(ParetoChart, 2);
    lay->addLayout(tables, 1);
    // activated comes from the user's choice only. Code that sets an index must call Show() to
    // have the view follow.
    connect(ByBox, &QComboBox::activated, this, &TParetoView::refresh);
    connect(MeasureBox, &QComboBox::activated, this, &TParetoView::refresh);
}

void TParetoView::Show(DbEngine *db, int year)
{
    m_db = db;
    m_year = year;
    refresh();
}

void TParetoView::refresh()
{
    // Cleared first, so that without a connection, or when the tables cannot be made ready, the
    // bars of the year shown before do not remain.
    m_bars.clear();
    std::array<ComplaintCosts, 12> costs;
    costs.fill(ComplaintCosts());
    ComplaintCosts total;
    if (m_db) {
        ComplaintAnalysis a(*m_db);
        if (a.EnsureTables()) {
            a.Pareto(m_year, ByBox->currentIndex() == 1 ? ComplaintAnalysis::ParetoBy::Arsak
                                                        : ComplaintAnalysis::ParetoBy::Kategori,
                     MeasureBox->currentIndex() == 1 ? ComplaintAnalysis::ParetoMeasure::Kostnad
                                                     : ComplaintAnalysis::ParetoMeasure::Antall,
                     m_bars);
            a.MonthCosts(m_year, costs, &total);
        }
    }
    ParetoGrid->setRowCount(int(m_bars.size()));
    for (int r = 0; r < m_bars.size(); ++r) {
        const auto &b = m_bars[r];
        const QStringList cells{b.kode, b.tekst, QString::number(b.antall), FormatKroner(b.netto),
                                percent(b.kumulativProsent)};
        for (int c = 0; c < cells.size(); ++c) {
            auto *item = new QTableWidgetItem(cells[c]);
            // From the third column on the cells are numbers and stand to the right.
            if (c >= 2)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            ParetoGrid->setItem(r, c, item);
        }
    }
    ParetoGrid->resizeColumnsToContents();
    for (int r = 0; r < 13; ++r) {
        const ComplaintCosts &k = r < 12 ? costs[r] : total;
        // Same order as kCostTitles after its blank first title: parts[0] goes to column 1 and
        // parts[3] to column 4.
        const Ore parts[] = {k.kreditert, k.Intern(), k.gjenvunnet, k.Netto()};
        for (int c = 0; c < 4; ++c) {
            // An empty month shows empty cells, as the counts do.
            const bool any = k.kreditert || k.Intern() || k.gjenvunnet;
            // One amount that is not zero is enough to fill all four cells of the row, the zero
            // ones too.
            CostGrid->item(r, c + 1)->setText(any ? FormatKroner(parts[c]) : QString());
            CostGrid->item(r, c + 1)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
    }
    CostGrid->resizeColumnsToContents();
    drawChart();
}

void TParetoView::drawChart()
{
    const bool byCost = MeasureBox->currentIndex() == 1;
    auto *chart = new QChart;
    // With the first entry chosen in both boxes and the year 2024 the title reads "Pareto 2024
    // etter kategori, antall avvik".
    chart->setTitle(QStringLiteral("Pareto %1 etter %2, %3")
                        .arg(m_year)
                        .arg(ByBox->currentText().toLower(), byCost ? QStringLiteral("netto kostnad (kr)")
                                                                     : QStringLiteral("antall avvik")));
    chart->legend()->hide();
    auto *set = new QBarSet(byCost ? QStringLiteral("Kostnad") : QStringLiteral("Antall"));
    set->setColor(QColor(0, 0, 255));
    auto *line = new QLineSeries;
    line->setName(QStringLiteral("Kumulativ %"));
    line->setColor(QColor(255, 0, 0));
    QStringList labels;
    double top = 0;
    for (int i = 0; i < m_bars.size(); ++i) {
        const auto &b = m_bars[i];
        // The net cost is held in øre and drawn in kroner: 125050 becomes 1250.5.
        const double v = byCost ? double(b.netto) / 100.0 : double(b.antall);
        *set << v;
        top = qMax(top, v);
        // A bar without a code gets a label of its own, so that its place on the axis is not
        // blank.
        labels << (b.kode.isEmpty() ? QStringLiteral("(ingen)") : b.kode);
        // A category axis puts category i at x = i, in the middle of its place, so the line's
        // points stand over the centres of the bars.
        line->append(i, b.kumulativProsent);
    }
    auto *bars = new QBarSeries;
    bars->append(set);
    chart->addSeries(bars);
    chart->addSeries(line);
    auto *x = new QBarCategoryAxis;
    x->append(labels);
    // Codes are short; they are read whole, turned when the bars are many.
    x->setTruncateLabels(false);
    if (labels.size() > 8)
        x->setLabelsAngle(-90);
    // attachAxis() needs both the series and the axis to belong to the chart already, so the
    // series are added above and each axis is added before it is attached.
    chart->addAxis(x, Qt::AlignBottom);
    bars->attachAxis(x);
    line->attachAxis(x);
    auto *y = new QValueAxis;
    // The highest bar gets five percent of air above it: a top of 200 gives an axis to 210. When
    // no bar is above zero the axis runs from 0 to 1, since a range from 0 to 0 would have no
    // height.
    y->setRange(0, top > 0 ? top * 1.05 : 1);
    y->setLabelFormat(byCost ? QStringLiteral("%.0f") : QStringLiteral("%d"));
    chart->addAxis(y, Qt::AlignLeft);
    bars->attachAxis(y);
    // The percentages have a fixed axis of their own at the right. On the bars' axis the line
    // would be squeezed flat by large costs.
    auto *p = new QValueAxis;
    p->setRange(0, 100);
    p->setLabelFormat(QStringLiteral("%d %%"));
    chart->addAxis(p, Qt::AlignRight);
    line->attachAxis(p);
    // setChart() hands the former chart back to the caller, so it is deleted here, and only after
    // the view has let go of it. Its series and axes belong to it and go with it.
    QChart *old = ParetoChart->chart();
    ParetoChart->setChart(chart);
    delete old;
}

QStringList TParetoView::CsvLines() const
{
    QStringList lines;
    // The last two characters of CsvLine()'s result are cut here and ExportCsv() ends every line
    // itself, so the blank line between the tables is ended in the same way as the others.
    auto row = [](const QStringList &fields) {
        QString s = QString::fromUtf8(CsvLine(fields));
        s.chop(2);
        return s;
    };
    lines << row({QStringLiteral("Pareto %1").arg(m_year), ByBox->currentText(), MeasureBox->currentText()});
    lines << row({QStringLiteral("Kode"), QStringLiteral("Tekst"), QStringLiteral("Antall"), QStringLiteral("Netto kostnad"),
                  QStringLiteral("Kumulativ %")});
    // The amounts are made from the bars, not from the grid's formatted text: 125050 øre is
    // written as 1250.50.
    for (const auto &b : m_bars)
        lines << row({b.kode, b.tekst, QString::number(b.antall), QString::number(double(b.netto) / 100.0, 'f', 2),
                      percent(b.kumulativProsent)});
    lines << QString();
    lines << row(kCostTitles);
    // The cost rows are taken from the cells, with the spaces in the amounts removed. A month
    // without costs gives its name and four empty fields.
    for (int r = 0; r < 13; ++r) {
        QStringList f{CostGrid->item(r, 0)->text()};
        for (int c = 1; c < 5; ++c)
            f << CostGrid->item(r, c)->text().remove(QLatin1Char(' '));
        lines << row(f);
    }
    return lines;
}

bool TParetoView::ExportCsv(const QString &path, QString *why) const
{
    // The whole content is put together in memory as UTF-8 with CR LF line ends, and then written
    // by a single call.
    QByteArray bytes;
    for (const QString &l : CsvLines())
        bytes += l.toUtf8() + "\r\n";
    // The old file stays whole until the new one is.
    return ReplaceFileContent(path, bytes, {}, why);
}
