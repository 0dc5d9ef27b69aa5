// The record window driven as a user would, with clicks and keys, on a small SQLite register:
// every control on its field both ways, the status box and "aktiv" in both directions, the
// navigator's insert, the three lookups copying numbers and names, the register button, the
// buttons whose windows are missing, and the stored placement.
#include "complaintwindowtest.h"
#include "dbengine.h"
#include "dbgrid.h"
#include "settings.h"
#include "sqliteengine.h"
#include "tableops.h"
#include "tdatafiler.h"
#include "trekldata.h"

#include <QAbstractItemView>
#include <QDir>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// Seeds the company table. The names are held as UTF-8 bytes and turned into QString with fromUtf8
// wherever they are used, since they carry Norwegian letters.
struct Company {
    int nr;
    const char *navn;
};
// Tests name these rows by text and number: complaint 1 uses the first two, the customer pick uses
// 303. "Østlandet Stål" must also stay last in the company table's order, because
// registerButtonOpensTheNamedCompany calls Last() and expects to stand on it.
const Company kCompanies[] = {{101, "Alfa Bygg AS"}, {202, "Bø Trelast"}, {303, "Østlandet Stål"}};

struct Person {
    const char *initialer;
    const char *navn;
};
// The initials are both what the case handler lookup shows in its first column and what a
// complaint stores as its key; the name is what gets copied beside it. Complaint 1 holds KH, and
// OL is left over to be picked.
const Person kPeople[] = {{"KH", "Kari Hansen"}, {"OL", "Ola Lie"}};

// Status codes of the complaints 1 to 7, in number order.
const int kStatus[] = {1, 3, 5, 10, 2, 100, 0};

// Gives the date in the form the date field shows it, so that it can be compared directly with the
// text of eDato.
QString today()
{
    return QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
}

} // namespace

// Every test starts from the same seven complaints, because Qt Test runs init() and cleanup()
// around each test function and each data row. The tests act through the window's controls and
// then compare up to three places: the control's text, the table's current record and, through
// inDb(), the stored row.
class RecordWindowTest : public ComplaintWindowTest {
    Q_OBJECT

    std::unique_ptr<Trekldata> m_form;

    TDataFiler &df() { return *m_df; }
    // Goes to a complaint by number with the navigator, as a user would page to it.
    void pageTo(int id)
    {
        // Clicked directly and not through clickNavigator(), which insists on an enabled button:
        // standing on the first record already is no failure here.
        QTest::mouseClick(m_form->DBNavigator1->Button(DBNavigator::nbFirst), Qt::LeftButton);
        // Relies on the "id" order set in init(): for complaint 4 it is First and then three times
        // Next. The limit of 20 ends the loop when the number doesn't exist, and the comparison
        // below then reports it. With more than 21 complaints the limit has to grow.
        for (int i = 0; i < 20 && df().ReklamasjonTableid->AsInteger() != id; ++i)
            QTest::mouseClick(m_form->DBNavigator1->Button(DBNavigator::nbNext), Qt::LeftButton);
        // A failed check returns from this helper only; the calling test runs on, already marked
        // as failed.
        QCOMPARE(df().ReklamasjonTableid->AsInteger(), qint64(id));
    }

