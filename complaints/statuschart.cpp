/*
 * Draws one stacked bar for each month, split by status, and saves the picture as PNG or SVG. The
 * constructor builds the sets and axes once; Show then only replaces values, scale and title, so
 * it can be called repeatedly without adding chart objects. Sets are matched to grid columns by
 * position, not by name. Both save functions draw the widget at its current size.
 */
#include "statuschart.h"

#include "complaintstatus.h"

#include <QFile>
#include <QPainter>
#include <QSvgGenerator>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSet>
#include <QtCharts/QStackedBarSeries>
#include <QtCharts/QValueAxis>

namespace {

struct SetSpec {
    int code;          // its colour and legend text; 0 for codes without a text
    QString label;
};

// The order matters: Show pairs the first four entries with grid columns 1, 2, 4 and 5 and gives
// the last one the remainder. A new status needs a change in both places.
const QList<SetSpec> &setSpecs()
{
    static const QList<SetSpec> specs = {
        {ComplaintStatus::Registrert, StatusText(ComplaintStatus::Registrert)},
        {ComplaintStatus::UnderBehandling, StatusText(ComplaintStatus::UnderBehandling)},
        {ComplaintStatus::Ferdigstilt, StatusText(ComplaintStatus::Ferdigstilt)},
        {ComplaintStatus::Avvist, StatusText(ComplaintStatus::Avvist)},
        {0, QStringLiteral("Annen status")},
    };
    return specs;
}

} // namespace

const QStringList &StatusChart::MonthLabels()
{
    static const QStringList labels = {
        QStringLiteral("Jan"), QStringLiteral("Feb"), QStringLiteral("Mar"), QStringLiteral("Apr"),
        QStringLiteral("Mai"), QStringLiteral("Jun"), QStringLiteral("Jul"), QStringLiteral("Aug"),
        QStringLiteral("Sep"), QStringLiteral("Okt"), QStringLiteral("Nov"), QStringLiteral("Des")};
    return labels;
}

// Made with its chart: a view made without one makes a default chart of its own, which a
// later setChart() would only release, never delete.
StatusChart::StatusChart(QWidget *parent) : QChartView(new QChart, parent)
{
    setObjectName(QStringLiteral("StatusChart"));
    setRenderHint(QPainter::Antialiasing);
    QChart *c = chart();
    c->setAnimationOptions(QChart::NoAnimation);
    c->legend()->setAlignment(Qt::AlignBottom);
    c->setMargins(QMargins(4, 4, 4, 4));
    auto *series = new QStackedBarSeries;
    for (const SetSpec &s : setSpecs()) {
        auto *set = new QBarSet(s.label);
        QColor colour;
        if (!StatusRowColour(s.code, &colour))
            colour = QColor(0, 0, 0);
        set->setColor(colour);
        set->setBorderColor(colour.darker(130));
        // Gives each set a slot for every month, which Show needs because replace changes an
        // existing value and does not add one.
        for (int m = 0; m < StatusCounts::Months; ++m)
            *set << 0;
        series->append(set);
        m_sets << set;
    }
    series->setBarWidth(0.7);
    // The chart owns the series and axes, and the series owns its sets, so m_sets and m_values
    // must not be deleted here. Series and axis must both be in the chart before attachAxis joins
    // them.
    c->addSeries(series);
    // A smaller type than the window's, so that twelve months and five statuses fit beside
    // the grid.
    QFont small = font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    c->legend()->setFont(small);
    auto *months = new QBarCategoryAxis;
    months->append(MonthLabels());
    months->setLabelsFont(small);
    c->addAxis(months, Qt::AlignBottom);
    series->attachAxis(months);
    m_values = new QValueAxis;
    m_values->setLabelFormat(QStringLiteral("%d"));
    m_values->setMinorTickCount(0);
    m_values->setLabelsFont(small);
    c->addAxis(m_values, Qt::AlignLeft);
    series->attachAxis(m_values);
    Show(StatusCounts(), 0, false);
}

void StatusChart::Show(const StatusCounts &counts, int year, bool filtered)
{
    // Columns of the grid each set takes its month's value from; the last is what is left.
    const int column[] = {1, 2, 4, 5};
    qint64 highest = 0;
    for (int m = 0; m < StatusCounts::Months; ++m) {
        for (int i = 0; i < m_sets.size(); ++i)
            m_sets[i]->replace(m, double(i < 4 ? counts.cells[m][column[i]] : counts.Other(m)));
        // Column 0 stands for the height of the month's whole bar, so the scale follows the stack
        // and not its largest part.
        highest = qMax(highest, counts.cells[m][0]);
    }
    // At most five steps of a whole, round size (1, 2 or 5 times a power of ten) up to the
    // highest bar.
    qint64 step = 1;
    // With a highest bar of 37, steps 1, 2 and 5 reach only 5, 10 and 25; the next scale gives
    // step 10, which reaches 50 and ends both loops.
    for (qint64 scale = 1; step * 5 < highest; scale *= 10) {
        for (qint64 f : {1, 2, 5}) {
            step = f * scale;
            if (step * 5 >= highest)
                break;
        }
    }
    // Rounds up to whole steps: 37 with step 10 gives 4 steps, a range of 0 to 40 and 5 ticks, as
    // both ends count. At least one step is kept so that an empty chart still has a range of 0 to
    // 1.
    const qint64 steps = qMax<qint64>(1, (highest + step - 1) / step);
    m_values->setRange(0, double(step * steps));
    m_values->setTickCount(int(steps) + 1);
    chart()->setTitle(year > 0 ? QStringLiteral("Avvik per måned %1%2")
                                     .arg(year)
                                     .arg(filtered ? QStringLiteral(" (filter fra listen)") : QString())
                               : QString());
}

bool StatusChart::SavePng(const QString &path, QString *why)
{
    const QPixmap picture = grab();
    if (picture.isNull() || !picture.save(path, "PNG")) {
        if (why)
            *why = QStringLiteral("Kan ikke skrive ") + path;
        return false;
    }
    return true;
}

bool StatusChart::SaveSvg(const QString &path, QString *why)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        if (why)
            *why = QStringLiteral("Kan ikke skrive ") + path + QStringLiteral(": ") + file.errorString();
        return false;
    }
    QSvgGenerator svg;
    svg.setOutputDevice(&file);
    // Size and view box both follow the widget, so one drawing unit is one widget pixel.
    svg.setSize(size());
    svg.setViewBox(rect());
    svg.setTitle(chart()->title());
    QPainter painter;
    if (!painter.begin(&svg)) {
        if (why)
            *why = QStringLiteral("Kan ikke skrive ") + path;
        return false;
    }
    render(&painter);
    // The generator writes its document when painting ends, so this must come before the file is
    // closed.
    painter.end();
    file.close();
    // Tested after close because closing flushes buffered data, and a full disk may show only
    // then.
    if (file.error() != QFileDevice::NoError) {
        if (why)
            *why = QStringLiteral("Kan ikke skrive ") + path + QStringLiteral(": ") + file.errorString();
        return false;
    }
    return true;
}
