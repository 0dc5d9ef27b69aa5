// The company register driven as a user would, on a small SQLite register: the toolbars, the
// captions from the settings and the trades file, new companies through the question window,
// the delete question, the searches with F7 and Ctrl+F7, the web page, e-mail and document
// folder buttons with their messages, and the stored placement.
#include "catalogue.h"
#include "complaintwindowtest.h"
#include "dbcheckbox.h"
#include "dbcombobox.h"
#include "dbedit.h"
#include "sendemail.h"
#include "tfirmaform.h"
#include "tmsgform.h"
#include "tvelgfirmavindu.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

namespace {

// Drives the company window with simulated clicks and keys, and checks the result on the window,
// in the open tables and in the database. Before each test init() opens a register, puts in the
// companies below and shows a new form; cleanup() takes both down again. A modal window blocks the
// click that opens it, so onNextModal() must be given its handler before that click. What the
// window showed is added to m_seen, which the tests read by position once the click has returned.
struct Company {
    int nr;
    const char *navn, *kontakt;
    bool kunde;
};
// The tests rely on these values: 12001 is the first record and 20001 the last, and as the highest
// supplier number 20001 makes 20002 the next one. A company that is not kunde is stored as a
// supplier by init().
const Company kCompanies[] = {
    {12001, "Alfa Bygg AS", "Kari Hansen", true},
    {12002, "Bø Trelast", "Ola Nordmann", true},
    {20001, "Østlandet Stål", "Åse Ødegård", false},
};

// Clicks the first visible button with exactly this caption, including the & of its shortcut, so
// "O&k" and "Ok" are different buttons. Without a match nothing is clicked and the window stays
// open.
void clickText(QWidget *w, const QString &text)
{
    for (QAbstractButton *b : w->findChildren<QAbstractButton *>())
        if (b->isVisible() && b->text() == text) {
            QTest::mouseClick(b, Qt::LeftButton);
            return;
        }
}

QStringList labels(QWidget *w)
{
    QStringList out;
    for (QLabel *l : w->findChildren<QLabel *>())
        if (l->isVisible() && !l->text().isEmpty())
            out << l->text();
    return out;
}

} // namespace

// Qt Test runs the private slots as tests in the order they are declared, with init() and
// cleanup() around each one. initTestCase() and cleanupTestCase() run once for the whole class.
class CompanyRegisterTest : public ComplaintWindowTest {
    Q_OBJECT

    std::unique_ptr<TFirmaForm> m_form;
    TDataFiler &df() { return *m_df; }
    QString current() { return df().FirmaTableNavn->AsString(); }
    // Asks the database itself and not the open table, so a record still being edited is not
    // counted as stored. If the query fails, v stays empty and the result is 0.
    qint64 count()
    {
        QVariant v;
        m_engine->queryValue("SELECT COUNT(*) FROM " + m_engine->dialect().quote("Lever"), {}, v);
        return v.toLongLong();
    }
    // The next modal window is handled by act, which must close it; its title and labels
    // are kept.
    QStringList m_seen;
    void onNextModal(std::function<void(QWidget *)> act)
    {
        // The flag is shared through a pointer because std::function may copy the lambda, and all
        // copies must agree on whether it has been used. A second window gets false, meaning it
        // was not handled here.
        auto used = std::make_shared<bool>(false);
        m_onModal = [this, act, used](QWidget *w) {
            if (*used)
                return false;
            *used = true;
            // Noted before act runs, because labels() takes only visible labels and act closes the
            // window.
            m_seen << w->windowTitle() + " | " + labels(w).join(" | ");
            act(w);
            return true;
        };
    }

private slots:
    void initTestCase()
    {
        startProgram();
        WriteSetting("FirmaDef1", "Kunde");
        WriteSetting("FirmaDef2", "Leverandør");
        WriteSetting("FirmaDef3", "Utstyrsleverandør");
        WriteSetting("FirmaDef4", "Bransje");
    }
    void cleanupTestCase() { stopProgram(); }
    void init()
    {
        openRegister();
        // The rows are stored before the tables are opened, so that First() below finds company
        // 12001.
        const TableDef &lever = *FindTableDef("FirmaTable");
        for (const Company &c : kCompanies)
            put(lever, {{"Nr", c.nr}, {"Navn", QString::fromUtf8(c.navn)}, {"Kontakt", QString::fromUtf8(c.kontakt)},
                        {"Kunde", c.kunde}, {"Leverandor", !c.kunde}});
        QVERIFY(df().FirmaTable->Open());
        QVERIFY(df().KontaktTable->Open());
        QVERIFY(df().FirmaTable->First());
        // With this setting a new company is expected in the database at once, before anything is
        // typed; newCompanyThroughTheQuestionWindow() depends on it.
        WriteSetting("LagreNyPost", "Ja");
        m_form = std::make_unique<TFirmaForm>(nullptr, m_df.get());
        m_form->show();
        m_form->activateWindow();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        // FormActivate() reads the captions and the trades and decides which buttons are enabled.
        // Calling it directly makes that happen at a known point.
        m_form->FormActivate();
        m_seen.clear();
    }
    void cleanup()
    {
        // The form works on the tables of m_df, so it goes before the register is closed. The
        // comparison then fails the test if a modal window turned up that no handler took.
        m_form.reset();
        QCOMPARE(takeModals(), QStringList());
        closeRegister();
    }