    void clickNavigator(DBNavigator::NavigateBtn b)
    {
        QToolButton *button = m_form->DBNavigator1->Button(b);
        // A disabled button swallows the click without a sign, and the test would then fail later
        // at a spot that says little about the cause.
        QVERIFY(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Opens the status box's list with a click and chooses the entry with that text with the
    // arrow keys and Enter.
    void pickStatus(const QString &text)
    {
        QComboBox *box = m_form->StatusBox;
        QTest::mouseClick(box, Qt::LeftButton);
        QAbstractItemView *view = box->view();
        // The keys go to the list's view, so it has to be on screen before the first one is sent.
        QVERIFY(QTest::qWaitFor([view] { return view->isVisible(); }));
        // findText() matches the whole text with its case and gives -1 when there is no such
        // entry.
        const int row = box->findText(text);
        QVERIFY(row >= 0);
        // Home makes the count independent of the entry that was current when the list opened:
        // from row 0, two Downs reach row 2.
        QTest::keyClick(view, Qt::Key_Home);
        for (int i = 0; i < row; ++i)
            QTest::keyClick(view, Qt::Key_Down);
        // Checked before Enter, so that a key press that went astray shows up here and not as a
        // wrong status code later.
        QCOMPARE(view->currentIndex().row(), row);
        QTest::keyClick(view, Qt::Key_Return);
        QVERIFY(QTest::qWaitFor([view] { return !view->isVisible(); }));
    }

    // Opens a lookup's list with a click and clicks the record whose first column shows text.
    void pickFromLookup(DBLookupComboBox *lookup, const QString &text)
    {
        QTest::mouseClick(lookup, Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([lookup] { return lookup->ListVisible(); }));
        DBGrid *grid = lookup->ListGrid();
        QAbstractItemModel *model = grid->model();
        // The row is looked up by its text, so the tests don't depend on the order of the list. If
        // two records showed the same text, the last one would be taken, as the loop doesn't stop
        // at a match.
        int row = -1;
        for (int r = 0; r < model->rowCount(); ++r)
            if (model->data(model->index(r, 0)).toString() == text)
                row = r;
        QVERIFY2(row >= 0, qPrintable(text));
        // visualRect() answers in viewport coordinates, which is why the click goes to the
        // viewport and not to the grid itself. The row must be within the visible part of the list
        // for the click to hit it.
        const QRect cell = grid->visualRect(model->index(row, 0));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        // The closing of the list marks the pick as done; the callers look at the record straight
        // afterwards.
        QVERIFY(QTest::qWaitFor([lookup] { return !lookup->ListVisible(); }));
    }

private slots:
    // Runs once before all tests, unlike init(), which runs again for each of them.
    void initTestCase()
    {
        startProgram();
    }

    void cleanupTestCase()
    {
        stopProgram();
    }

    // The order matters: the rows are written first, then the tables are opened on them, then the
    // window is built on the open tables.
    void init()
    {
        openRegister();

        for (const Company &c : kCompanies)
            put(df().FirmaTable->Def(), {{"Nr", c.nr}, {"Navn", QString::fromUtf8(c.navn)}});
        for (const Person &p : kPeople)
            put(df().PersonTable->Def(), {{"INITIALER", p.initialer}, {"NAVN", QString::fromUtf8(p.navn)}});
        // Complaint numbers are the array index plus one, and the dates run along with them: index
        // 0 gives complaint 1 on 1 March 2026, index 6 gives complaint 7 on 7 March.
        for (int i = 0; i < int(std::size(kStatus)); ++i) {
            QVariantMap row{{"id", i + 1}, {"varseldato", QDateTime(QDate(2026, 3, 1 + i), QTime(0, 0))}};
            // A 0 in kStatus stands for "no code": the column is left out of the row instead of
            // storing a 0. Only complaint 7 is like that.
            if (kStatus[i])
                row.insert("aktiv", kStatus[i]);
            put(rekl().Def(), row);
        }
        // Complaint 1 has every field of the window filled, each with its own text.
        QVERIFY(m_engine->exec(
            "UPDATE reklamasjon SET kunde = ?, kundenr = ?, leverandor = ?, leverandornr = ?, saksbehandler = ?,"
            " saksbehnavn = ?, selgernavn = ?, ordrenr = ?, fakturanr = ?, kreditnotanr = ?, partinummer = ?,"
            " refbilag = ?, innkreditnr = ?, beskrivelse = ?, dokumentasjon = ?, avtale = ?,"
            " lverandreklamasjon = ?, tiltak = ? WHERE id = 1",
            {QString::fromUtf8("Alfa Bygg AS"), 101.0, QString::fromUtf8("Bø Trelast"), 202.0, "KH", "Kari Hansen",
             "Per Selger", 4711.0, "F-88", "K-1", "P-9", "R-77", "IK-5", "Sprukne bord", "Bilder", "Ny levering",
             "Krav om kreditt", QString::fromUtf8("Østlandet sjekker")}));

        // Opened only now, with all rows in place, so that the cursors find the complete register.
        for (Table *t : {df().FirmaTable, df().PersonTable, df().ReklamasjonTable})
            QVERIFY(TableOpen(*t));
        // Every status, as under "Alle reklamasjoner".
        QVERIFY(rekl().SetFiltered(false));
        // Makes Next and Prior step by complaint number, which pageTo() and the tests that move to
        // a neighbouring complaint build on.
        QVERIFY(rekl().SetIndexName("id"));

        // The data module is handed over explicitly here;
        // theProgramsWindowBindsToTheProgramsDataModule covers the constructor without arguments.
        m_form = std::make_unique<Trekldata>(nullptr, m_df.get());
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        // A widget reports hasFocus() only inside the active window, and several tests wait for
        // exactly that.
        QApplication::setActiveWindow(m_form.get());
    }

    // Any message box a test didn't expect makes it fail here, with the box's text in the report.
    // A test that does expect one has to take it out of m_modals itself, as
    // deleteAsksOnlyTheTablesQuestion does.
    void cleanup()
    {
        const QStringList modals = takeModals();
        QVERIFY2(modals.isEmpty(), qPrintable(modals.join("\n")));
        // The window works on the data module's tables, so it goes before the register is closed.
        m_form.reset();
        closeRegister();
    }

    // One row for each control and the field it is tied to. Rows without typed text only check
    // what is shown: the complaint number, the two company numbers and the three lookups.
    void controlsShowAndStoreTheirFields_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("typed");   // empty: the control takes no typing
        QTest::addColumn<QVariant>("stored");

        QTest::newRow("eNr") << "eNr" << "id" << "1" << "" << QVariant();
        // Typed as text but stored as a date and time, at midnight.
        QTest::newRow("eDato") << "eDato" << "varseldato" << "01.03.2026" << "17.05.2026"
                               << QVariant(QDateTime(QDate(2026, 5, 17), QTime(0, 0)));
        QTest::newRow("eSelger") << "eSelger" << "selgernavn" << "Per Selger" << "Siv Salg" << QVariant("Siv Salg");
        QTest::newRow("DBEdit5") << "DBEdit5" << "kundenr" << "101" << "" << QVariant();
        // The order number is a numeric field: the text "815" comes back from the database as
        // 815.0.
        QTest::newRow("DBEdit7") << "DBEdit7" << "ordrenr" << "4711" << "815" << QVariant(815.0);
        QTest::newRow("DBEdit8") << "DBEdit8" << "fakturanr" << "F-88" << "F-99" << QVariant("F-99");
        QTest::newRow("DBEdit1") << "DBEdit1" << "kreditnotanr" << "K-1" << "K-2" << QVariant("K-2");
        QTest::newRow("DBEdit6") << "DBEdit6" << "leverandornr" << "202" << "" << QVariant();
        QTest::newRow("DBEdit9") << "DBEdit9" << "partinummer" << "P-9" << "P-10" << QVariant("P-10");
        QTest::newRow("DBEdit10") << "DBEdit10" << "refbilag" << "R-77" << "R-78" << QVariant("R-78");
        QTest::newRow("DBEdit2") << "DBEdit2" << "innkreditnr" << "IK-5" << "IK-6" << QVariant("IK-6");
        QTest::newRow("BeskrivelseMemo") << "BeskrivelseMemo" << "beskrivelse" << "Sprukne bord" << "Knust"
                                         << QVariant("Knust");
        QTest::newRow("DokumentasjonMemo") << "DokumentasjonMemo" << "dokumentasjon" << "Bilder" << "Rapport"
                                           << QVariant("Rapport");
        // The control names are no guide to the fields here: KundeMemo edits "avtale" and, in the
        // next row, LeverandorMemo edits "lverandreklamasjon", spelled that way in the table.
        QTest::newRow("KundeMemo") << "KundeMemo" << "avtale" << "Ny levering" << "Kreditt" << QVariant("Kreditt");
        QTest::newRow("LeverandorMemo") << "LeverandorMemo" << "lverandreklamasjon" << "Krav om kreditt"
                                        << "Returnert" << QVariant("Returnert");
        QTest::newRow("KorrigerendeMemo") << "KorrigerendeMemo" << "tiltak" << QString::fromUtf8("Østlandet sjekker")
                                          << "Ny rutine" << QVariant("Ny rutine");
        QTest::newRow("cbKunde") << "cbKunde" << "kunde" << "Alfa Bygg AS" << "" << QVariant();
        QTest::newRow("cbLeverandor") << "cbLeverandor" << "leverandor" << QString::fromUtf8("Bø Trelast") << ""
                                      << QVariant();
        QTest::newRow("cbSaksbehandler") << "cbSaksbehandler" << "saksbehandler" << "KH" << "" << QVariant();
    }

    // Checks the way from record to control first, and then, for controls that take typing, the
    // way back: type, post with the navigator and read the stored row.
    void controlsShowAndStoreTheirFields()
    {
        QFETCH(QString, control);
        QFETCH(QString, field);
        QFETCH(QString, shown);
        QFETCH(QString, typed);
        QFETCH(QVariant, stored);

        pageTo(1);
        QWidget *w = m_form->findChild<QWidget *>(control);
        QVERIFY(w);
        // Reads the text through the Qt base class of the control. A control of another kind gives
        // a marker that equals none of the expected texts, so it fails instead of passing
        // unnoticed.
        auto textOf = [w]() -> QString {
            if (auto *e = qobject_cast<QLineEdit *>(w))
                return e->text();
            if (auto *m = qobject_cast<QPlainTextEdit *>(w))
                return m->toPlainText();
            if (auto *c = qobject_cast<QComboBox *>(w))
                return c->currentText();
            return QStringLiteral("<unknown control>");
        };
        QCOMPARE(textOf(), shown);
        if (typed.isEmpty())
            return;

        // The salesman and the date are typed over straight from browsing: their first key
        // edits the record.
        const bool onDemand = control == QLatin1String("eSelger") || control == QLatin1String("eDato");
        // The other controls are put into edit mode with the navigator first; that has to come
        // before the focus is set, as the typing must go to the control.
        if (!onDemand)
            clickNavigator(DBNavigator::nbEdit);
        w->setFocus(Qt::TabFocusReason);
        QVERIFY(QTest::qWaitFor([w] { return w->hasFocus(); }));
        // Selects the old text so that the typing replaces it. Selecting alone must not start an
        // edit, which the next check pins down: the salesman and the date are still in Browse
        // here, and the first typed character changes that.
        QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(rekl().State(), onDemand ? TableState::Browse : TableState::Edit);
        QTest::keyClicks(w, typed);
        QCOMPARE(textOf(), typed);
        clickNavigator(DBNavigator::nbPost);
        QCOMPARE(rekl().State(), TableState::Browse);
        // SQLite has no date type of its own, so both sides are converted to QDateTime before they
        // are compared.
        if (stored.typeId() == QMetaType::QDateTime)
            QCOMPARE(inDb(1, field).toDateTime(), stored.toDateTime());
        else
            QCOMPARE(inDb(1, field), stored);
        // Nothing else of the complaint moved with it.
        QCOMPARE(inDb(1, "aktiv").toInt(), 1);
        QCOMPARE(inDb(1, "kunde").toString(), QStringLiteral("Alfa Bygg AS"));
    }

    void statusBoxFollowsTheRecord()
    {
        // Complaints 1 to 7 hold 1, 3, 5, 10, 2, 100 and nothing. 2 and the empty code are
        // outside the table and leave the box as it was; 100 shows no entry.
        const QStringList expected = {"Registrert", "Under behandling", "Ferdigstilt", "Avist", "Avist", "", ""};
        pageTo(1);
        // The walk has to go one by one, since an unknown code shows what the record before it
        // left in the box. Complaint 5 (code 2) keeps "Avist" from complaint 4, complaint 6 (code
        // 100) empties the box, and complaint 7 (no code) keeps it empty.
        for (int id = 1; id <= int(std::size(kStatus)); ++id) {
            if (id > 1)
                clickNavigator(DBNavigator::nbNext);
            QCOMPARE(df().ReklamasjonTableid->AsInteger(), qint64(id));
            QCOMPARE(m_form->StatusBox->currentText(), expected.at(id - 1));
        }
        // A move made elsewhere (the list) on the shared cursor is followed too.
        QVERIFY(rekl().First());
        QCOMPARE(m_form->eNr->text(), QStringLiteral("1"));
        QCOMPARE(m_form->StatusBox->currentText(), QStringLiteral("Registrert"));
        QCOMPARE(m_form->StatusBox->currentIndex(), 0);
    }

    void theProgramsWindowBindsToTheProgramsDataModule()
    {
        // The window created at start-up is the program's record window and works on the
        // program's data module; the list shows it.
        QCOMPARE(DataFiler, m_df.get());
        // Without a window the global pointer is null and ShowRekldata() has nothing to show,
        // which it reports with false.
        m_form.reset();
        QVERIFY(!rekldata);
        QVERIFY(!ShowRekldata());
        // Built without arguments, the window registers itself in rekldata and finds the data
        // module through the global one.
        m_form = std::make_unique<Trekldata>();
        QCOMPARE(rekldata, m_form.get());
        QVERIFY(ShowRekldata());
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        QCOMPARE(m_form->eNr->text(), QString::number(df().ReklamasjonTableid->AsInteger()));
        pageTo(3);
        QCOMPARE(m_form->StatusBox->currentText(), QStringLiteral("Ferdigstilt"));
    }

    // The codes belong to the four texts: Registrert 1, Under behandling 3, Ferdigstilt 5, Avist
    // 10. Each chosen complaint needs one after it, because the test stores the pick by moving on;
    // complaint 7 would not do.
    void statusPickIsStoredWhenMovingOn_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("pick");
        QTest::addColumn<int>("code");
        QTest::newRow("Avist on a registered one") << 1 << "Avist" << 10;
        QTest::newRow("Ferdigstilt on one under treatment") << 2 << "Ferdigstilt" << 5;
        QTest::newRow("Under behandling on a rejected one") << 4 << "Under behandling" << 3;
        // Complaint 6 holds code 100, so the pick starts from an empty box.
        QTest::newRow("Registrert on one without text") << 6 << "Registrert" << 1;
    }

