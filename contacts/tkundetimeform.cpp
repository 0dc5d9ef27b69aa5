/*
 * Works directly on the shared time table: showing the window fixes the company number, orders the
 * table by company and date and filters it to the unread entries. Menu items and buttons lead to
 * the same slots, and the three view choices meet in applyFilter. Marking, summing and printing
 * start from the table as that filter leaves it. Closing gives the table its former order back,
 * once, whichever way the window is closed.
 */
#include "tkundetimeform.h"

#include "dbengine.h"
#include "dbgrid.h"
#include "dbnavigator.h"
#include "dialogs.h"
#include "hourstatement.h"
#include "printjob.h"
#include "settings.h"
#include "sqldialect.h"
#include "tableops.h"
#include "waitcursor.h"

#include <QActionGroup>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

// Falls back on the global DataFiler when no data module is given. With neither, the widgets are
// still built but stay unbound, and the slots that need data return at once. No filter is set
// here; that waits for FormShow.
TKundeTimeForm::TKundeTimeForm(QWidget *parent, TDataFiler *data)
    : QDialog(parent), m_data(data ? data : DataFiler)
{
    setObjectName(QStringLiteral("KundeTimeForm"));
    setWindowTitle(QStringLiteral("Timer"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    layout->setMenuBar(MainMenu1);
    QMenu *handling = MainMenu1->addMenu(QStringLiteral("Handling"));
    Merksomavlest1 = handling->addAction(QStringLiteral("Merk som avlest"), this, &TKundeTimeForm::SpeedButton1Click);
    Merkalle1 = handling->addAction(QStringLiteral("Merk alle poster som avlest"), this, &TKundeTimeForm::SpeedButton2Click);
    Summer1 = handling->addAction(QStringLiteral("&Summer timer"), this, &TKundeTimeForm::SpeedButton3Click);
    handling->addSeparator();
    Utskrift1 = handling->addAction(QStringLiteral("&Utskrift"), this, &TKundeTimeForm::PrintKnappClick);
    Avslutt1 = handling->addAction(QStringLiteral("&Lukk vindu"), this, &TKundeTimeForm::Avslutt1Click);
    QMenu *vis = MainMenu1->addMenu(QStringLiteral("&Vis"));
    auto *visGroup = new QActionGroup(this);
    Alle1 = vis->addAction(QStringLiteral("Alle"), this, &TKundeTimeForm::Alle1Click);
    Ikkeavlest1 = vis->addAction(QStringLiteral("Ikke avlest"), this, &TKundeTimeForm::Ikkeavlest1Click);
    Avlest1 = vis->addAction(QStringLiteral("Avlest"), this, &TKundeTimeForm::Avlest1Click);
    // An action group is exclusive by default, so checking one view unchecks the other two.
    for (QAction *a : {Alle1, Ikkeavlest1, Avlest1}) {
        a->setCheckable(true);
        visGroup->addAction(a);
    }
    Ikkeavlest1->setChecked(true);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto *top = new QHBoxLayout(Panel1);
    top->setContentsMargins(2, 2, 2, 2);
    DBNavigator1 = new DBNavigator(Panel1);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    DBNavigator1->SetConfirmDelete(false);
    top->addWidget(DBNavigator1);
    // Stores the new button in the member passed by reference and also returns it, so that the
    // call can stand inside a connect or a list. The order of the calls is the order on the panel.
    auto button = [this, top](QToolButton *&b, const char *name, const QString &text, const QString &hint) {
        b = new QToolButton(Panel1);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        b->setToolTip(hint);
        top->addWidget(b);
        return b;
    };
    auto *filters = new QButtonGroup(this);
    // A braced list is evaluated from left to right, which places the three view buttons in this
    // order.
    for (QToolButton *b : {button(NullFilterKnapp, "NullFilterKnapp", QStringLiteral("Alle"), QStringLiteral("Viser alle poster")),
                           button(IkkeAvlestsorter, "IkkeAvlestsorter", QStringLiteral("Ikke avlest"),
                                  QStringLiteral("Viser ikke avleste poster")),
                           button(Avlestsorter, "Avlestsorter", QStringLiteral("Avlest"), QStringLiteral("Viser kun avleste poster"))}) {
        b->setCheckable(true);
        filters->addButton(b);
    }
    IkkeAvlestsorter->setChecked(true);
    connect(NullFilterKnapp, &QToolButton::clicked, this, &TKundeTimeForm::Alle1Click);
    connect(IkkeAvlestsorter, &QToolButton::clicked, this, &TKundeTimeForm::Ikkeavlest1Click);
    connect(Avlestsorter, &QToolButton::clicked, this, &TKundeTimeForm::Avlest1Click);
    connect(button(SpeedButton1, "SpeedButton1", QStringLiteral("Avlest ✓"), QStringLiteral("Merker som avlest")),
            &QToolButton::clicked, this, &TKundeTimeForm::SpeedButton1Click);
    connect(button(SpeedButton2, "SpeedButton2", QStringLiteral("Alle ✓"), QStringLiteral("Merker alle som avlest")),
            &QToolButton::clicked, this, &TKundeTimeForm::SpeedButton2Click);
    // Checkable but outside the button group, so it toggles without disturbing the chosen view.
    button(IncDato, "IncDato", QStringLiteral("Øk dato"), QStringLiteral("Øk dato På/av"));
    IncDato->setCheckable(true);
    connect(IncDato, &QToolButton::clicked, this, &TKundeTimeForm::IncDatoClick);
    connect(button(SpeedButton3, "SpeedButton3", QStringLiteral("Σ"), QStringLiteral("Summer timer")), &QToolButton::clicked, this,
            &TKundeTimeForm::SpeedButton3Click);
    connect(button(PrintKnapp, "PrintKnapp", QStringLiteral("Skriv ut"), QStringLiteral("Skriv ut timespesifikasjon")),
            &QToolButton::clicked, this, &TKundeTimeForm::PrintKnappClick);
    top->addStretch();
    layout->addWidget(Panel1);

    DBGrid1 = new DBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    layout->addWidget(DBGrid1, 1);

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);
    // Panels 1 to 3 receive the three sums from SpeedButton3Click and are therefore right-aligned.
    const int widths[5] = {320, 64, 64, 64, 50};
    for (int i = 0; i < 5; ++i) {
        Panels[i] = new QLabel(StatusBar);
        Panels[i]->setFixedWidth(widths[i]);
        if (i >= 1 && i <= 3)
            Panels[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        StatusBar->addWidget(Panels[i]);
    }
    layout->addWidget(StatusBar);
    resize(ClientWidth, ClientHeight);

    if (m_data) {
        // setChecked does not emit clicked, so taking over the stored choice does not run
        // IncDatoClick.
        IncDato->setChecked(m_data->OkDato);
        // Navigator and grid share one source and so follow the same current record.
        DBNavigator1->SetDataSource(m_data->TidSource);
        DBGrid1->SetDataSource(m_data->TidSource);
        QList<DBGridColumn> columns;
        for (const char *f : {"DATO", "TEKST", "TIMER", "OVERTID_50", "OVERTID_10", "INITIALER", "AVLEST", "PROSJEKTNR", "SYSTEMNR"})
            columns << DBGridColumn(QString::fromLatin1(f));
        DBGrid1->SetColumns(columns);
    }
}

TKundeTimeForm::~TKundeTimeForm() = default;

// Sets both the button and the menu item, so the two stay in step whichever was used; setChecked
// emits neither clicked nor triggered, so the slots do not call each other in a ring. The tail is
// empty or starts with " AND ": company 42 with the unread view gives "REG_NR=42 AND
// AVLEST=FALSE". m_nr must have been set by FormShow first, or the condition lacks its number.
void TKundeTimeForm::applyFilter(QToolButton *button, QAction *item, const QString &tail)
{
    button->setChecked(true);
    item->setChecked(true);
    if (m_data)
        TableFilter(*m_data->TidTable, QStringLiteral("REG_NR=") + m_nr + tail);
}

void TKundeTimeForm::FormShow()
{
    if (!m_data)
        return;
    // Read once per showing; the filters keep to this company even if the company table moves
    // afterwards.
    m_nr = QString::number(m_data->FirmaTableNr->AsInteger()).left(15);
    RestoreWindowPlacement(this, PlacementName());
    setWindowTitle(QStringLiteral("Timer til ") + m_data->FirmaTableNavn->AsString());
    Table &t = *m_data->TidTable;
    // Opening may fail, which is why Active() is asked again before the index work and the
    // ordering below.
    if (!t.Active())
        TableOpen(t);
    // Building an index writes to the database, so a read-only engine is left as it is.
    if (t.Active() && t.Engine() && !t.Engine()->isReadOnly()) {
        // A register made before the company's index gets it once, so that one company's
        // hours are read by it instead of a walk through every company's.
        QList<IndexDef> missing;
        if (t.Engine()->missingLaterIndexes(t.Def(), missing) && !missing.isEmpty()) {
            WaitCursor wait;
            t.Engine()->buildLaterIndexes(t.Def());
        }
    }
    // One company's hours in date order, read through the company's index.
    m_indexName = t.IndexName();
    // Both forms of the order are saved before the call below replaces them; FormClose picks the
    // one that was in use.
    m_indexFields = t.IndexFieldNames();
    if (t.Active())
        t.SetIndexFieldNames({QStringLiteral("REG_NR"), QStringLiteral("DATO")});
    // Going through the slot sets the filter, the button and the menu item together.
    Ikkeavlest1Click();
}

void TKundeTimeForm::Ikkeavlest1Click()
{
    applyFilter(IkkeAvlestsorter, Ikkeavlest1, QStringLiteral(" AND AVLEST=FALSE"));
}

void TKundeTimeForm::Avlest1Click()
{
    applyFilter(Avlestsorter, Avlest1, QStringLiteral(" AND AVLEST=TRUE"));
}

void TKundeTimeForm::Alle1Click()
{
    applyFilter(NullFilterKnapp, Alle1, QString());
}

void TKundeTimeForm::IncDatoClick()
{
    // The choice is kept in the data module, so it outlives this window and the next one's
    // constructor reads it back.
    if (m_data)
        m_data->OkDato = IncDato->isChecked();
}

void TKundeTimeForm::SpeedButton1Click()
{
    if (!m_data)
        return;
    Table &t = *m_data->TidTable;
    // An empty list has no record to edit, so that is tested first; a refused edit leaves the
    // field untouched.
    if (t.IsEmpty() || !TableEdit(t))
        return;
    m_data->TidTableAVLEST->SetAsBoolean(true);
    TablePost(t);
}

void TKundeTimeForm::SpeedButton2Click()
{
    if (!m_data)
        return;
    // Narrowing to unread entries first keeps the loop from rewriting those already read, and
    // makes the list shrink as records are stored. The window stays in this view afterwards.
    Ikkeavlest1Click();
    Table &t = *m_data->TidTable;
    if (!t.Active())
        return;
    t.Last();
    // Each stored record leaves the unread list; a record that cannot be stored ends the run
    // instead of being tried again and again.
    const qint64 most = t.RecordCount();
    // The count is taken before the loop, so it bounds the run even if a stored record should stay
    // in the list. With 3 unread entries there are at most 3 rounds, and the list is normally
    // empty after the third.
    for (qint64 i = 0; i < most && !t.IsEmpty(); ++i) {
        if (!TableEdit(t))
            break;
        m_data->TidTableAVLEST->SetAsBoolean(true);
        if (!TablePost(t)) {
            // Drops the pending change, so the table is not left in the middle of an edit.
            t.Cancel();
            break;
        }
        // The stored record has left the unread list; the next one is the list's last.
        if (!t.Last())
            break;
    }
}

void TKundeTimeForm::SpeedButton3Click()
{
    if (!m_data || !m_data->TidTable->Active() || !m_data->TidTable->Engine())
        return;
    // Summed by the database over the records of the current filter.
    Table &t = *m_data->TidTable;
    DbEngine &e = *t.Engine();
    const SqlDialect &d = e.dialect();
    const CursorQuery q = t.Query();
    // The condition comes as SQL text plus its bound values; both must go into the query together,
    // text in the statement and values as its parameters.
    const CursorQuery::Condition where = q.Where(CursorQuery::IndexUse::Any);
    double sums[3] = {0, 0, 0};
    const QString sql = QStringLiteral("SELECT SUM(%1), SUM(%2), SUM(%3) FROM %4")
                            .arg(d.quote(QStringLiteral("TIMER")), d.quote(QStringLiteral("OVERTID_50")),
                                 d.quote(QStringLiteral("OVERTID_10")), q.TableSql())
                        + (where.first.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where.first);
    if (!e.query(sql, where.second, [&](const QVariantList &row) {
            for (int i = 0; i < 3; ++i)
                sums[i] = row.value(i).toDouble();
            return false;
        })) {
        DatabaseErrorText(e.lastError().code, QStringLiteral("Kan ikke summere timene"), e.lastError().message);
        return;
    }
    // Shifted by one because panel 0 is not a sum: TIMER goes to panel 1, OVERTID_50 to panel 2
    // and OVERTID_10 to panel 3.
    for (int i = 0; i < 3; ++i)
        Panels[i + 1]->setText(FixedNumber(sums[i], 5, 1));
}

// The printer is chosen first, so giving up there skips the overtime question. The window title,
// which FormShow completed with the company's name, is handed to the printout.
void TKundeTimeForm::PrintKnappClick()
{
    if (!m_data || !PrintJob::instance().SelectPrinter())
        return;
    const bool overtime = AskJaNei(QStringLiteral("Ta med overtid på utskrift?"), false);
    PrintHourStatement(*m_data, windowTitle(), overtime);
}

void TKundeTimeForm::Avslutt1Click()
{
    close();
}

// While the table is open, a key that reaches the window goes to the table commands and stops
// there. Escape is let through because QDialog closes on it.
void TKundeTimeForm::keyPressEvent(QKeyEvent *event)
{
    if (m_data && m_data->TidTable->Active() && event->key() != Qt::Key_Escape) {
        TableKeyCommand(*m_data->TidTable, event->key(), event->modifiers());
        return;
    }
    QDialog::keyPressEvent(event);
}

void TKundeTimeForm::FormClose()
{
    // One closing can come here twice, since QDialog::closeEvent calls reject, which ends in done.
    // The flag is never set back, so one window object serves one showing.
    if (std::exchange(m_closed, true))
        return;
    SaveWindowPlacement(this, PlacementName());
    if (m_data && m_data->TidTable->Active()) {
        Table &t = *m_data->TidTable;
        // An index name wins; the field list is used only when there is no name but there are
        // fields. With both empty, setting the empty name takes away the order this window had put
        // on.
        if (!m_indexName.isEmpty() || m_indexFields.isEmpty())
            t.SetIndexName(m_indexName);
        else
            t.SetIndexFieldNames(m_indexFields);
    }
}

void TKundeTimeForm::showEvent(QShowEvent *event)
{
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Running FormShow then would throw the user back to the unread view and save this
    // window's own order as the one to give back.
    if (!event->spontaneous())
        FormShow();
    QDialog::showEvent(event);
}

void TKundeTimeForm::closeEvent(QCloseEvent *event)
{
    FormClose();
    QDialog::closeEvent(event);
}

// Escape and other calls of reject or accept arrive here without having to pass closeEvent first,
// so the table's order is given back here too.
void TKundeTimeForm::done(int result)
{
    FormClose();
    QDialog::done(result);
}