    void toolbarsAndTabs()
    {
        // The buttons of the contact toolbar have the tag of their counterpart plus 20: new is 2
        // and 22, last is 8 and 28. A tag of 0 also fits a button without the property, since an
        // invalid QVariant converts to 0.
        struct B {
            QToolButton *b;
            int tag;
            const char *hint;
        } buttons[] = {
            {m_form->LagreLukkKnapp, 1, "Lagre endret data og lukk dialogboksen"},
            {m_form->NyKnapp, 2, "Opprett nytt firma/person"},
            {m_form->AngreKnapp, 3, "Avbryt gjeldene endringer"},
            {m_form->SletteKnapp, 4, "Slett denne posten"},
            {m_form->ForsteKnapp, 5, "Første post i listen"},
            {m_form->SisteKnapp, 8, "Siste post i listen"},
            {m_form->OppdaterKnapp, 9, "Lagre endringer og oppdater hele tabellen"},
            {m_form->LetKnapp, 0, "Let i hele tabellen (F7). For neste treff trykk Ctrl-F7"},
            {m_form->Mappeknapp, 0, "Åpne dokumentmappe til firma/person"},
            {m_form->NyKnapp2, 22, "Opprett ny kontakt"},
            {m_form->Angreknapp2, 23, "Avbryt gjeldene endringer"},
            {m_form->Sisteknapp2, 28, "Siste post i listen"},
            {m_form->Oppdaterknapp2, 29, "Lagre endringer og oppdater hele tabellen"},
            {m_form->SpeedButton1, 0, "Send e-post til gjeldene kontakt"},
        };
        for (const B &b : buttons) {
            QCOMPARE(b.b->property("tag").toInt(), b.tag);
            QCOMPARE(b.b->toolTip(), QString::fromUtf8(b.hint));
        }
        QCOMPARE(m_form->LagreLukkKnapp->text(), QString("Lagre og lukk"));
        QStringList tabs;
        for (int i = 0; i < m_form->KontaktBok->count(); ++i)
            tabs << m_form->KontaktBok->tabText(i);
        // The extra parentheses keep the commas of the list from being read as further arguments
        // of the macro.
        QCOMPARE(tabs, (QStringList{"Firma", "Leverandør", "Kunde", "Notat", "Diverse", "Kontakter"}));
        QVERIFY(!m_form->AngreKnapp->isEnabled());
        QVERIFY(m_form->NyKnapp->isEnabled());

        // Moving and the caption from number and name.
        QCOMPARE(m_form->windowTitle(), QString("12001 Alfa Bygg AS"));
        QTest::mouseClick(m_form->NesteKnapp, Qt::LeftButton);
        QCOMPARE(m_form->windowTitle(), QString("12002 Bø Trelast"));
        QTest::mouseClick(m_form->SisteKnapp, Qt::LeftButton);
        QCOMPARE(current(), QString("Østlandet Stål"));

        // Typing into a field puts the record into edit: cancel on, new and delete off.
        m_form->KontaktBok->setCurrentIndex(0);
        // The field can take the focus only while its tab is the one shown.
        m_form->DBEdit1->setFocus();
        // End puts the cursor behind the name, so the typed text is added to it.
        QTest::keyClick(m_form->DBEdit1, Qt::Key_End);
        QTest::keyClicks(m_form->DBEdit1, " AS");
        QVERIFY(m_form->AngreKnapp->isEnabled());
        QVERIFY(!m_form->NyKnapp->isEnabled());
        QVERIFY(!m_form->SletteKnapp->isEnabled());
        QTest::mouseClick(m_form->AngreKnapp, Qt::LeftButton);
        // The typed " AS" must be gone from the record and not just from the field.
        QCOMPARE(current(), QString("Østlandet Stål"));
        QVERIFY(m_form->NyKnapp->isEnabled());
    }