    void statusPickIsStoredWhenMovingOn()
    {
        QFETCH(int, id);
        QFETCH(QString, pick);
        QFETCH(int, code);
        pageTo(id);
        // Kept to show that the pick reaches only the record being edited: for complaint 1 the
        // field already says 10 while the database still says 1, until Next posts it.
        const int before = inDb(id, "aktiv").toInt();
        QCOMPARE(rekl().State(), TableState::Browse);

        pickStatus(pick);
        // The pick puts the complaint into edit mode; it is stored by the move.
        QCOMPARE(rekl().State(), TableState::Edit);
        QCOMPARE(df().ReklamasjonTableaktiv->AsInteger(), qint64(code));
        QCOMPARE(inDb(id, "aktiv").toInt(), before);

        clickNavigator(DBNavigator::nbNext);
        QCOMPARE(rekl().State(), TableState::Browse);
        QCOMPARE(inDb(id, "aktiv").toInt(), code);
        // Coming back makes the box read the stored code again, so it no longer merely shows what
        // was clicked.
        clickNavigator(DBNavigator::nbPrior);
        QCOMPARE(m_form->StatusBox->currentText(), pick);
    }

    // Complaint 1 goes from code 1 to 5 in the edited record and back to 1 on Cancel, while the
    // database holds 1 throughout. Only a change of record sets the box anew, hence the step to
    // complaint 2 and back.
    void cancelledStatusRestoresTheCodeButNotTheBox()
    {
        pageTo(1);
        pickStatus("Ferdigstilt");
        QCOMPARE(df().ReklamasjonTableaktiv->AsInteger(), qint64(5));
        clickNavigator(DBNavigator::nbCancel);
        QCOMPARE(rekl().State(), TableState::Browse);
        QCOMPARE(df().ReklamasjonTableaktiv->AsInteger(), qint64(1));
        QCOMPARE(inDb(1, "aktiv").toInt(), 1);
        // The box keeps the cancelled entry until another complaint becomes current.
        QCOMPARE(m_form->StatusBox->currentText(), QStringLiteral("Ferdigstilt"));
        clickNavigator(DBNavigator::nbNext);
        clickNavigator(DBNavigator::nbPrior);
        QCOMPARE(m_form->StatusBox->currentText(), QStringLiteral("Registrert"));
    }

