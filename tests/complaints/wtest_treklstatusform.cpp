// The status summary driven as a user would, on a small SQLite register: the years offered,
// the grid and the chart for a year, the year box and the filter box with the list's filter,
// an edit still pending in the record window, the CSV export byte for byte, the chart saved
// as PNG and SVG, and "Lukk vindu".
#include "complaintstatus.h"
#include "complaintwindowtest.h"
#include "statuschart.h"
#include "tableops.h"
#include "tdatafiler.h"
#include "treklstatusform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QMenuBar>
#include <QTableWidget>
#include <QtCharts/QBarSet>
#include <QtTest>

#include <memory>

namespace {

// Read once at program start, so the records put in and the years and titles expected back are
// built on the same number, and the data moves along with the calendar.
const int kThisYear = QDate::currentDate().year();

// One record for the register. With year 0, init() leaves the date out and the month is never
// read.
struct Complaint {
    int year;    // 0: no date
    int month;
    // Codes 1, 3, 5 and 10 each have a column of their own in the grid. Another code, here 100,
    // shows up in "Alle avvik" and in the chart's fifth bar set alone.
    int aktiv;
};

// init() numbers the records from 1 in this order, so the first March complaint is id 4, and
// moving a line changes what the edit test finds. The one from 2019 sets the first year offered.
// The undated one and last year's must stay out of this year's sums.
const Complaint kComplaints[] = {
    {2019, 5, 5},
    {0, 0, 1},
    {kThisYear - 1, 1, 1},
    {kThisYear, 3, 1}, {kThisYear, 3, 1}, {kThisYear, 3, 3}, {kThisYear, 3, 10},
    {kThisYear, 7, 5}, {kThisYear, 7, 100}, {kThisYear, 7, 10},
};

} // namespace

// Each test gets a freshly filled register and a new form from init(), and cleanup() takes both
// down again. The program itself is started and stopped once round them all.
class StatusSummaryWindowTest : public ComplaintWindowTest {
    Q_OBJECT

    std::unique_ptr<TReklStatusForm> m_form;

    // Row 0 holds the headings, rows 1 to 12 the months and row 13 the sum, so a month's number is
    // also its row.
    QStringList row(int r) { return m_form->GridRow(r); }

    // Gives one value from each bar set, in the order of the sets. Months count from 1 and bars
    // from 0, so March is read at index 2.
    QList<qreal> chartMonth(int month)
    {
        QList<qreal> values;
        for (QBarSet *s : m_form->Chart->Sets())
            values << s->at(month - 1);
        return values;
    }

    // Answers the next save dialog with this file name.
    void saveAs(const QString &path)
    {
        // The handler runs later, when the form opens its dialog, so it keeps its own copy of the
        // path. A widget that isn't a file dialog with the name field is turned down with false.
        m_onModal = [path](QWidget *w) {
            auto *dialog = qobject_cast<QFileDialog *>(w);
            auto *name = dialog ? dialog->findChild<QLineEdit *>("fileNameEdit") : nullptr;
            if (!name)
                return false;
            name->setText(path);
            QTest::keyClick(name, Qt::Key_Return);
            return true;
        };
    }

    // Goes through the box by keyboard: Home to the first year, then Down until the wanted one
    // shows, so 2020 is one step from 2019. The limit of 40 steps ends the loop when the year
    // isn't offered, and the comparison below then fails.
    void pickYear(const QString &year)
    {
        QComboBox *box = m_form->DatoCombo;
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Home);
        for (int i = 0; i < 40 && box->currentText() != year; ++i)
            QTest::keyClick(box, Qt::Key_Down);
        QCOMPARE(box->currentText(), year);
    }