    void captionsFromSettingsAndTrades()
    {
        WriteSetting("FirmaDef1", "Klient");
        WriteSetting("FirmaDef2", "Grossist");
        WriteSetting("FirmaDef4", "Næring");
        QFile f(EtcFolder() + "FIRMA.TXB");
        QVERIFY(f.open(QIODevice::WriteOnly));
        // \xe6 is æ in Latin-1, so the file has to be read as single-byte text and not as UTF-8.
        // The escape ends before the r, which is no hex digit. The line break at the end must not
        // give a fourth, empty trade.
        f.write("Bygg\r\nN\xe6ringsmiddel\r\nTrelast\r\n");
        f.close();
        m_form->FormActivate();
        QCOMPARE(m_form->DBKunde->text(), QString("Klient"));
        // Other captions are built from the same setting: "Klient" gives "Fast Klient" and
        // "Klientnummer", and "Grossist" gives "Grossist nr.".
        QCOMPARE(m_form->DBFastKunde->text(), QString("Fast Klient"));
        QCOMPARE(m_form->KundenrLabel->text(), QString("Klientnummer"));
        QCOMPARE(m_form->LabelLever->text(), QString("Grossist nr."));
        // The tabs come in the opposite order of the settings: tab 1 shows FirmaDef2 and tab 2
        // shows FirmaDef1.
        QCOMPARE(m_form->KontaktBok->tabText(1), QString("Grossist"));
        QCOMPARE(m_form->KontaktBok->tabText(2), QString("Klient"));
        QCOMPARE(m_form->bransjelab->text(), QString("Næring"));
        QStringList items;
        for (int i = 0; i < m_form->CBransje->count(); ++i)
            items << m_form->CBransje->itemText(i);
        QCOMPARE(items, (QStringList{"Bygg", "Næringsmiddel", "Trelast"}));
        // Without the file the list stays as it was, without a message.
        QVERIFY(QFile::remove(EtcFolder() + "FIRMA.TXB"));
        m_form->FormActivate();
        QCOMPARE(m_form->CBransje->count(), 3);
        // initTestCase() writes these only once, so they must be put back for the tests that
        // follow.
        WriteSetting("FirmaDef1", "Kunde");
        WriteSetting("FirmaDef2", "Leverandør");
        WriteSetting("FirmaDef4", "Bransje");
    }

    void newCompanyThroughTheQuestionWindow()
    {
        // A failed QVERIFY in here returns from the lambda only, not from the test, and the window
        // then stays open.
        onNextModal([](QWidget *w) {
            auto *d = qobject_cast<TVelgFirmaVindu *>(w);
            QVERIFY(d);
            QCOMPARE(d->Item1->text(), QString("Kunde"));
            QCOMPARE(d->Item2->text(), QString("Leverandør"));
            QVERIFY(d->Item1->isChecked());
            QTest::mouseClick(d->Item2, Qt::LeftButton);
            QTest::mouseClick(d->OKBtn, Qt::LeftButton);
        });
        QTest::mouseClick(m_form->NyKnapp, Qt::LeftButton);
        QCOMPARE(m_seen.value(0).section(" | ", 0, 0), QString("Registrer nytt firma"));
        // The number follows the chosen kind: a supplier comes after 20001, while a customer would
        // have followed the 12000 numbers.
        QCOMPARE(df().FirmaTableNr->AsInteger(), qint64(20002));
        QVERIFY(df().FirmaTableLeverandr->AsBoolean());
        QCOMPARE(count(), qint64(4));   // stored at once
        // The caption is number, blank and name; the name is still empty, so the blank is left at
        // the end.
        QCOMPARE(m_form->windowTitle(), QString("20002 "));
        // The company is already stored, so cancelling does not remove it: the count further down
        // is still 4.
        QTest::mouseClick(m_form->AngreKnapp, Qt::LeftButton);

        onNextModal([](QWidget *w) { QTest::mouseClick(qobject_cast<TVelgFirmaVindu *>(w)->CancelBtn, Qt::LeftButton); });
        QTest::mouseClick(m_form->NyKnapp, Qt::LeftButton);
        // Two entries prove that the question came up again, so the unchanged count is due to the
        // answer and not to a dead button.
        QCOMPARE(m_seen.size(), 2);
        QCOMPARE(count(), qint64(4));
        QCOMPARE(df().FirmaTable->State(), TableState::Browse);
    }