    void insertShowsNewNumberedComplaint()
    {
        // Starts on a complaint with another status, so that "Registrert" after the insert can't
        // be left over from the record before.
        pageTo(3);
        QCOMPARE(m_form->StatusBox->currentText(), QStringLiteral("Ferdigstilt"));
        clickNavigator(DBNavigator::nbInsert);

        // Seven complaints exist, so the new one must get number 8.
        const int next = int(std::size(kStatus)) + 1;
        QCOMPARE(m_form->eNr->text(), QString::number(next));
        QCOMPARE(m_form->StatusBox->currentText(), QStringLiteral("Registrert"));
        QCOMPARE(m_form->eDato->text(), today());
        // Stored at once, and the user goes on editing it.
        QCOMPARE(inDb(next, "aktiv").toInt(), 1);
        QCOMPARE(rekl().State(), TableState::Edit);

        // What the user types next goes into the new complaint.
        m_form->eSelger->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(m_form->eSelger, "Nils");
        clickNavigator(DBNavigator::nbPost);
        QCOMPARE(inDb(next, "selgernavn").toString(), QStringLiteral("Nils"));
        // Complaint 3 was current when Insert was clicked; its salesman must still be empty.
        QCOMPARE(inDb(3, "selgernavn").toString(), QString());
    }

