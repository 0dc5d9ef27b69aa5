/*
 * Fills a combo box whose entries carry the filter code as item data, with two fixed entries ahead
 * of the database's codes. It is filled when made and again before each popup, and keeps the fixed
 * entries when there is no connection.
 */
#include "tkategorifilter.h"

#include "complaintanalysis.h"

TKategoriFilter::TKategoriFilter(std::function<DbEngine *()> database, QWidget *parent)
    : QComboBox(parent), m_database(std::move(database))
{
    setObjectName(QStringLiteral("KategoriBox"));
    setEditable(false);
    setToolTip(QStringLiteral("Vis bare avvik med denne kategorien"));
    Refresh();
}

QString TKategoriFilter::Code() const
{
    return currentData().toString();
}

void TKategoriFilter::Refresh()
{
    const QString chosen = Code();
    clear();
    addItem(QStringLiteral("Alle kategorier"), QString());
    addItem(QStringLiteral("Ikke klassifisert"), UnclassifiedCode());
    if (DbEngine *db = m_database ? m_database() : nullptr) {
        ComplaintAnalysis a(*db);
        QList<CodeEntry> codes;
        if (a.EnsureTables() && a.Codes(CodeList::Kategori, codes))
            for (const CodeEntry &c : codes)
                addItem(c.kode + QStringLiteral(" – ") + c.tekst, c.kode);
    }
    // findData() gives -1 for a code that is gone, and qMax turns that into 0, the entry for every
    // category.
    setCurrentIndex(qMax(0, findData(chosen)));
}

void TKategoriFilter::showPopup()
{
    Refresh();
    QComboBox::showPopup();
}