    void deleteAsksByName()
    {
        QTest::mouseClick(m_form->ForsteKnapp, Qt::LeftButton);
        // The refusal comes first, while all three companies are there; the same question is then
        // confirmed and only two remain.
        onNextModal([](QWidget *w) { clickText(w, "&Avbryt"); });
        QTest::mouseClick(m_form->SletteKnapp, Qt::LeftButton);
        QVERIFY2(m_seen.value(0).contains("vil du slette Alfa Bygg AS ?"), qPrintable(m_seen.value(0)));
        QCOMPARE(count(), qint64(3));
        onNextModal([](QWidget *w) { clickText(w, "O&k"); });
        QTest::mouseClick(m_form->SletteKnapp, Qt::LeftButton);
        QCOMPARE(count(), qint64(2));
    }

    void searchesWithF7AndCtrlF7()
    {
        // This only prepares the answer; the key or click that follows opens the window. The
        // values are captured by copy because the handler runs after searchFor has returned.
        auto searchFor = [this](const QString &text, bool quick, bool fromStart) {
            onNextModal([=](QWidget *w) {
                auto *f = qobject_cast<TMsgForm *>(w);
                QVERIFY(f);
                f->LetStr->setText(text);
                f->Hurtig->setChecked(quick);
                f->FraStart->setChecked(fromStart);
                QTest::mouseClick(f->JaKnapp, Qt::LeftButton);
            });
        };
        // A contact's text in any case finds its company.
        searchFor("nordmann", false, true);
        QTest::keyClick(m_form.get(), Qt::Key_F7);
        QCOMPARE(m_seen.value(0).section(" | ", 0, 0), QString("Søk etter...."));
        // The word stands only in the contact name "Ola Nordmann" of company 12002.
        QCOMPARE(current(), QString("Bø Trelast"));

        // Ctrl+F7 goes on after the current company with the same text, without the window;
        // nothing more is found: the message, and the company stays current.
        onNextModal([](QWidget *w) { clickText(w, "Ok"); });
        // The search window had the focus, so the form is made active again; otherwise the key
        // combination might not reach it.
        QApplication::setActiveWindow(m_form.get());
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
        QTest::keyClick(m_form.get(), Qt::Key_F7, Qt::ControlModifier);
        QCOMPARE(m_seen.size(), 2);
        // The message shows the text in capitals although it was typed in small letters.
        QVERIFY2(m_seen[1].contains("Fant ikke det du lette etter!") && m_seen[1].contains("\"NORDMANN\"")
                     && m_seen[1].contains("Prøv nytt søk....."),
                 qPrintable(m_seen[1]));
        QCOMPARE(current(), QString("Bø Trelast"));
        // Going on from the current company must not change the user's own choice in the search
        // window.
        QVERIFY(MsgForm->FraStart->isChecked());

        // The number, and the quick search on the name.
        searchFor("20001", false, true);
        QTest::mouseClick(m_form->LetKnapp, Qt::LeftButton);
        QCOMPARE(current(), QString("Østlandet Stål"));
        // The current company is now the last one, so reaching the first shows that the search
        // began at the top. "AL" also has to match "Alfa" regardless of case.
        searchFor("AL", true, true);
        QTest::mouseClick(m_form->LetKnapp, Qt::LeftButton);
        QCOMPARE(current(), QString("Alfa Bygg AS"));
    }