    // The picked text itself is stored in keyField, and a second value from the same record goes
    // to copyField: the number for a company, the full name for a case handler.
    void lookupPickCopiesNumberOrName_data()
    {
        QTest::addColumn<QString>("lookup");
        QTest::addColumn<QString>("pick");
        QTest::addColumn<QString>("keyField");
        QTest::addColumn<QString>("copyField");
        QTest::addColumn<QVariant>("copied");
        QTest::newRow("customer") << "cbKunde" << QString::fromUtf8("Østlandet Stål") << "kunde" << "kundenr"
                                  << QVariant(303.0);
        QTest::newRow("supplier") << "cbLeverandor" << QString::fromUtf8("Bø Trelast") << "leverandor"
                                  << "leverandornr" << QVariant(202.0);
        QTest::newRow("case handler") << "cbSaksbehandler" << "OL" << "saksbehandler" << "saksbehnavn"
                                      << QVariant("Ola Lie");
    }

    void lookupPickCopiesNumberOrName()
    {
        QFETCH(QString, lookup);
        QFETCH(QString, pick);
        QFETCH(QString, keyField);
        QFETCH(QString, copyField);
        QFETCH(QVariant, copied);

        // Complaint 2 has no customer, supplier or case handler yet, and is only browsed.
        pageTo(2);
        QCOMPARE(rekl().State(), TableState::Browse);
        auto *box = m_form->findChild<DBLookupComboBox *>(lookup);
        QVERIFY(box);
        pickFromLookup(box, pick);

        // The pick alone has started the edit; no Edit click came before it.
        QCOMPARE(rekl().State(), TableState::Edit);
        QCOMPARE(rekl().FieldByName(keyField)->AsString(), pick);
        QCOMPARE(rekl().FieldByName(copyField)->Value(), copied);
        clickNavigator(DBNavigator::nbPost);
        QCOMPARE(inDb(2, keyField).toString(), pick);
        QCOMPARE(inDb(2, copyField), copied);
        // The shown number follows for the companies.
        if (copyField.endsWith("nr")) {
            QLineEdit *number = copyField == "kundenr" ? m_form->DBEdit5 : m_form->DBEdit6;
            // The field holds 303.0 but the control shows it without decimals, as "303", so the
            // value goes through toInt().
            QCOMPARE(number->text(), QString::number(copied.toInt()));
        }
    }

