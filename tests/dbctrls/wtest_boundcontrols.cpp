// The bound edit, memo, check box, navigator and lookup list on a real SQLite table:
// showing the current record, edit on demand, writing on leaving and before a post, the
// navigator's buttons, states, hints and before-action hook, and the lookup list's
// positioning, picking and close-up.
#include "abortoperation.h"
#include "boundfixture.h"
#include "dbcheckbox.h"
#include "dbcombobox.h"
#include "dbedit.h"
#include "dbgrid.h"
#include "dblookupcombo.h"
#include "dbmemo.h"
#include "dbnavigator.h"
#include "failurerecorder.h"
#include "fieldlengthvalidator.h"
#include "fileutils.h"

#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A window with its controls stacked from top to bottom. The tests declare it after their BoundDb,
// so the controls are destroyed while the data sources they are bound to still exist.
struct Form {
    Form()
    {
        layout = new QVBoxLayout(&window);
        window.resize(500, 600);
    }
    // The window is the parent and deletes the control, so the caller keeps only a plain pointer.
    // The order of the calls is also the tab order, which the tabbed-into cases depend on.
    template <class W> W *add()
    {
        auto *w = new W(&window);
        layout->addWidget(w);
        return w;
    }
    // Clicks and focus need a window that is really on the screen, so this waits until it is
    // exposed.
    void show()
    {
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
    QWidget window;
    QVBoxLayout *layout;
};

// Reads the field in the table's current record, including a value that is written but not posted.
// BoundDb::stored gives the posted value instead, and the tests compare the two to tell writing
// from posting.
QString complaintText(BoundDb &db, const char *field)
{
    return db.complaint->FieldByName(QLatin1String(field))->AsString();
}

// How the cursor or selection is put in place before the first key.
enum class Prep { SelectAll, TabIn, CursorAfter2, SelectPart, OpenEditor };

// Gives the readable part of a data row's name, so that a failing row tells how the cursor was
// placed.
const char *prepName(Prep p)
{
    switch (p) {
    case Prep::SelectAll: return "all selected";
    case Prep::TabIn: return "tabbed into";
    case Prep::CursorAfter2: return "cursor after two";
    case Prep::SelectPart: return "part selected";
    case Prep::OpenEditor: return "editor opened";
    }
    return "";
}

// The fixture numbers complaints from 1 upwards, so on an untouched table the id also tells the
// position.
int currentId(BoundDb &db)
{
    return int(db.complaint->FieldByName(QStringLiteral("id"))->AsInteger());
}

} // namespace

// Each test builds its own database and window, so the numbers start from 1 again and no test
// depends on what another has left behind.
class BoundControlsTest : public QObject {
    Q_OBJECT
private slots:
    void editShowsEditsOnDemandAndWritesOnLeaving()
    {
        BoundDb db(5);
        QVERIFY(db.ok);
        Form f;
        auto *edit = f.add<DBEdit>();
        auto *other = f.add<QLineEdit>();
        edit->SetDataSource(&db.complaintSource);
        edit->SetDataField(QStringLiteral("kunde"));
        f.show();
        // The fixture leaves the table on complaint 1, whose kunde is "Firma 1".
        QCOMPARE(edit->text(), QStringLiteral("Firma 1"));
        // The limit comes from the bound field and not from the test: kunde holds 50 characters.
        QCOMPARE(FieldLengthValidator::LimitOf(edit), 50);
        // The table is moved directly, without touching the control, so the new text can only have
        // come through the data source.
        QVERIFY(db.complaint->Next());
        QCOMPARE(edit->text(), QStringLiteral("Firma 2"));

        // Moving the cursor or clicking into the field writes nothing.
        edit->setFocus();
        QCOMPARE(db.complaint->State(), TableState::Browse);
        // End also drops any selection, so the keys that follow are added after "Firma 2" instead
        // of replacing it.
        QTest::keyClick(edit, Qt::Key_End);
        QCOMPARE(db.complaint->State(), TableState::Browse);
        // The first key that changes the text edits the record.
        QTest::keyClicks(edit, QStringLiteral(" AS"));
        QCOMPARE(db.complaint->State(), TableState::Edit);
        // The typed text is still only in the control: the record is in edit state, but its field
        // has the old value.
        QCOMPARE(complaintText(db, "kunde"), QStringLiteral("Firma 2"));
        // Leaving the field writes it; posting stores it.
        QTest::mouseClick(other, Qt::LeftButton);
        QCOMPARE(complaintText(db, "kunde"), QStringLiteral("Firma 2 AS"));
        QVERIFY(db.complaint->Post());
        QCOMPARE(db.stored(2, QStringLiteral("kunde")).toString(), QStringLiteral("Firma 2 AS"));

        // Esc gives the field's value back.
        edit->setFocus();
        QTest::keyClicks(edit, QStringLiteral("zz"));
        QTest::keyClick(edit, Qt::Key_Escape);
        QCOMPARE(edit->text(), QStringLiteral("Firma 2 AS"));

        // Text typed and not yet written goes in before a post from elsewhere.
        QTest::keyClick(edit, Qt::Key_End);
        // The focus stays in the control here, so Post itself has to fetch the text: "Firma 2 AS"
        // less one character is stored as "Firma 2 A".
        QTest::keyClick(edit, Qt::Key_Backspace);
        QVERIFY(db.complaint->Post());
        QCOMPARE(db.stored(2, QStringLiteral("kunde")).toString(), QStringLiteral("Firma 2 A"));
    }