private slots:
    void initTestCase() { startProgram(); }
    void cleanupTestCase() { stopProgram(); }

    // The order matters: the records are in the table and the list's index and filter are set
    // before the form is made. The form thus meets a register that is already filtered, as it does
    // beside an open list.
    void init()
    {
        openRegister();
        int id = 1;
        for (const Complaint &c : kComplaints) {
            QVariantMap values{{"id", id++}, {"aktiv", c.aktiv}};
            // The day and time are the same for every dated record, as the tests tell them apart
            // by year and month.
            if (c.year)
                values.insert("varseldato", QDateTime(QDate(c.year, c.month, 10), QTime(8, 30)));
            put(rekl().Def(), values);
        }
        QVERIFY(TableOpen(rekl()));
        QVERIFY(rekl().SetIndexName("id"));
        QVERIFY(TableFilter(rekl(), QStringLiteral("aktiv<5")));   // as the list starts
        m_form = std::make_unique<TReklStatusForm>(nullptr, m_df.get());
        // This is the title before the window is shown. The first test finds another one after
        // show().
        QCOMPARE(m_form->windowTitle(), QStringLiteral("Avvik Status"));
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    }

    // A dialog still in the list of modals fails the test with its text. The form was handed a
    // plain pointer to m_df, so it goes before the register is closed.
    void cleanup()
    {
        const QStringList modals = takeModals();
        QVERIFY2(modals.isEmpty(), qPrintable(modals.join("\n")));
        m_form.reset();
        closeRegister();
    }

    // The box offers each year from the earliest dated complaint to this one, those without
    // complaints included. The list's filter "aktiv<5" is on all the while, yet codes 5, 10 and
    // 100 are counted, because the filter box is not ticked.
    void showsThisYearFromTheEarliestYearOn()
    {
        QStringList years;
        for (int y = 2019; y <= kThisYear; ++y)
            years << QString::number(y);
        QStringList offered;
        for (int i = 0; i < m_form->DatoCombo->count(); ++i)
            offered << m_form->DatoCombo->itemText(i);
        QCOMPARE(offered, years);
        QCOMPARE(m_form->DatoCombo->currentText(), QString::number(kThisYear));
        QVERIFY(!m_form->FilterValg->isChecked());
        QCOMPARE(m_form->windowTitle(), QStringLiteral("Reklamasjon status"));

        QCOMPARE(row(0), (QStringList{"", "Alle avvik", "Registrert, ikke behandlet", "Under behandling",
                                      "Registrerte og under behandling", "Ferdigstiltet avvik", "Avvist"}));
        QCOMPARE(row(1), (QStringList{"Januar", "", "", "", "", "", ""}));
        // Ids 4 to 7 have the codes 1, 1, 3 and 10: four in all, two registered, one under
        // treatment, 2 + 1 = 3 in the joint column and one rejected. A count of zero is an empty
        // cell, not "0".
        QCOMPARE(row(3), (QStringList{"Mars", "4", "2", "1", "3", "", "1"}));
        // The codes 5, 100 and 10 make three in all, but 100 has no column, so the others add up
        // to two.
        QCOMPARE(row(7), (QStringList{"Juli", "3", "", "", "", "1", "1"}));
        QCOMPARE(row(13), (QStringList{"SUM", "7", "2", "1", "3", "1", "2"}));
        // The chart: registered, under treatment, finished, rejected, without a text.
        QCOMPARE(chartMonth(3), (QList<qreal>{2, 1, 0, 1, 0}));
        QCOMPARE(chartMonth(7), (QList<qreal>{0, 0, 1, 1, 1}));
        QCOMPARE(chartMonth(1), (QList<qreal>{0, 0, 0, 0, 0}));
        const QList<QBarSet *> &sets = m_form->Chart->Sets();
        for (int i = 0; i < 4; ++i) {
            QColor listColour;
            // The codes stand in the order of the first four bar sets, so each bar must have the
            // colour that StatusRowColour gives its status.
            QVERIFY(StatusRowColour(QList<int>{1, 3, 5, 10}[i], &listColour));
            QCOMPARE(sets[i]->color(), listColour);
        }
        QVERIFY(m_form->Chart->chart()->title().contains(QString::number(kThisYear)));
    }

    void yearAndFilterBoxesCountAgainAndTheListKeepsItsPlace()
    {
        pickYear("2019");
        QCOMPARE(row(5), (QStringList{"Mai", "1", "", "", "", "1", ""}));
        QCOMPARE(chartMonth(5), (QList<qreal>{0, 0, 1, 0, 0}));
        // A year without complaints: the labels only.
        pickYear("2020");
        for (int r = 1; r <= 13; ++r)
            QCOMPARE(row(r).mid(1), QStringList(6, QString()));
        QCOMPARE(chartMonth(5), (QList<qreal>(5, 0)));

        // The list at "Avist", the box ticked: only rejected complaints.
        QVERIFY(TableFilter(rekl(), QStringLiteral("aktiv=10")));
        QVERIFY(rekl().First());
        // Two records pass this filter, ids 7 and 10. The id is kept to show at the end that the
        // recounts left the list's cursor where it was.
        const qint64 rejected = rekl().FieldByName("id")->AsInteger();
        pickYear(QString::number(kThisYear));
        QTest::mouseClick(m_form->FilterValg, Qt::LeftButton);
        QVERIFY(m_form->FilterValg->isChecked());
        QCOMPARE(row(13), (QStringList{"SUM", "2", "", "", "", "", "2"}));
        QCOMPARE(chartMonth(3), (QList<qreal>{0, 0, 0, 1, 0}));
        QVERIFY(m_form->Chart->chart()->title().contains("filter"));
        // Unticked: every complaint of the year again, and the list keeps its filter.
        QTest::mouseClick(m_form->FilterValg, Qt::LeftButton);
        QCOMPARE(row(13), (QStringList{"SUM", "7", "2", "1", "3", "1", "2"}));
        QVERIFY(rekl().Filtered());
        QCOMPARE(rekl().Filter(), QStringLiteral("aktiv=10"));
        QCOMPARE(rekl().FieldByName("id")->AsInteger(), rejected);
    }

    void anEditPendingInTheRecordIsCountedAsStored()
    {
        // With "aktiv<5" still on, id 1 would be hidden and the three steps below would end at id
        // 5 instead of 4.
        QVERIFY(rekl().SetFiltered(false));
        QVERIFY(rekl().First());
        for (int i = 0; i < 3; ++i)
            QVERIFY(rekl().Next());
        QCOMPARE(rekl().FieldByName("id")->AsInteger(), qint64(4));   // March, registered
        QVERIFY(rekl().Edit());
        QVERIFY(rekl().FieldByName("aktiv")->SetAsInteger(5));
        // The test never posts the edit itself. The count has to store it first, which shows in
        // the Browse state and in March: registered falls from 2 to 1, finished rises to 1 and the
        // joint column falls from 3 to 2.
        m_form->SummerStatus();
        QCOMPARE(rekl().State(), TableState::Browse);
        QCOMPARE(rekl().FieldByName("id")->AsInteger(), qint64(4));
        QCOMPARE(row(3), (QStringList{"Mars", "4", "1", "1", "2", "1", "1"}));
    }

    void exportsTheGridAsCommaSeparatedTextByteForByte()
    {
        const QString path = m_dbDir->filePath("status.csv");
        saveAs(m_dbDir->filePath("status"));   // the extension is added
        m_form->Eksporter1->trigger();
        QFile f(path);
        QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(path));
        // The corner cell is empty, so the text starts with a comma. The heading with a comma in
        // it is quoted, an empty month is its name and six commas, and every line ends in CR LF,
        // the last one too.
        const QByteArray expected =
            ",Alle avvik,\"Registrert, ikke behandlet\",Under behandling,Registrerte og under behandling,"
            "Ferdigstiltet avvik,Avvist\r\n"
            "Januar,,,,,,\r\nFebruar,,,,,,\r\nMars,4,2,1,3,,1\r\nApril,,,,,,\r\nMai,,,,,,\r\nJuni,,,,,,\r\n"
            "Juli,3,,,,1,1\r\nAugust,,,,,,\r\nSeptember,,,,,,\r\nOktober,,,,,,\r\nNovember,,,,,,\r\n"
            "Desember,,,,,,\r\nSUM,7,2,1,3,1,2\r\n";
        QCOMPARE(f.readAll(), expected);

        // Cancelled: nothing written.
        m_onModal = [](QWidget *w) {
            if (!qobject_cast<QFileDialog *>(w))
                return false;
            QTest::keyClick(w, Qt::Key_Escape);
            return true;
        };
        // The first export's file has to go, or the check below would find it and say nothing
        // about the cancelled one.
        QFile::remove(path);
        m_form->Eksporter1->trigger();
        QVERIFY(!QFile::exists(path));
    }

    void savesTheChartAsPngAndSvg()
    {
        // As wide as on a desktop screen, so that the month names show whole.
        m_form->resize(1420, 420);
        // The new size reaches the chart through the layout as events are handled, so the test
        // waits for it before saving.
        QVERIFY(QTest::qWaitFor([this] { return m_form->Chart->width() > 500; }));
        const QString png = m_dbDir->filePath("diagram.png");
        saveAs(png);
        m_form->LagrePng1->trigger();
        QImage picture(png);
        QVERIFY2(!picture.isNull(), qPrintable(png));
        // The picture is measured in device pixels, so on a screen with ratio 2 it is twice the
        // widget's size each way.
        QCOMPARE(picture.size(), m_form->Chart->size() * m_form->Chart->devicePixelRatioF());
        // The bars are drawn in the list's colours: the registered blue is there.
        bool blue = false;
        // Looking at every second pixel each way is enough to meet any patch of 2 by 2 or more,
        // and the search stops at the first hit.
        for (int y = 0; y < picture.height() && !blue; y += 2)
            for (int x = 0; x < picture.width() && !blue; x += 2)
                blue = picture.pixelColor(x, y) == QColor(0, 0, 255);
        QVERIFY(blue);

        const QString svg = m_dbDir->filePath("diagram.svg");
        saveAs(m_dbDir->filePath("diagram"));
        m_form->LagreSvg1->trigger();
        QFile f(svg);
        QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(svg));
        const QString text = QString::fromUtf8(f.readAll());
        QVERIFY(text.contains("<svg"));
        // The month must be in the file as text and not cut short, followed by the closing tag or
        // a space.
        QVERIFY(text.contains(">Mar<") || text.contains(">Mar "));
        QVERIFY(text.contains(QString::number(kThisYear)));
        QVERIFY(text.contains("#0000ff", Qt::CaseInsensitive));
    }

    void menuAndLukkVindu()
    {
        // Menus and their entries go into one flat list, with "-" for a separator, so the
        // comparison also fixes their order.
        QStringList items;
        for (QAction *menu : m_form->menuBar()->actions()) {
            items << menu->text();
            for (QAction *a : menu->menu()->actions())
                items << (a->isSeparator() ? QStringLiteral("-") : a->text());
        }
        QCOMPARE(items, (QStringList{"&Fil", "&Eksporter (CSV)", "Eksporter &Pareto og kostnader (CSV)",
                                     "Lagre diagram som &PNG", "Lagre diagram som &SVG", "-", "&Lukk vindu"}));
        // The entry hides the window but the form object lives on in m_form, which lets the test
        // show it again.
        m_form->Lukk1->trigger();
        QVERIFY(!m_form->isVisible());
        // Closed meanwhile (the idle timer closes every table): shown again, it opens it.
        rekl().Close();
        // Shown again, it counts afresh and keeps the year and the box.
        pickYear("2019");
        // Choosing a year in the hidden window must not bring it back on screen.
        QVERIFY(m_form->isHidden());
        m_form->show();
        QCOMPARE(m_form->DatoCombo->currentText(), QStringLiteral("2019"));
        // The sum for 2019 is its one finished complaint, counted from a table that was closed
        // before the window was shown.
        QCOMPARE(row(13), (QStringList{"SUM", "1", "", "", "", "1", ""}));
    }
};

QTEST_MAIN(StatusSummaryWindowTest)
#include "wtest_treklstatusform.moc"
