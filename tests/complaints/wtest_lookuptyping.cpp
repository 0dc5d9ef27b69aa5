// The record window's lookup lists over a register of 10,000 companies, on both engines: the
// open list shows every name whole, and typing in the box or in the open list goes to the
// first company (in the list's Norwegian order) whose name starts with the letters typed,
// without regard to case; the pick then copies the number as a pick with the mouse does.
#include "../data/tablebackends.h"
#include "dbgrid.h"
#include "norwegiancollation.h"
#include "settings.h"
#include "tableops.h"
#include "tdatafiler.h"
#include "textcase.h"
#include "trekldata.h"

#include <QDir>
#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QtTest>

#include <memory>

Q_DECLARE_METATYPE(tablebackends::Backend)

namespace {

// 10,000 names in no order, long and short, in both cases, with æ, ø and å anywhere.
QStringList companyNames()
{
    static const char *first[] = {"Bråten", "Ødegård", "Åsheim", "Ærlig", "Berg", "Zeta", "Østby", "Lie", "øvre",
                                  "Haugen", "Ås", "Nygård", "ålesund", "Dahl", "Moe", "Aune", "bø", "Émile"};
    static const char *trade[] = {"Stål", "Rør", "Trelast", "Elektro", "Glass", "Maskin", "Transport og Spedisjon"};
    static const char *place[] = {"Ålesund", "Bodø", "Grimstad", "Østlandet", "Tromsø", "Lærdal", "Mo i Rana"};
    static const char *form[] = {"AS", "ANS", "DA", "Sønner AS", "og Co"};
    QStringList out;
    for (int i = 0; i < 10000; ++i) {
        QString n = QString::fromUtf8(first[(i * 7) % std::size(first)]) + ' ' + QString::fromUtf8(trade[(i / 3) % std::size(trade)]);
        if (i % 2)
            n += ' ' + QString::fromUtf8(place[(i / 5) % std::size(place)]);
        n += ' ' + QString::fromUtf8(form[(i / 11) % std::size(form)]);
        out << n.left(30);
    }
    return out;
}

// Types the letters into a widget one key at a time, as a keyboard does (Qt Test's own
// typing takes ASCII only).
void typeLetters(QWidget *w, const QString &letters)
{
    for (const QChar c : letters) {
        const int key = c.toUpper().unicode();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QApplication::sendEvent(w, &release);
    }
}

} // namespace

class LookupTypingTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_base;
    QString m_oldCwd;
    QStringList m_names;
    std::unique_ptr<tablebackends::Database> m_db;
    std::unique_ptr<DbEngine> m_engine;
    std::unique_ptr<TDataFiler> m_df;
    std::unique_ptr<Trekldata> m_form;

    Table &rekl() { return *m_df->ReklamasjonTable; }
    QString currentCompany() { return m_df->FirmaTable->FieldByName("Navn")->AsString(); }

    // The first name in Norwegian order that starts with the letters, any case.
    QString firstStartingWith(const QString &letters)
    {
        QString best;
        for (const QString &n : m_names)
            if (SearchUpper(n).startsWith(SearchUpper(letters)) && (best.isEmpty() || CompareNorwegian(n, best) < 0))
                best = n;
        return best;
    }

    // Leaves m_engine empty when the case cannot run (skipped or failed).
    void connectTo(tablebackends::Backend backend)
    {
        m_db = std::make_unique<tablebackends::Database>(backend);
        std::string why;
        m_engine = m_db->connect(why);
        if (m_engine)
            return;
        if (backend == tablebackends::Backend::PostgreSQL && qgetenv("CI") != "true"
            && qEnvironmentVariableIsEmpty("RK_PG_HOST"))
            QSKIP("no PostgreSQL test server");
        QFAIL(why.c_str());
    }

    void fill()
    {
        m_df = std::make_unique<TDataFiler>();
        m_df->SetEngineForAll(m_engine.get());
        const SqlDialect &d = m_engine->dialect();
        QVERIFY(m_engine->ensureTable(m_df->FirmaTable->Def()));
        QVERIFY(m_engine->ensureTable(m_df->PersonTable->Def()));
        QVERIFY(m_engine->ensureTable(rekl().Def()));
        QVERIFY(m_engine->begin());
        for (int i = 0; i < m_names.size(); ++i)
            QVERIFY(m_engine->exec(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?, ?)").arg(d.quote("Lever"), d.quote("Nr"), d.quote("Navn")),
                                   {20000 + i, m_names[i]}));
        for (const auto &[ini, navn] : {std::pair{"KH", "Kari Hansen"}, {"OL", "Ola Lie"}, {"ØB", "Øystein Bø"}})
            QVERIFY(m_engine->exec(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?, ?)").arg(d.quote("Ansatt"), d.quote("INITIALER"), d.quote("NAVN")),
                                   {QString::fromUtf8(ini), QString::fromUtf8(navn)}));
        QVERIFY(m_engine->exec(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (1, 1)").arg(d.quote("reklamasjon"), d.quote("id"), d.quote("aktiv"))));
        QVERIFY(m_engine->commit());
        for (Table *t : {m_df->FirmaTable, m_df->PersonTable, m_df->ReklamasjonTable})
            QVERIFY(TableOpen(*t));
        m_form = std::make_unique<Trekldata>(nullptr, m_df.get());
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        QApplication::setActiveWindow(m_form.get());
    }

    void backends()
    {
        QTest::addColumn<tablebackends::Backend>("backend");
        QTest::newRow("SQLite") << tablebackends::Backend::SQLite;
        QTest::newRow("PostgreSQL") << tablebackends::Backend::PostgreSQL;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_base.isValid());
        qputenv("APPDATA", QFile::encodeName(m_base.path()));
        m_oldCwd = QDir::currentPath();
        QDir::setCurrent(m_base.path());
        SettingsStartup(QStringList{"reklamasjon", "--user", "tester"});
        m_names = companyNames();
    }

    void cleanupTestCase()
    {
        SettingsShutdown();
        QDir::setCurrent(m_oldCwd);
    }

    void cleanup()
    {
        m_form.reset();
        m_df.reset();
        m_engine.reset();
        m_db.reset();
    }

    void openListShowsNamesWhole_data() { backends(); }
    void openListShowsNamesWhole()
    {
        QFETCH(tablebackends::Backend, backend);
        connectTo(backend);
        if (!m_engine)
            return;
        fill();
        if (QTest::currentTestFailed())
            return;
        QString widest;
        const QFontMetrics fm(m_form->cbKunde->font());
        for (const QString &n : m_names)
            if (fm.horizontalAdvance(n) > fm.horizontalAdvance(widest))
                widest = n;
        for (DBLookupComboBox *box : {m_form->cbKunde, m_form->cbLeverandor}) {
            // Opened on the widest name, with a click.
            QVERIFY(rekl().Edit());
            m_df->ReklamasjonTable->FieldByName(box == m_form->cbKunde ? "kunde" : "leverandor")->SetAsString(widest);
            QTest::mouseClick(box, Qt::LeftButton);
            QVERIFY(box->ListVisible());
            DBGrid *list = box->ListGrid();
            QCOMPARE(currentCompany(), widest);
            const QWidget *popup = list->window();
            QVERIFY(popup->width() > box->width());
            QVERIFY(box->screen()->availableGeometry().contains(popup->geometry()));
            QCOMPARE(list->horizontalScrollBar()->value(), 0);
            // Every name in sight fits its cell, the widest one too.
            const int row = list->GridModel()->CurrentRow();
            QVERIFY(row >= 0);
            const QRect cell = list->visualRect(list->model()->index(row, 0));
            QVERIFY(list->viewport()->rect().contains(cell));
            // As the cell paints it: its text area is the cell less a text margin on each side.
            const int margin = list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
            QCOMPARE(fm.elidedText(widest, Qt::ElideRight, cell.width() - 2 * margin), widest);
            QTest::keyClick(list, Qt::Key_Escape);
            QVERIFY(!box->ListVisible());
            QVERIFY(rekl().Cancel());
        }
        // The case handler's two columns are each as wide as their longest entry, within the
        // 250 pixels asked for.
        QTest::mouseClick(m_form->cbSaksbehandler, Qt::LeftButton);
        DBGrid *people = m_form->cbSaksbehandler->ListGrid();
        QCOMPARE(people->window()->width(), 250);
        QVERIFY(people->horizontalHeader()->sectionSize(1) > fm.horizontalAdvance(QString::fromUtf8("Øystein Bø")));
        QTest::keyClick(people, Qt::Key_Escape);
    }

    void typingGoesToTheFirstNameStartingWithTheLetters_data() { backends(); }
    void typingGoesToTheFirstNameStartingWithTheLetters()
    {
        QFETCH(tablebackends::Backend, backend);
        connectTo(backend);
        if (!m_engine)
            return;
        fill();
        if (QTest::currentTestFailed())
            return;
        DBLookupComboBox *box = m_form->cbKunde;
        box->setFocus();
        // Letters, the name found after each, by the test's own reading of the names.
        const struct {
            const char *typed;
            const char *letters;   // what the search holds afterwards
        } steps[] = {
            {"b", "b"}, {"R", "bR"}, {"å", "bRå"},      // Bråten, any case
            {"x", "bRå"},                              // no name: the list stays, the letter is not taken
        };
        // Typed into the closed box: the list opens on the first match.
        QTest::keyClick(box, 'b');
        QVERIFY(box->ListVisible());
        DBGrid *list = box->ListGrid();
        QCOMPARE(box->SearchText(), QStringLiteral("b"));
        QCOMPARE(currentCompany(), firstStartingWith("b"));
        QCOMPARE(list->GridModel()->CurrentRow(), list->currentIndex().row());
        for (const auto &s : steps) {
            if (QByteArray(s.typed) == "b")
                continue;
            typeLetters(list, QString::fromUtf8(s.typed));
            QCOMPARE(box->SearchText(), QString::fromUtf8(s.letters));
            QCOMPARE(currentCompany(), firstStartingWith(QString::fromUtf8(s.letters)));
            QVERIFY(list->visualRect(list->model()->index(list->GridModel()->CurrentRow(), 0)).intersects(list->viewport()->rect()));
        }
        // Backspace takes a letter back; Enter picks, and the close-up copies the number.
        QTest::keyClick(list, Qt::Key_Backspace);
        QCOMPARE(box->SearchText(), QStringLiteral("bR"));
        QCOMPARE(currentCompany(), firstStartingWith("br"));
        const qint64 nr = m_df->FirmaTable->FieldByName("Nr")->AsInteger();
        QTest::keyClick(list, Qt::Key_Return);
        QVERIFY(!box->ListVisible());
        QCOMPARE(rekl().FieldByName("kunde")->AsString(), firstStartingWith("br"));
        QCOMPARE(rekl().FieldByName("kundenr")->AsInteger(), nr);

        // Each search on its own, typed into the open list: Norwegian letters, after Z.
        for (const char *letters : {"Ø", "øs", "ÅL", "ål", "Æ", "ze", "émi", "mo", "bø "}) {
            const QString typed = QString::fromUtf8(letters);
            QTest::keyClick(box, Qt::Key_Down, Qt::AltModifier);
            QVERIFY(box->ListVisible());
            typeLetters(box->ListGrid(), typed);
            QCOMPARE(box->SearchText(), typed);
            QCOMPARE(currentCompany(), firstStartingWith(typed));
            QTest::keyClick(box->ListGrid(), Qt::Key_Escape);
        }
        // A move by hand starts a new search too.
        QTest::keyClick(box, Qt::Key_Down, Qt::AltModifier);
        typeLetters(box->ListGrid(), QStringLiteral("ze"));
        QTest::keyClick(box->ListGrid(), Qt::Key_Down);
        typeLetters(box->ListGrid(), QString::fromUtf8("å"));
        QCOMPARE(box->SearchText(), QString::fromUtf8("å"));
        QCOMPARE(currentCompany(), firstStartingWith(QString::fromUtf8("å")));
        QTest::keyClick(box->ListGrid(), Qt::Key_Escape);
        // After a pause the letters start a new search.
        QTest::keyClick(box, Qt::Key_Down, Qt::AltModifier);
        QTest::keyClicks(box->ListGrid(), QStringLiteral("ze"));
        QTest::qWait(QApplication::keyboardInputInterval() + 100);
        QTest::keyClicks(box->ListGrid(), QStringLiteral("l"));
        QCOMPARE(box->SearchText(), QStringLiteral("l"));
        QCOMPARE(currentCompany(), firstStartingWith("l"));
        QTest::keyClick(box->ListGrid(), Qt::Key_Escape);

        // The case handler is searched by its first column, the initials.
        m_form->cbSaksbehandler->setFocus();
        QTest::keyClick(m_form->cbSaksbehandler, 'o');
        QVERIFY(m_form->cbSaksbehandler->ListVisible());
        QCOMPARE(m_df->PersonTable->FieldByName("INITIALER")->AsString(), QStringLiteral("OL"));
        QTest::keyClicks(m_form->cbSaksbehandler->ListGrid(), QStringLiteral("x"));
        QCOMPARE(m_df->PersonTable->FieldByName("INITIALER")->AsString(), QStringLiteral("OL"));
        QTest::keyClick(m_form->cbSaksbehandler->ListGrid(), Qt::Key_Return);
        QCOMPARE(rekl().FieldByName("saksbehnavn")->AsString(), QStringLiteral("Ola Lie"));
    }
};

QTEST_MAIN(LookupTypingTest)
#include "wtest_lookuptyping.moc"