    void editRefusesKeysTheRecordCannotTake()
    {
        BoundDb db(3);
        QVERIFY(db.ok);
        Form f;
        auto *id = f.add<DBEdit>();
        auto *kunde = f.add<DBEdit>();
        auto *dato = f.add<DBEdit>();
        auto *nr = f.add<DBEdit>();
        id->SetDataSource(&db.complaintSource);
        id->SetDataField(QStringLiteral("id"));
        kunde->SetDataSource(&db.complaintSource);
        kunde->SetDataField(QStringLiteral("kunde"));
        kunde->SetDBReadOnly(true);
        dato->SetDataSource(&db.complaintSource);
        dato->SetDataField(QStringLiteral("varseldato"));
        nr->SetDataSource(&db.complaintSource);
        nr->SetDataField(QStringLiteral("ordrenr"));
        f.show();
        // The two refuse for different reasons: kunde has been made read-only on the control,
        // while id refuses without any such setting. In both cases the key must neither change the
        // text nor put the record into edit state.
        for (DBEdit *e : {id, kunde}) {
            e->setFocus();
            QTest::keyClicks(e, QStringLiteral("9"));
            QCOMPARE(db.complaint->State(), TableState::Browse);
        }
        QCOMPARE(id->text(), QStringLiteral("1"));
        QCOMPARE(kunde->text(), QStringLiteral("Firma 1"));

        // Dates are typed day.month.year.
        dato->setFocus();
        QTest::keyClicks(dato, QStringLiteral("24.12.2026"));
        // Moving the focus is what writes the date, so the field can be read straight after.
        nr->setFocus();
        QCOMPARE(db.complaint->FieldByName(QStringLiteral("varseldato"))->AsDateTime().date(), QDate(2026, 12, 24));

        // A value the field refuses is reported and keeps the focus.
        FailureRecorder watch;
        // Selecting all first makes "tolv" replace the shown number, leaving a text that is no
        // number at all.
        QTest::keyClick(nr, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(nr, QStringLiteral("tolv"));
        dato->setFocus();
        // The report and the return of the focus may come only once events are handled, so both
        // are waited for.
        QTRY_COMPARE(watch.errors.size(), 1);
        QTRY_COMPARE(f.window.focusWidget(), nr);
        // The refused text has not touched the record: complaint 1 still has ordrenr 10 * 1.
        QCOMPARE(db.complaint->FieldByName(QStringLiteral("ordrenr"))->AsFloat(), 10.0);
    }

    void editTakesTheDatesADeskTypesAndKeepsARefusedOne()
    {
        BoundDb db(3);
        QVERIFY(db.ok);
        Form f;
        auto *dato = f.add<DBEdit>();
        auto *nr = f.add<DBEdit>();
        dato->SetDataSource(&db.complaintSource);
        dato->SetDataField(QStringLiteral("varseldato"));
        nr->SetDataSource(&db.complaintSource);
        nr->SetDataField(QStringLiteral("ordrenr"));
        f.show();
        FailureRecorder watch;
        // A date typed without a year gets the current one, so the expected values are worked out
        // from today. For "24.12.26" the century comes from FullYearOf, which keeps the case valid
        // in later years.
        const int year = QDate::currentDate().year();
        const struct {
            const char *typed;
            QDate date;
        } cases[] = {
            {"1.12", QDate(year, 12, 1)},
            {"24.12.26", QDate(FullYearOf(26, year), 12, 24)},
            {"05.03.2007", QDate(2007, 3, 5)},
            {"2011-01-31", QDate(2011, 1, 31)},
        };
        // Every round replaces the whole text and clicks into the other control, which makes the
        // date control write. Afterwards it shows the field's value in full form, whatever was
        // typed: "2011-01-31" becomes "31.01.2011".
        for (const auto &c : cases) {
            dato->setFocus();
            QTest::keyClick(dato, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(dato, QString::fromLatin1(c.typed));
            QTest::mouseClick(nr, Qt::LeftButton);
            QCOMPARE(db.complaint->FieldByName(QStringLiteral("varseldato"))->AsDateTime().date(), c.date);
            QCOMPARE(dato->text(), c.date.toString(QStringLiteral("dd.MM.yyyy")));
        }

        QCOMPARE(watch.errors.size(), 0);

        // A day the calendar does not have is reported; the typed text stays to be put right.
        dato->setFocus();
        // April has 30 days, so "31.4.26" is well formed but names no day.
        QTest::keyClick(dato, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(dato, QStringLiteral("31.4.26"));
        QTest::mouseClick(nr, Qt::LeftButton);
        QTRY_COMPARE(watch.errors.size(), 1);
        QCOMPARE(watch.errors.first().heading, QStringLiteral("'31.4.26' er ikke en gyldig dato"));
        QTRY_COMPARE(f.window.focusWidget(), dato);
        QCOMPARE(dato->text(), QStringLiteral("31.4.26"));
        // The field keeps the date from the last accepted case, 31 January 2011.
        QCOMPARE(db.complaint->FieldByName(QStringLiteral("varseldato"))->AsDateTime().date(), QDate(2011, 1, 31));
        // Put right, it goes in. (The window system gives the window back after the error
        // window; the offscreen platform has to be told.)
        f.window.activateWindow();
        QTRY_COMPARE(QApplication::focusWidget(), dato);
        // Home and Right put the cursor after the 3, Delete takes the 1 away and the typed 0
        // replaces it: "31.4.26" becomes "30.4.26".
        QTest::keyClick(dato, Qt::Key_Home);
        QTest::keyClick(dato, Qt::Key_Right);
        QTest::keyClick(dato, Qt::Key_Delete);
        QTest::keyClicks(dato, QStringLiteral("0"));
        QTest::mouseClick(nr, Qt::LeftButton);
        QCOMPARE(db.complaint->FieldByName(QStringLiteral("varseldato"))->AsDateTime().date(),
                 QDate(FullYearOf(26, year), 4, 30));
        // Still the one report from before: the corrected date was accepted without another.
        QCOMPARE(watch.errors.size(), 1);
    }

    void comboTakesTypedAndPickedTexts()
    {
        BoundDb db(2);
        QVERIFY(db.ok);
        Form f;
        auto *combo = f.add<DBComboBox>();
        auto *other = f.add<QLineEdit>();
        // "Firma 1" stands at index 1, which is the index expected for the first complaint below.
        combo->addItems({QStringLiteral("Bygg"), QStringLiteral("Firma 1"), QStringLiteral("Elektro")});
        combo->SetDataSource(&db.complaintSource);
        combo->SetDataField(QStringLiteral("kunde"));
        f.show();
        QCOMPARE(combo->currentText(), QStringLiteral("Firma 1"));
        QCOMPARE(combo->currentIndex(), 1);
        QVERIFY(db.complaint->Next());
        QCOMPARE(combo->currentText(), QStringLiteral("Firma 2"));   // a text outside the list
        QCOMPARE(combo->currentIndex(), -1);
        // Picking writes at once, into a record put into edit state for it.
        combo->setFocus();
        // With no entry selected, Down goes to the first one, "Bygg".
        QTest::keyClick(combo, Qt::Key_Down);
        QCOMPARE(db.complaint->State(), TableState::Edit);
        QCOMPARE(complaintText(db, "kunde"), QStringLiteral("Bygg"));
        // Typed text goes in when the focus leaves.
        combo->lineEdit()->selectAll();
        QTest::keyClicks(combo, QStringLiteral("Rør"));
        // Unlike a pick, typing leaves the field alone until the focus goes: it still has the
        // picked text.
        QCOMPARE(complaintText(db, "kunde"), QStringLiteral("Bygg"));
        QTest::mouseClick(other, Qt::LeftButton);
        QCOMPARE(complaintText(db, "kunde"), QStringLiteral("Rør"));
        QVERIFY(db.complaint->Post());
        QCOMPARE(db.stored(2, QStringLiteral("kunde")).toString(), QStringLiteral("Rør"));
        // A record that cannot be edited takes neither.
        combo->SetDBReadOnly(true);
        // The post has put the record back into browse state, so a key that got through would show
        // as a change to edit state.
        combo->setFocus();
        QTest::keyClick(combo, Qt::Key_Down);
        QTest::keyClicks(combo, QStringLiteral("x"));
        QCOMPARE(db.complaint->State(), TableState::Browse);
        QCOMPARE(combo->currentText(), QStringLiteral("Rør"));
    }

    void memoKeepsLinesAndWritesBeforePost()
    {
        BoundDb db(2);
        QVERIFY(db.ok);
        Form f;
        auto *memo = f.add<DBMemo>();
        auto *nav = f.add<DBNavigator>();
        memo->SetDataSource(&db.complaintSource);
        memo->SetDataField(QStringLiteral("tiltak"));
        nav->SetDataSource(&db.complaintSource);
        f.show();
        QCOMPARE(memo->toPlainText(), QStringLiteral("Tiltak 1\nlinje 2"));
        memo->setFocus();
        // Ctrl+End goes to the end of the whole text. End alone would stop at the end of the first
        // line, and the new line would land in the middle.
        QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
        // A line break is a change like any other, so this key alone has to put the record into
        // edit state.
        QTest::keyClick(memo, Qt::Key_Return);
        QCOMPARE(db.complaint->State(), TableState::Edit);
        QTest::keyClicks(memo, QStringLiteral("linje 3"));
        // Tab leaves the memo instead of going into the text.
        QTest::mouseClick(nav->Button(DBNavigator::nbPost), Qt::LeftButton);
        // Browse state shows that the post went through. The text compared next shows that the
        // memo had handed over its last line first.
        QCOMPARE(db.complaint->State(), TableState::Browse);
        QCOMPARE(db.stored(1, QStringLiteral("tiltak")).toString(), QStringLiteral("Tiltak 1\nlinje 2\nlinje 3"));
        QVERIFY(db.complaint->Next());
        QCOMPARE(memo->toPlainText(), QStringLiteral("Tiltak 2\nlinje 2"));
        QVERIFY(memo->tabChangesFocus());
    }

    // The first key on a record that is only browsed puts it into edit state and then acts
    // as in a plain line: it replaces a selection and lands at the cursor.
    void firstKeyOnABrowsedRecordActsAsInAPlainLine_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("field");
        // The enum is carried as an int and cast back in the test.
        QTest::addColumn<int>("prep");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("key");   // pressed instead when nothing is typed
        QTest::addColumn<QString>("expected");
        // Makes a row that types text. The key column is 0 and is not looked at, since the test
        // goes by whether the typed text is empty.
        auto type = [](const char *control, const char *field, Prep prep, const char *typed, const char *expected) {
            QTest::addRow("%s %s, %s: type", control, field, prepName(prep))
                << control << field << int(prep) << QString::fromUtf8(typed) << 0 << QString::fromUtf8(expected);
        };
        // Makes a row for a single editing key. The typed text is left empty, which tells the test
        // to press the key instead.
        auto press = [](const char *control, const char *field, Prep prep, Qt::Key key, const char *expected) {
            QTest::addRow("%s %s, %s: %s", control, field, prepName(prep), key == Qt::Key_Delete ? "Delete" : "Backspace")
                << control << field << int(prep) << QString() << int(key) << QString::fromUtf8(expected);
        };
        // kunde is "Firma 1", varseldato 01.02.2026, ordrenr 10.
        for (const char *c : {"edit", "combo"}) {
            // Traced on "Firma 1": with the cursor after two, x lands between "Fi" and "rma 1".
            // The part selected is "irm", so y leaves "F", "y" and "a 1", and Backspace or Delete
            // leaves "Fa 1".
            type(c, "kunde", Prep::SelectAll, "Per Selger", "Per Selger");
            type(c, "kunde", Prep::TabIn, "Siv Salg", "Siv Salg");
            type(c, "kunde", Prep::CursorAfter2, "x", "Fixrma 1");
            type(c, "kunde", Prep::SelectPart, "y", "Fya 1");
            press(c, "kunde", Prep::SelectPart, Qt::Key_Backspace, "Fa 1");
            press(c, "kunde", Prep::SelectPart, Qt::Key_Delete, "Fa 1");
            press(c, "kunde", Prep::SelectAll, Qt::Key_Backspace, "");
        }
        type("edit", "varseldato", Prep::SelectAll, "24.12.2026", "24.12.2026");
        // ordrenr shows "10.00" and is edited as "10".
        type("edit", "ordrenr", Prep::TabIn, "25", "25");
        // The grid's editor opens with its text selected and edits the record as it opens.
        type("grid", "kunde", Prep::OpenEditor, "Per Selger", "Per Selger");
        press("grid", "kunde", Prep::OpenEditor, Qt::Key_Delete, "");
    }
    void firstKeyOnABrowsedRecordActsAsInAPlainLine()
    {
        QFETCH(QString, control);
        QFETCH(QString, field);
        QFETCH(int, prep);
        QFETCH(QString, typed);
        QFETCH(int, key);
        QFETCH(QString, expected);
        BoundDb db(2);
        QVERIFY(db.ok);
        // The date is posted before any control exists, so the record is back in browse state when
        // the first key arrives.
        QVERIFY(db.complaint->Edit());
        QVERIFY(db.complaint->FieldByName(QStringLiteral("varseldato"))->SetAsString(QStringLiteral("01.02.2026")));
        QVERIFY(db.complaint->Post());
        // The format makes shown and edited text differ, 10.00 against 10, so a key that only
        // added to the shown text would be found out.
        db.complaint->FieldByName(QStringLiteral("ordrenr"))->SetDisplayFormat(QStringLiteral("0.00"));
        FailureRecorder watch;
        Form f;
        auto *before = f.add<QLineEdit>();
        QWidget *bound = nullptr;
        DBGrid *grid = nullptr;
        if (control == QLatin1String("edit")) {
            auto *e = f.add<DBEdit>();
            e->SetDataSource(&db.complaintSource);
            e->SetDataField(field);
            bound = e;
        } else if (control == QLatin1String("combo")) {
            auto *c = f.add<DBComboBox>();
            c->addItems({QStringLiteral("Bygg"), QStringLiteral("Firma 1")});
            c->SetDataSource(&db.complaintSource);
            c->SetDataField(field);
            bound = c;
        } else {
            grid = f.add<DBGrid>();
            grid->SetDataSource(&db.complaintSource);
            grid->SetColumns({{QStringLiteral("id")}, {field}});
            bound = grid;
        }
        f.show();

        // Looks up the focused widget again for each key, because a key can move the focus: Tab
        // goes to the next control and F2 opens the grid's editor.
        auto keys = [](std::initializer_list<QPair<Qt::Key, Qt::KeyboardModifiers>> list) {
            for (const auto &[k, m] : list)
                QTest::keyClick(QApplication::focusWidget(), k, m);
        };
        const Qt::KeyboardModifiers none = Qt::NoModifier;
        // The plain line edit was added just before the bound control, so one Tab from there
        // enters it the way a user does, with its text selected.
        if (Prep(prep) == Prep::TabIn) {
            before->setFocus();
            keys({{Qt::Key_Tab, none}});
        } else {
            bound->setFocus();
        }
        QTRY_VERIFY(bound->hasFocus());
        switch (Prep(prep)) {
        case Prep::SelectAll:
            keys({{Qt::Key_A, Qt::ControlModifier}});
            break;
        case Prep::CursorAfter2:
            keys({{Qt::Key_Home, none}, {Qt::Key_Right, none}, {Qt::Key_Right, none}});
            break;
        case Prep::SelectPart:
            // Right once passes the F, and three steps with Shift then select "irm".
            keys({{Qt::Key_Home, none}, {Qt::Key_Right, none}, {Qt::Key_Right, Qt::ShiftModifier},
                  {Qt::Key_Right, Qt::ShiftModifier}, {Qt::Key_Right, Qt::ShiftModifier}});
            break;
        case Prep::OpenEditor:
            // Column 0 is id and column 1 the field under test.
            grid->setCurrentIndex(grid->model()->index(0, 1));
            keys({{Qt::Key_F2, none}});
            break;
        case Prep::TabIn:
            break;
        }
        // The grid is left out because its editor puts the record into edit state on opening,
        // before any key is typed.
        if (Prep(prep) != Prep::OpenEditor)
            QCOMPARE(db.complaint->State(), TableState::Browse);

        if (!typed.isEmpty()) {
            // One character at a time, each sent to the widget that has the focus at that moment,
            // so text lost or selected again after the first key would show in the result.
            for (QChar c : typed)
                QTest::keyClicks(QApplication::focusWidget(), QString(c));
        } else {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        }
        QCOMPARE(db.complaint->State(), TableState::Edit);
        QString shown;
        // The combo box has the focus itself and is asked for its text. In the other cases the
        // focused widget is a line edit, either the bound control or the grid's editor.
        if (const auto *combo = qobject_cast<DBComboBox *>(bound))
            shown = combo->currentText();
        else
            shown = qobject_cast<QLineEdit *>(QApplication::focusWidget())->text();
        QCOMPARE(shown, expected);

        // What was typed is what goes into the record.
        if (grid) {
            // The editor hands its text over after the key has been handled.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QTRY_COMPARE(db.complaint->FieldByName(field)->Text(), expected);
        }
        // The edit and the combo box have not lost the focus, so their text goes in as part of
        // this post. The grid's text is already in the field.
        QVERIFY(db.complaint->Post());
        QCOMPARE(db.complaint->FieldByName(field)->Text(), expected);
        QCOMPARE(watch.errors.size(), 0);
    }

    // A text field takes as many characters as its size, an emoji counting as one: typing
    // stops at the limit, a paste takes the characters that fit, none is cut in half.
    void textFieldsTakeAsManyCharactersAsTheirSize_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("start");
        QTest::addColumn<bool>("atStart");   // the cursor at the start instead of the end
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("paste");
        QTest::addColumn<QString>("expected");
        // Four bytes of UTF-8 make one character but two QChars, so a limit counted with
        // QString::size() would see 51 in 49 letters and one emoji, where the field counts 50.
        const QString e = QString::fromUtf8("\xF0\x9F\x98\x80");
        auto x = [](int n) { return QString(n, QLatin1Char('x')); };
        // kunde holds 50 characters.
        for (const char *c : {"edit", "combo", "grid"}) {
            auto row = [&](const char *what, const QString &start, bool atStart, const QString &typed, bool paste,
                           const QString &expected) {
                QTest::addRow("%s: %s", c, what) << QString::fromLatin1(c) << start << atStart << typed << paste << expected;
            };
            // 49 letters and the emoji make exactly 50, so it fits. The next row starts from that
            // full text, and its letter is refused.
            row("emoji in the last place", x(49), false, e, false, x(49) + e);
            row("no place for a letter after the emoji", x(49) + e, false, QStringLiteral("z"), false, x(49) + e);
            row("no place for an emoji", x(50), false, e + QStringLiteral("z"), false, x(50));
            // 25 + 1 + 24 is 50 characters. A key at the start of a full field is refused, and
            // nothing is pushed out at the end to make room.
            row("full, typed at the start", x(25) + e + x(24), true, QStringLiteral("a"), false, x(25) + e + x(24));
            // 46 letters and an emoji take 47 places, leaving three. The pasted three emojis fill
            // them and the x is dropped.
            row("paste takes what fits", x(46) + e, false, e + e + e + QStringLiteral("x"), true, x(46) + e + e + e + e);
            // Three places are free again: "ab" and the emoji go in and "cd" is lost. The 47
            // letters already there are kept whole.
            row("paste at the start loses its own end", x(47), true, QStringLiteral("ab") + e + QStringLiteral("cd"), true,
                QStringLiteral("ab") + e + x(47));
        }
    }
    void textFieldsTakeAsManyCharactersAsTheirSize()
    {
        QFETCH(QString, control);
        QFETCH(QString, start);
        QFETCH(bool, atStart);
        QFETCH(QString, typed);
        QFETCH(bool, paste);
        QFETCH(QString, expected);
        BoundDb db(2);
        QVERIFY(db.ok);
        QVERIFY(db.complaint->Edit());
        QVERIFY(db.complaint->FieldByName(QStringLiteral("kunde"))->SetAsString(start));
        QVERIFY(db.complaint->Post());
        // Makes sure that the field took the starting text uncut, so any shortening found later is
        // due to the control.
        QCOMPARE(complaintText(db, "kunde"), start);
        FailureRecorder watch;
        Form f;
        QWidget *bound = nullptr;
        DBGrid *grid = nullptr;
        if (control == QLatin1String("edit")) {
            auto *w = f.add<DBEdit>();
            w->SetDataSource(&db.complaintSource);
            w->SetDataField(QStringLiteral("kunde"));
            bound = w;
        } else if (control == QLatin1String("combo")) {
            auto *w = f.add<DBComboBox>();
            w->addItems({QStringLiteral("Bygg")});
            w->SetDataSource(&db.complaintSource);
            w->SetDataField(QStringLiteral("kunde"));
            bound = w;
        } else {
            grid = f.add<DBGrid>();
            grid->SetDataSource(&db.complaintSource);
            grid->SetColumns({{QStringLiteral("id")}, {QStringLiteral("kunde")}});
            bound = grid;
        }
        f.show();
        bound->setFocus();
        QTRY_VERIFY(bound->hasFocus());
        if (grid) {
            grid->setCurrentIndex(grid->model()->index(0, 1));
            QTest::keyClick(grid, Qt::Key_F2);
        }
        // Besides placing the cursor, this key drops the selection. The grid's editor opens with
        // its text selected, and the input would otherwise replace it.
        QTest::keyClick(QApplication::focusWidget(), atStart ? Qt::Key_Home : Qt::Key_End);
        if (paste) {
            // The paste goes through the clipboard and Ctrl+V, so the whole text reaches the
            // control in one piece and not as single keys.
            QGuiApplication::clipboard()->setText(typed);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
        } else {
            // One key a character, with the character's text, as a keyboard sends an emoji.
            for (char32_t c : typed.toUcs4())
                QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown,
                                    QString::fromUcs4(&c, 1), Qt::NoModifier);
        }
        QString shown;
        if (const auto *combo = qobject_cast<DBComboBox *>(bound))
            shown = combo->currentText();
        else
            shown = qobject_cast<QLineEdit *>(QApplication::focusWidget())->text();
        QCOMPARE(shown, expected);
        // Return closes the editor and hands its text to the field. In rows where nothing fitted,
        // expected equals start, and the wait ends at once.
        if (grid) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QTRY_COMPARE(complaintText(db, "kunde"), expected);
        } else if (expected != start) {
            // Asked only where the text has changed. For a refused key the row says nothing about
            // the state.
            QCOMPARE(db.complaint->State(), TableState::Edit);
        }
        // Must succeed in every row, also where the input was refused and there is nothing new to
        // store.
        QVERIFY(db.complaint->Post());
        QCOMPARE(db.stored(1, QStringLiteral("kunde")).toString(), expected);
        QCOMPARE(watch.errors.size(), 0);
    }

    void checkBoxOnBooleanAndTextFields_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("shown");
        QTest::newRow("checked text") << "Ja" << int(Qt::Checked);
        QTest::newRow("second checked text") << "j" << int(Qt::Checked);
        QTest::newRow("unchecked text") << "Nei" << int(Qt::Unchecked);
        // A text in neither list, like the empty one below, shows as the grey third state and not
        // as unchecked.
        QTest::newRow("unknown text") << "kanskje" << int(Qt::PartiallyChecked);
        QTest::newRow("empty") << "" << int(Qt::PartiallyChecked);
    }
    void checkBoxOnBooleanAndTextFields()
    {
        QFETCH(QString, stored);
        QFETCH(int, shown);
        BoundDb db(1);
        QVERIFY(db.ok);
        Form f;
        auto *text = f.add<DBCheckBox>();
        auto *flag = f.add<DBCheckBox>();
        text->setText(QStringLiteral("Fakturert"));
        flag->setText(QStringLiteral("Kunde"));
        text->SetDataSource(&db.complaintSource);
        text->SetDataField(QStringLiteral("fakturanr"));
        // The semicolon separates texts that all count as checked. The row "j" shows that case
        // does not matter, and the first text, "Ja", is the one written back.
        text->SetValueChecked(QStringLiteral("Ja;J"));
        text->SetValueUnchecked(QStringLiteral("Nei"));
        // Needed for the third state, which the rows with unknown and empty text expect.
        text->SetAllowGrayed(true);
        flag->SetDataSource(&db.firmaSource);
        flag->SetDataField(QStringLiteral("Kunde"));
        f.show();
        QVERIFY(db.complaint->Edit());
        // The row's text is put in through the table and posted, so the box has to follow a change
        // that it did not make itself.
        QVERIFY(db.complaint->FieldByName(QStringLiteral("fakturanr"))->SetAsString(stored));
        QVERIFY(db.complaint->Post());
        QCOMPARE(int(text->checkState()), shown);
        // A click writes the first text of the other state.
        QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(8, text->height() / 2));
        QCOMPARE(db.complaint->State(), TableState::Edit);
        // A checked box goes to "Nei". An unchecked or grey one goes to "Ja", so one click is
        // enough to leave the grey state.
        QCOMPARE(complaintText(db, "fakturanr"), shown == Qt::Checked ? QStringLiteral("Nei") : QStringLiteral("Ja"));
        QCOMPARE(text->checkState(), shown == Qt::Checked ? Qt::Unchecked : Qt::Checked);

        // A boolean field: its value, and a click edits and writes it.
        QCOMPARE(flag->checkState(), Qt::Checked);
        // The click goes near the left edge, where the box is drawn. The control is as wide as the
        // window, and its middle may lie outside the part that reacts.
        QTest::mouseClick(flag, Qt::LeftButton, {}, QPoint(8, flag->height() / 2));
        QCOMPARE(db.firma->State(), TableState::Edit);
        QCOMPARE(db.firma->FieldByName(QStringLiteral("Kunde"))->AsBoolean(), false);
        // Cancel takes the written false back, and the box has to return to checked with it.
        QVERIFY(db.firma->Cancel());
        QCOMPARE(flag->checkState(), Qt::Checked);
        // A table that cannot be edited keeps the box as it was.
        flag->SetDBReadOnly(true);
        QTest::mouseClick(flag, Qt::LeftButton, {}, QPoint(8, flag->height() / 2));
        QCOMPARE(flag->checkState(), Qt::Checked);
        QCOMPARE(db.firma->State(), TableState::Browse);
    }

    void navigatorButtonsFollowPositionAndState()
    {
        BoundDb db(3);
        QVERIFY(db.ok);
        Form f;
        auto *nav = f.add<DBNavigator>();
        nav->SetDataSource(&db.complaintSource);
        f.show();
        using N = DBNavigator;
        // Writes the state of the buttons as one character each, in the order of the enum, so a
        // single comparison covers the whole row.
        auto enabled = [&] {
            QString s;
            for (int i = 0; i < N::ButtonCount; ++i)
                s += nav->Button(N::NavigateBtn(i))->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
            return s;
        };
        auto click = [&](N::NavigateBtn b) { QTest::mouseClick(nav->Button(b), Qt::LeftButton); };
        // first prior next last insert delete edit post cancel refresh
        QCOMPARE(enabled(), QStringLiteral("0011111001"));
        click(N::nbNext);
        QCOMPARE(currentId(db), 2);
        QCOMPARE(enabled(), QStringLiteral("1111111001"));
        click(N::nbLast);
        QCOMPARE(currentId(db), 3);
        QCOMPARE(enabled(), QStringLiteral("1100111001"));
        click(N::nbPrior);
        QCOMPARE(currentId(db), 2);
        click(N::nbEdit);
        QCOMPARE(db.complaint->State(), TableState::Edit);
        // From the fifth button on, edit state turns edit off and post and cancel on. Insert,
        // delete and refresh stay on.
        QCOMPARE(enabled().mid(4), QStringLiteral("110111"));
        QVERIFY(db.complaint->FieldByName(QStringLiteral("kunde"))->SetAsString(QStringLiteral("Endret")));
        click(N::nbCancel);
        QCOMPARE(db.complaint->State(), TableState::Browse);
        // The table is still on complaint 2, and Cancel has thrown the changed name away.
        QCOMPARE(complaintText(db, "kunde"), QStringLiteral("Firma 2"));
        click(N::nbInsert);
        QCOMPARE(db.complaint->State(), TableState::Insert);
        QVERIFY(db.complaint->FieldByName(QStringLiteral("kunde"))->SetAsString(QStringLiteral("Ny")));
        click(N::nbPost);
        QCOMPARE(db.complaint->State(), TableState::Browse);
        // The three records from the fixture and the new one, counted in the database after the
        // post.
        QCOMPARE(db.storedCount(), 4);
        click(N::nbFirst);
        QCOMPARE(currentId(db), 1);
        QCOMPARE(enabled().left(2), QStringLiteral("00"));

        // Hints, shown only when asked for; the flat look.
        QVERIFY(nav->Button(N::nbFirst)->toolTip().isEmpty());
        // One hint for each button in enum order, so the list must have as many entries as there
        // are buttons.
        const QStringList hints{"Første", "Forrige", "Neste", "Siste", "Ny", "Slett", "Rediger", "Lagre",
                                "Avbryt redigering", "Oppfrisk"};
        nav->SetHints(hints);
        nav->SetShowHint(true);
        for (int i = 0; i < N::ButtonCount; ++i)
            QCOMPARE(nav->Button(N::NavigateBtn(i))->toolTip(), hints[i]);
        nav->SetFlat(true);
        QVERIFY(nav->Button(N::nbRefresh)->autoRaise());
    }

    void navigatorDeleteAndBeforeAction()
    {
        BoundDb db(4);
        QVERIFY(db.ok);
        Form f;
        auto *nav = f.add<DBNavigator>();
        nav->SetDataSource(&db.complaintSource);
        f.show();
        using N = DBNavigator;
        // Both are captured by reference: the test can change the answer between clicks without
        // setting a new hook, and can count how often it was asked.
        int asked = 0;
        bool answer = false;
        nav->OnConfirmDelete = [&] { ++asked; return answer; };
        QTest::mouseClick(nav->Button(N::nbDelete), Qt::LeftButton);
        QCOMPARE(asked, 1);
        // The answer was no, so the question was put but all four records are still there.
        QCOMPARE(db.storedCount(), 4);
        answer = true;
        QTest::mouseClick(nav->Button(N::nbDelete), Qt::LeftButton);
        QCOMPARE(db.storedCount(), 3);
        // With complaint 1 gone, the table stands on the one that followed it.
        QCOMPARE(currentId(db), 2);
        nav->SetConfirmDelete(false);
        QTest::mouseClick(nav->Button(N::nbDelete), Qt::LeftButton);
        // Still two from the clicks before: with confirmation off, the record goes without the
        // hook being called.
        QCOMPARE(asked, 2);
        QCOMPARE(db.storedCount(), 2);

        // The hook sees every button first, with the table still where it was, and may stop it.
        QList<N::NavigateBtn> seen;
        QList<int> idsSeen;
        // Notes the button and the current record before anything has happened. For insert it
        // calls Abort, which stops the action from inside the hook.
        nav->BeforeAction = [&](N::NavigateBtn b) {
            seen << b;
            idsSeen << currentId(db);
            if (b == N::nbInsert)
                Abort();
        };
        QList<N::NavigateBtn> clicked;
        QObject::connect(nav, &DBNavigator::Click, [&](N::NavigateBtn b) { clicked << b; });
        QTest::mouseClick(nav->Button(N::nbNext), Qt::LeftButton);
        QTest::mouseClick(nav->Button(N::nbInsert), Qt::LeftButton);
        QCOMPARE(seen, (QList<N::NavigateBtn>{N::nbNext, N::nbInsert}));
        // Complaints 1 and 2 have been deleted, so the table is on 3 when Next is clicked and on 4
        // when Insert is.
        QCOMPARE(idsSeen, (QList<int>{3, 4}));
        // Click is sent only for an action that was carried out, so the stopped insert is missing.
        QCOMPARE(clicked, (QList<N::NavigateBtn>{N::nbNext}));
        QCOMPARE(db.complaint->State(), TableState::Browse);
    }

    void everyControlOnASourceFollowsAMoveInAnyOfThem()
    {
        BoundDb db(30);
        QVERIFY(db.ok);
        Form f;
        auto *nav = f.add<DBNavigator>();
        auto *grid = f.add<DBGrid>();
        auto *grid2 = f.add<DBGrid>();
        auto *edit = f.add<DBEdit>();
        auto *memo = f.add<DBMemo>();
        // Two grids share the source, so the test also covers a move made in one grid that the
        // other has to follow.
        for (DBGrid *g : {grid, grid2}) {
            g->SetDataSource(&db.complaintSource);
            g->SetColumns({{QStringLiteral("id")}, {QStringLiteral("kunde")}});
        }
        nav->SetDataSource(&db.complaintSource);
        edit->SetDataSource(&db.complaintSource);
        edit->SetDataField(QStringLiteral("id"));
        memo->SetDataSource(&db.complaintSource);
        memo->SetDataField(QStringLiteral("tiltak"));
        f.show();
        // Checks the table and all the controls that show a record at once. The ids run from 1
        // without gaps, so complaint id stands in row id - 1.
        auto check = [&](int id) {
            QCOMPARE(currentId(db), id);
            QCOMPARE(edit->text(), QString::number(id));
            QCOMPARE(memo->toPlainText(), QStringLiteral("Tiltak %1\nlinje 2").arg(id));
            QCOMPARE(grid->currentIndex().row(), id - 1);
            QCOMPARE(grid2->currentIndex().row(), id - 1);
        };
        QTest::mouseClick(nav->Button(DBNavigator::nbLast), Qt::LeftButton);
        check(30);
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Up);
        check(29);
        // Row 26 counted from 0 is complaint 27. The click is in the second grid, after the key in
        // the first.
        QTest::mouseClick(grid2->viewport(), Qt::LeftButton, {}, grid2->visualRect(grid2->model()->index(26, 1)).center());
        check(27);
        // Frozen controls catch up when they are released.
        db.complaint->DisableControls();
        // Two moves while the controls are frozen lead to complaint 2. The edit still shows 27,
        // and the release has to bring all of them to the final record.
        QVERIFY(db.complaint->First());
        QVERIFY(db.complaint->Next());
        QCOMPARE(edit->text(), QStringLiteral("27"));
        db.complaint->EnableControls();
        check(2);
    }

    void lookupListPositionsPicksAndClosesUp()
    {
        BoundDb db(3);
        QVERIFY(db.ok);
        Form f;
        auto *kunde = f.add<DBLookupComboBox>();
        auto *saks = f.add<DBLookupComboBox>();
        kunde->SetDataSource(&db.complaintSource);
        kunde->SetDataField(QStringLiteral("kunde"));
        kunde->SetListSource(&db.firmaSource);
        // Here key and shown text are the same field, so the complaint stores the company's name
        // itself. The other box stores the initials and shows the name.
        kunde->SetKeyField(QStringLiteral("Navn"));
        kunde->SetListField(QStringLiteral("Navn"));
        saks->SetDataSource(&db.complaintSource);
        saks->SetDataField(QStringLiteral("saksbehandler"));
        saks->SetListSource(&db.personSource);
        saks->SetKeyField(QStringLiteral("INITIALER"));
        saks->SetListField(QStringLiteral("NAVN;INITIALER"));
        saks->SetDropDownWidth(250);
        f.show();
        QCOMPARE(kunde->DisplayValue(), QStringLiteral("Firma 1"));
        // The fixture does not fill in a case handler, so there is no key to look up and nothing
        // to show.
        QVERIFY(saks->DisplayValue().isEmpty());

        // Each close-up, with the record as it is when the handler runs.
        QList<QPair<QString, TableState>> closeUps;
        // Reading the field and the state inside the handler is what proves the order: a pick
        // written only after the signal would be noted with the old name.
        QObject::connect(kunde, &DBLookupComboBox::CloseUp, [&] {
            closeUps.append({complaintText(db, "kunde"), db.complaint->State()});
        });

        // Opening moves the company table to the stored company.
        QVERIFY(db.complaint->Next());   // Firma 2
        kunde->setFocus();
        QTest::keyClick(kunde, Qt::Key_Down, Qt::AltModifier);
        QVERIFY(kunde->ListVisible());
        QCOMPARE(db.firma->FieldByName(QStringLiteral("Navn"))->AsString(), QStringLiteral("Firma 2"));
        // The rows count from 0, so "Firma 2" is row 1.
        QCOMPARE(kunde->ListGrid()->currentIndex().row(), 1);
        // Esc closes without a pick; the company table stays on the stored company.
        QTest::keyClick(kunde->ListGrid(), Qt::Key_Escape);
        QVERIFY(!kunde->ListVisible());
        // The signal comes even when nothing was picked. The record is then unchanged and still
        // only browsed.
        QCOMPARE(closeUps, (QList<QPair<QString, TableState>>{{QStringLiteral("Firma 2"), TableState::Browse}}));
        QCOMPARE(db.firma->FieldByName(QStringLiteral("Navn"))->AsString(), QStringLiteral("Firma 2"));

        // A click on a company picks it: stored before the close-up, record put into edit.
        kunde->DropDown();
        DBGrid *list = kunde->ListGrid();
        // Row 3 is "Firma 4", whose Nr is 12000 + 4. The company table ends up on the picked
        // company, so its other fields can be read from there.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(3, 0)).center());
        QVERIFY(!kunde->ListVisible());
        QCOMPARE(closeUps.size(), 2);
        QCOMPARE(closeUps[1], qMakePair(QStringLiteral("Firma 4"), TableState::Edit));
        QCOMPARE(db.firma->FieldByName(QStringLiteral("Nr"))->AsInteger(), 12004);
        QCOMPARE(kunde->DisplayValue(), QStringLiteral("Firma 4"));
        QCOMPARE(QApplication::focusWidget(), kunde);

        // Keys in the list move the list table; Enter picks. The box shows the first list
        // column of the picked key.
        saks->setFocus();
        saks->DropDown();
        QCOMPARE(saks->ListGrid()->window()->width(), 250);
        QCOMPARE(saks->ListGrid()->model()->columnCount(), 2);
        // Ctrl+Home goes to the first employee, AB, whatever row the list opened on, so Down
        // surely reaches CD.
        QTest::keyClick(saks->ListGrid(), Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClick(saks->ListGrid(), Qt::Key_Down);
        QCOMPARE(db.person->FieldByName(QStringLiteral("INITIALER"))->AsString(), QStringLiteral("CD"));
        QTest::keyClick(saks->ListGrid(), Qt::Key_Return);
        // The key goes into the complaint, while the box shows the name that belongs to it.
        QCOMPARE(complaintText(db, "saksbehandler"), QStringLiteral("CD"));
        QCOMPARE(saks->DisplayValue(), QStringLiteral("Carl Dahl"));
        // One post stores both picks, the company and the case handler, since they were made in
        // the same edit of complaint 2.
        QVERIFY(db.complaint->Post());
        QCOMPARE(db.stored(2, QStringLiteral("kunde")).toString(), QStringLiteral("Firma 4"));
        QCOMPARE(db.stored(2, QStringLiteral("saksbehandler")).toString(), QStringLiteral("CD"));
        // Another complaint shows its own (empty) case handler; the first again its own.
        QVERIFY(db.complaint->Next());
        QVERIFY(saks->DisplayValue().isEmpty());
        QVERIFY(db.complaint->Prior());
        QCOMPARE(saks->DisplayValue(), QStringLiteral("Carl Dahl"));

        // A stored name that matches no company leaves the company table where it stands.
        QVERIFY(db.complaint->Edit());
        // This name is written but never posted, so the Cancel further down brings "Firma 4" back.
        QVERIFY(db.complaint->FieldByName(QStringLiteral("kunde"))->SetAsString(QStringLiteral("Ukjent")));
        // Puts the company table on a known record, so that a move made by opening the list would
        // be seen.
        QVERIFY(db.firma->First());
        // Opened and closed from code, as the register buttons do: the box has the focus when
        // its close-up runs.
        QWidget *focusAtCloseUp = nullptr;
        // A second handler on the same signal. The first is still connected, which is why the
        // number of close-ups goes on to three.
        QObject::connect(kunde, &DBLookupComboBox::CloseUp, [&] { focusAtCloseUp = QApplication::focusWidget(); });
        kunde->setFocus();
        kunde->DropDown();
        // False closes without picking, as Esc does.
        kunde->CloseList(false);
        QCOMPARE(db.firma->FieldByName(QStringLiteral("Navn"))->AsString(), QStringLiteral("Firma 1"));
        QCOMPARE(closeUps.size(), 3);
        QCOMPARE(focusAtCloseUp, kunde);
        // Opened on a stored company, the register is there after closing.
        QVERIFY(db.complaint->Cancel());
        kunde->DropDown();
        kunde->CloseList(false);
        QCOMPARE(db.firma->FieldByName(QStringLiteral("Navn"))->AsString(), QStringLiteral("Firma 4"));
    }
};

// The test class is declared in this source file, so its moc output has to be included below.
QTEST_MAIN(BoundControlsTest)
#include "wtest_boundcontrols.moc"