    void webMailAndFolderMessages()
    {
        // Nothing to open: the message says so.
        onNextModal([](QWidget *w) { clickText(w, "Ok"); });
        QTest::mouseClick(m_form->IntenettKnapp, Qt::LeftButton);
        QVERIFY2(m_seen.value(0).contains("Ikke angitt internett-side for kunden/leverandøren."), qPrintable(m_seen.value(0)));
        // An address that is no web page is never handed on.
        QVERIFY(df().FirmaTable->Edit());
        df().FirmaTableHttp->SetAsString("file:///bin/sh");
        // Set in the same edit as the web address but used only by the folder button further down.
        df().FirmaTableFirmaBane->SetAsString(m_dbDir->filePath("finnes-ikke"));
        QVERIFY(df().FirmaTable->Post());
        onNextModal([](QWidget *w) { clickText(w, "Ok"); });
        QTest::mouseClick(m_form->IntenettKnapp, Qt::LeftButton);
        QVERIFY2(m_seen.value(1).contains("Ugyldig internett-side"), qPrintable(m_seen.value(1)));
        // A folder that is not there: the message, and nothing is made.
        onNextModal([](QWidget *w) { clickText(w, "Ok"); });
        QTest::mouseClick(m_form->Mappeknapp, Qt::LeftButton);
        QVERIFY2(m_seen.value(2).contains("Finner ikke dokument-mappen"), qPrintable(m_seen.value(2)));
        QVERIFY(!QFileInfo::exists(m_dbDir->filePath("finnes-ikke")));
        QVERIFY(df().FirmaTable->Edit());
        // An empty path gets another message than a missing folder: it says that none is set and
        // names the company.
        df().FirmaTableFirmaBane->SetAsString("");
        QVERIFY(df().FirmaTable->Post());
        onNextModal([](QWidget *w) { clickText(w, "Ok"); });
        QTest::mouseClick(m_form->Mappeknapp, Qt::LeftButton);
        QVERIFY2(m_seen.value(3).contains("Standard dokument-mappe for dette firma er ikke angitt:")
                     && m_seen.value(3).contains("Alfa Bygg AS"),
                 qPrintable(m_seen.value(3)));

        // E-mail waits for the sender; once there, both buttons hand it the address.
        QVERIFY(!m_form->EpostKnapp->isEnabled());
        QVERIFY(!m_form->SpeedButton1->isEnabled());
        QStringList sent;
        // The handler is global and holds a reference to the local list, so it is removed again
        // before the list goes out of scope.
        SetSendEmailHandler([&](const QString &to, const QString &subject, const QString &body, const QString &file) {
            sent << to + "|" + subject + "|" + body + "|" + file;
        });
        // The buttons do not notice a new handler by themselves; they are enabled when the form is
        // activated.
        m_form->FormActivate();
        QVERIFY(m_form->EpostKnapp->isEnabled());
        QVERIFY(df().FirmaTable->Edit());
        df().FirmaTableE_Mail->SetAsString("post@alfa.no");
        QVERIFY(df().FirmaTable->Post());
        QTest::mouseClick(m_form->EpostKnapp, Qt::LeftButton);
        QVERIFY(df().KontaktTable->Append());
        df().KontaktTableEmail->SetAsString("kari@alfa.no");
        QVERIFY(df().KontaktTable->Post());
        // SpeedButton1 sits on the contacts tab, which must be in front for the click to reach it.
        m_form->KontaktBok->setCurrentWidget(m_form->TabSheet2);
        QTest::mouseClick(m_form->SpeedButton1, Qt::LeftButton);
        SetSendEmailHandler(nullptr);
        // Only the address is filled in; the three bars separate an empty subject, body and file.
        QCOMPARE(sent, (QStringList{"post@alfa.no|||", "kari@alfa.no|||"}));
    }