    // Opening the list and leaving it with Escape must neither start an edit nor write the number
    // of whichever company the list stood on.
    void lookupClosedWithoutPickCopiesNothing()
    {
        pageTo(2);
        DBLookupComboBox *box = m_form->cbKunde;
        QTest::mouseClick(box, Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([box] { return box->ListVisible(); }));
        QTest::keyClick(box->ListGrid(), Qt::Key_Escape);
        QVERIFY(QTest::qWaitFor([box] { return !box->ListVisible(); }));
        QCOMPARE(rekl().State(), TableState::Browse);
        QVERIFY(df().ReklamasjonTablekundenr->IsNull());
        QVERIFY(inDb(2, "kundenr").isNull());
    }

    // Takes the recorded questions and leaves m_modals empty; otherwise cleanup() would report the
    // expected question as a stray one.
    void deleteAsksOnlyTheTablesQuestion()
    {
        pageTo(2);
        clickNavigator(DBNavigator::nbDelete);
        // The click returns when every question it asked is answered: one, the table rule's.
        // Closing it answers no, and the complaint stays.
        const QStringList seen = std::exchange(m_modals, {});
        QCOMPARE(seen.size(), 1);
        QVERIFY2(seen.first().contains("slette denne posten ?"), qPrintable(seen.first()));
        QCOMPARE(df().ReklamasjonTableid->AsInteger(), qint64(2));
        QCOMPARE(inDb(2, "id").toInt(), 2);
    }

