#pragma once
// The record window's part for learning from the complaint: its category, cause and severity
// picked from the code lists, its cost of non-quality (credited to the customer, the internal
// hours, material and freight, recovered from the supplier) with the net cost beside them, and
// the line that warns of similar complaints of the last twelve months (same customer, supplier
// or lot, and a supplier's open complaints on one lot). It follows the complaint that is current
// on the shared cursor and stores each change at once, in the complaint's own row of
// "reklanalyse".
#include "complaintanalysis.h"

#include <QPointer>
#include <QWidget>

class DataSource;
class Field;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;
class Table;

class TAvvikAnalyse : public QWidget {
    Q_OBJECT
public:
    explicit TAvvikAnalyse(QWidget *parent = nullptr);

    // Follows the complaints of source from now on.
    void Bind(DataSource *source);

    // Controls, by list and by cost part.
    QComboBox *cbKategori = nullptr;
    QComboBox *cbArsak = nullptr;
    QComboBox *cbAlvor = nullptr;
    QLineEdit *eKreditert = nullptr;
    QLineEdit *eTimer = nullptr;
    QLineEdit *eMateriell = nullptr;
    QLineEdit *eFrakt = nullptr;
    QLineEdit *eGjenvunnet = nullptr;
    QLabel *lNetto = nullptr;
    QLabel *lLike = nullptr;       // the similar-case line; its links open the list of them
    QLabel *lMelding = nullptr;    // why the last change was refused
    QToolButton *KodeKnapp = nullptr;

    // What the panel shows of the current complaint.
    qint64 ComplaintId() const { return m_id; }
    const ComplaintClassification &Shown() const { return m_shown; }
    // The similar-case counts behind the line, by kind.
    ComplaintAnalysis::SimilarCount SimilarShown(ComplaintAnalysis::SimilarBy by) const;

    // Opens the code list window (the button beside the lookups); set by the program.
    void SetCodeListWindow(std::function<void()> show);

public slots:
    // Reads the current complaint anew: its classification, costs and similar cases.
    void Reload();
    void RefreshSimilar();
    void CodeChanged(CodeList list);
    void CostEdited(QLineEdit *edit);
    void LikeLinkActivated(const QString &link);

private:
    Table *table() const;
    DbEngine *engine() const;
    bool usable() const;
    void fillCodes(QComboBox *box, CodeList list, const QString &current);
    void showCosts();
    bool store(const ComplaintClassification &c);
    void refuse(const QString &why);

    QPointer<DataSource> m_source;
    qint64 m_id = 0;
    ComplaintClassification m_shown;
    std::array<ComplaintAnalysis::SimilarCount, 4> m_similar{};
    bool m_tablesReady = false;
    DbEngine *m_tablesOn = nullptr;
    bool m_filling = false;
    std::function<void()> m_showCodeLists;
};