    void badInputGetsAClearResultAndLosesNothing()
    {
        // A name longer than its field stops at the field's size; an organisation number and
        // an account with letters are texts and are stored as typed.
        m_form->KontaktBok->setCurrentWidget(m_form->TabSheet1);
        // With the old name selected, the first key replaces it. Of the 40 letters typed, 30 fit.
        m_form->DBEdit1->selectAll();
        QTest::keyClicks(m_form->DBEdit1, QString(40, 'N'));
        QCOMPARE(m_form->DBEdit1->text(), QString(30, 'N'));
        m_form->KontaktBok->setCurrentWidget(m_form->LevTab);
        // findChild() gives null when no field has that name, hence the check before the fields
        // are used.
        auto *orgnr = m_form->LevTab->findChild<DBEdit *>("DBEdit16");
        auto *konto = m_form->LevTab->findChild<DBEdit *>("DBEdit15");
        auto *nr = m_form->LevTab->findChild<DBEdit *>("DBEdit13");
        QVERIFY(orgnr && konto && nr);
        orgnr->setFocus();
        QTest::keyClicks(orgnr, "NO 987 654 321 MVA");
        konto->setFocus();
        QTest::keyClicks(konto, "DNB 1234.567890");
        QTest::mouseClick(m_form->LagreLukkKnapp, Qt::LeftButton);
        QVariant v;
        const SqlDialect &d = m_engine->dialect();
        // One query returns all three columns as a single text. In SQL, joining with a NULL gives
        // NULL, so a column that was not stored makes the comparison fail.
        QVERIFY(m_engine->queryValue("SELECT " + d.quote("OrgNr") + " || '|' || " + d.quote("Bankkonto") + " || '|' || "
                                         + d.quote("Navn") + " FROM " + d.quote("Lever") + " WHERE " + d.quote("Nr")
                                         + " = 12001",
                                     {}, v));
        QCOMPARE(v.toString(), "NO 987 654 321 MVA|DNB 1234.567890|" + QString(30, 'N'));

        // A number too large for its field, or with letters, is never stored as something
        // else: the field refuses it and the company keeps its number.
        m_form->show();
        m_form->KontaktBok->setCurrentWidget(m_form->LevTab);
        nr->setFocus();
        nr->selectAll();
        // Eleven digits are far beyond a 32-bit integer, which ends at 2147483647.
        QTest::keyClicks(nr, "99999999999");
        QTest::keyClicks(nr, "x");
        // Set directly and not through onNextModal(), so that it closes every window that comes,
        // however many there are.
        m_onModal = [](QWidget *w) {
            w->close();
            return true;
        };
        QTest::mouseClick(m_form->LagreLukkKnapp, Qt::LeftButton);
        QVERIFY(m_engine->queryValue("SELECT COUNT(*) FROM " + d.quote("Lever") + " WHERE " + d.quote("Nr") + " = 12001",
                                     {}, v));
        QCOMPARE(v.toInt(), 1);
        QVERIFY(!nr->text().contains('x'));
        QCOMPARE(df().FirmaTableNr->AsInteger(), qint64(12001));
        // Empties the list of windows, which cleanup() expects to be empty, and the cancel below
        // drops any edit still open.
        takeModals();
        df().FirmaTable->Cancel();
    }

    void saveAndClosePostsAndKeepsThePlacement()
    {
        m_form->move(140, 120);
        QVERIFY(df().FirmaTable->Edit());
        df().FirmaTableNavn->SetAsString("Alfa Bygg og Anlegg");
        QTest::mouseClick(m_form->LagreLukkKnapp, Qt::LeftButton);
        // The window is only hidden, so its position can still be read for the comparison at the
        // end.
        QVERIFY(!m_form->isVisible());
        QCOMPARE(df().FirmaTable->State(), TableState::Browse);
        QVariant v;
        QVERIFY(m_engine->queryValue("SELECT COUNT(*) FROM " + m_engine->dialect().quote("Lever") + " WHERE "
                                         + m_engine->dialect().quote("Navn") + " = ?",
                                     {"Alfa Bygg og Anlegg"}, v));
        QCOMPARE(v.toInt(), 1);
        TFirmaForm again(nullptr, m_df.get());
        again.show();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        // Compared with the first window and not with 140, 120, because the window system may have
        // placed it slightly differently.
        QCOMPARE(again.pos(), m_form->pos());
    }
};

// Supplies main() with a QApplication. The moc file is included after it because the Q_OBJECT
// class is declared in this source file and not in a header.
QTEST_MAIN(CompanyRegisterTest)
#include "wtest_tfirmaform.moc"