    void missingWindowsLeaveTheirButtonsDisabled()
    {
        // init() has handed the window no report window, calculator or company register, so all
        // four buttons start out disabled.
        for (QToolButton *b : {m_form->SpeedButton1, m_form->SpeedButton2, m_form->SpeedButton3, m_form->KalkisKnapp})
            QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));

        int reports = 0, calculators = 0;
        // The callbacks hold references to this test's counters, so nothing may click these
        // buttons once the test has returned.
        m_form->SetReportWindow([&] { ++reports; });
        m_form->SetCalculator([&] { ++calculators; });
        // The two company buttons wait for the company register, which is not set here; a report
        // window and a calculator must not enable them.
        QVERIFY(!m_form->SpeedButton1->isEnabled());
        QTest::mouseClick(m_form->SpeedButton3, Qt::LeftButton);
        QTest::mouseClick(m_form->KalkisKnapp, Qt::LeftButton);
        QCOMPARE(reports, 1);
        QCOMPARE(calculators, 1);
    }

    // The last column is the number expected in the complaint afterwards: 999 where it must be
    // left alone, 202 where it is refreshed. For the supplier being edited that means 999 before
    // the click and 202 after it.
    void registerButtonOpensTheNamedCompany_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("editing");
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("numberField");
        QTest::addColumn<double>("number");
        // The stored numbers are stale (999): editing refreshes them from the company.
        QTest::newRow("customer, browsing") << "SpeedButton1" << false << "Alfa Bygg AS" << "kundenr" << 999.0;
        QTest::newRow("supplier, browsing") << "SpeedButton2" << false << QString::fromUtf8("Bø Trelast")
                                            << "leverandornr" << 999.0;
        QTest::newRow("supplier, editing") << "SpeedButton2" << true << QString::fromUtf8("Bø Trelast")
                                           << "leverandornr" << 202.0;
        // A name that matches no company leaves the company table where it stood; its number
        // belongs to another company and is not copied.
        QTest::newRow("unknown customer, editing") << "SpeedButton1" << true << QString::fromUtf8("Østlandet Stål")
                                                   << "kundenr" << 999.0;
    }

    void registerButtonOpensTheNamedCompany()
    {
        QFETCH(QString, button);
        QFETCH(bool, editing);
        QFETCH(QString, company);
        QFETCH(QString, numberField);
        QFETCH(double, number);

        // Written past the open table, so the Refresh() below is needed before the window can show
        // the changed values.
        QVERIFY(m_engine->exec("UPDATE reklamasjon SET kundenr = 999, leverandornr = 999 WHERE id = 1"));
        // The row's tag decides this, so a renamed row would no longer get its unknown customer.
        // The expected company is then "Østlandet Stål", simply because Last() left the table
        // there.
        if (QByteArray(QTest::currentDataTag()).startsWith("unknown"))
            QVERIFY(m_engine->exec("UPDATE reklamasjon SET kunde = 'Ukjent AS' WHERE id = 1"));
        QVERIFY(rekl().Refresh());
        pageTo(1);
        // The company table stands elsewhere before the click.
        QVERIFY(df().FirmaTable->Last());
        QCOMPARE(df().FirmaTableNavn->AsString(), QString::fromUtf8("Østlandet Stål"));

        QString shownOn;
        int shown = 0;
        // Reads the company at the moment the register is opened, which proves that the table was
        // moved to the named company before the call and not after it.
        m_form->SetCompanyRegister([&] {
            ++shown;
            shownOn = df().FirmaTableNavn->AsString();
        });
        if (editing)
            clickNavigator(DBNavigator::nbEdit);
        auto *b = m_form->findChild<QToolButton *>(button);
        QVERIFY(b && b->isEnabled());
        QTest::mouseClick(b, Qt::LeftButton);

        QCOMPARE(shown, 1);
        QCOMPARE(shownOn, company);
        // The click must neither start an edit while browsing nor end one that is under way; a
        // refreshed number therefore stays in the record being edited.
        QCOMPARE(rekl().State(), editing ? TableState::Edit : TableState::Browse);
        QCOMPARE(df().ReklamasjonTable->FieldByName(numberField)->AsFloat(), number);
    }

    void placementKeepsOnlyThePosition()
    {
        // Closing stores the placement, so the window is closed before the test writes its own
        // values, which would otherwise be overwritten.
        m_form->close();
        QVERIFY(OpenUserSettings());
        SelectSettingsSection("VINDU-ReklData");
        WriteSettingInt("Left", 40);
        WriteSettingInt("Top", 30);
        // A size unlike the window's own, so that the check after show() can tell that the stored
        // width and height are ignored.
        WriteSettingInt("Width", 500);
        WriteSettingInt("Height", 300);
        ResetSettingsSection();
        QVERIFY(OpenMainSettings());

        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        QCOMPARE(m_form->windowTitle(), QStringLiteral("Avvik"));
        // The stored place is the window's own area, inside its frame.
        QCOMPARE(m_form->geometry().topLeft(), QPoint(40, 30));
        QCOMPARE(m_form->size(), QSize(Trekldata::ClientWidth, Trekldata::ClientHeight));
        // Equal limits mean that the user can't resize the window.
        QCOMPARE(m_form->minimumSize(), m_form->maximumSize());

        m_form->move(60, 70);
        // move() places the frame while geometry() leaves the frame out, so the expected position
        // is read back instead of being taken as 60, 70.
        const QPoint inner = m_form->geometry().topLeft();
        m_form->close();
        QVERIFY(OpenUserSettings());
        SelectSettingsSection("VINDU-ReklData");
        const QStringList got = {ReadSetting("Left"), ReadSetting("Top"), ReadSetting("Width"),
                                 ReadSetting("Height"), ReadSetting("Diverse")};
        ResetSettingsSection();
        QVERIFY(OpenMainSettings());
        QCOMPARE(got, (QStringList{QString::number(inner.x()), QString::number(inner.y()),
                                     QString::number(Trekldata::ClientWidth), "697", ""}));
    }

    // Follows the real focus chain, as each Tab goes to whichever control has the focus at that
    // moment. A memo that took Tab as text would keep the focus, appear twice in the visited list
    // and fail the comparison.
    void tabGoesThroughTheFieldsPastTheCompanyNumbers()
    {
        // The date has the focus first; the greyed company numbers are never reached by Tab.
        QVERIFY(QTest::qWaitFor([this] { return m_form->eDato->hasFocus(); }));
        // DBEdit5 and DBEdit6, the company numbers, are absent on purpose, and so is eNr. A new
        // control in the window has to be added here at its place in the tab order.
        const QStringList expected = {"StatusBox", "cbSaksbehandler", "eSelger", "BeskrivelseMemo", "cbKunde",
                                      "DBEdit7", "DBEdit8", "DBEdit1", "DokumentasjonMemo", "KundeMemo",
                                      "cbLeverandor", "DBEdit9", "DBEdit10", "DBEdit2", "LeverandorMemo",
                                      "KorrigerendeMemo"};
        QStringList visited;
        for (qsizetype i = 0; i < expected.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(visited, expected);
        // Nothing was changed on the way.
        QCOMPARE(rekl().State(), TableState::Browse);
    }
};

// Supplies main() with a QApplication. The moc file is included below because the Q_OBJECT class
// is defined in this source file and not in a header.
QTEST_MAIN(RecordWindowTest)
#include "wtest_trekldata.moc"
