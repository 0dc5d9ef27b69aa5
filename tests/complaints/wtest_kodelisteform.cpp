// The code list window driven with clicks and keys: a new code typed in and stored, a code
// that a complaint uses refused for deleting and made inactive instead, an unused code
// deleted, and a typed code too long for the list refused with the row named.
#include "complaintanalysis.h"
#include "complaintwindowtest.h"
#include "dbengine.h"
#include "tkodelisteform.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

class CodeListWindowTest : public ComplaintWindowTest {
    Q_OBJECT

    std::unique_ptr<TKodelisteForm> m_form;

    QList<CodeEntry> codes(CodeList list)
    {
        QList<CodeEntry> out;
        ComplaintAnalysis a(*m_engine);
        a.Codes(list, out);
        return out;
    }

    // Double-clicks a cell and types into it.
    void typeInto(int row, int column, const QString &text)
    {
        QTableWidget *g = m_form->Grid;
        const QRect cell = g->visualItemRect(g->item(row, column));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, cell.center());
        QWidget *editor = QApplication::focusWidget();
        QVERIFY(editor && editor != g);
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
    }

private slots:
    void initTestCase() { startProgram(); }
    void cleanupTestCase() { stopProgram(); }

    void init()
    {
        openRegister();
        put(rekl().Def(), {{"id", 1}, {"aktiv", 1}});
        ComplaintAnalysis a(*m_engine);
        QVERIFY(a.EnsureTables());
        QVERIFY(a.SaveCode(CodeList::Arsak, {"LEV", "Leverandørfeil", true}));
        QVERIFY(a.SaveCode(CodeList::Arsak, {"MONT", "Montasje", true}));
        ComplaintClassification c;
        c.arsak = "LEV";
        QVERIFY(a.Save(1, c));
        m_form = std::make_unique<TKodelisteForm>([this] { return m_engine.get(); });
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    }

    void cleanup()
    {
        m_form.reset();
        closeRegister();
        QCOMPARE(takeModals(), QStringList());
    }

    void codesAreAddedMadeInactiveAndDeletedOnlyWhenUnused()
    {
        // Each list on its own: the causes are the second entry.
        QCOMPARE(m_form->Grid->rowCount(), 0);
        m_form->ListeBox->setFocus();
        QTest::keyClick(m_form->ListeBox, Qt::Key_Down);
        QCOMPARE(m_form->ListeBox->currentText(), QString("Årsak"));
        QCOMPARE(m_form->Grid->rowCount(), 2);
        QCOMPARE(m_form->Grid->item(0, 0)->text(), QString("LEV"));

        QTest::mouseClick(m_form->NyKnapp, Qt::LeftButton);
        QCOMPARE(m_form->Grid->rowCount(), 3);
        QTest::keyClicks(QApplication::focusWidget(), "TRANSP");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        typeInto(2, 1, "Transportskade");
        QTest::mouseClick(m_form->LagreKnapp, Qt::LeftButton);
        QCOMPARE(m_form->lMelding->text(), QString("Lagret."));
        QList<CodeEntry> list = codes(CodeList::Arsak);
        QCOMPARE(list.size(), 3);
        QCOMPARE(list[2].kode, QString("TRANSP"));
        QCOMPARE(list[2].tekst, QString("Transportskade"));
        QVERIFY(list[2].aktiv);

        // In use: refused, with the way out named.
        QTest::mouseClick(m_form->Grid->viewport(), Qt::LeftButton, {},
                          m_form->Grid->visualItemRect(m_form->Grid->item(0, 1)).center());
        QTest::mouseClick(m_form->SlettKnapp, Qt::LeftButton);
        QVERIFY2(m_form->lMelding->text().contains("er i bruk på 1 avvik"), qPrintable(m_form->lMelding->text()));
        QCOMPARE(codes(CodeList::Arsak).size(), 3);
        // Made inactive instead with a click on its box.
        QTableWidgetItem *active = m_form->Grid->item(0, 2);
        const QRect box = m_form->Grid->visualItemRect(active);
        QTest::mouseClick(m_form->Grid->viewport(), Qt::LeftButton, {}, QPoint(box.left() + 10, box.center().y()));
        QCOMPARE(active->checkState(), Qt::Unchecked);
        QTest::mouseClick(m_form->LagreKnapp, Qt::LeftButton);
        QVERIFY(!codes(CodeList::Arsak)[0].aktiv);

        // Unused: deleted.
        QTest::mouseClick(m_form->Grid->viewport(), Qt::LeftButton, {},
                          m_form->Grid->visualItemRect(m_form->Grid->item(1, 1)).center());
        QTest::mouseClick(m_form->SlettKnapp, Qt::LeftButton);
        QCOMPARE(m_form->lMelding->text(), QString("Koden MONT er slettet."));
        QCOMPARE(codes(CodeList::Arsak).size(), 2);

        // A code longer than the list keeps: refused with its row, nothing stored.
        QTest::mouseClick(m_form->NyKnapp, Qt::LeftButton);
        QTest::keyClicks(QApplication::focusWidget(), "ALTFORLANGKODE");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTest::mouseClick(m_form->LagreKnapp, Qt::LeftButton);
        QVERIFY2(m_form->lMelding->text().startsWith("Rad 3: Koden kan ha høyst 10 tegn"),
                 qPrintable(m_form->lMelding->text()));
        QCOMPARE(codes(CodeList::Arsak).size(), 2);
    }
};

QTEST_MAIN(CodeListWindowTest)
#include "wtest_kodelisteform.moc"
