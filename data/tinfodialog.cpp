/*
 * Shows the settings of one table in a modal window and, on request, an SQL script made from it.
 * The constructor only builds the widgets; the first show fills the labels through FormShow, and
 * each later choice in the combo box runs ComboBox1Change, which hides the script box or builds
 * the chosen script anew. The window works on the caller's table itself, so that table must
 * outlive it.
 */
#include "tinfodialog.h"

#include "table.h"
#include "tableexport.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

TInfoDialog::TInfoDialog(Table &table, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), m_table(&table)
{
    setWindowTitle(QStringLiteral("Database informasjon"));
    setObjectName(QStringLiteral("InfoDialog"));

    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // ComboBox1Change compares the index with Information and CreateScript and takes anything else
    // as the insert script, so the order here must match those constants.
    ComboBox1->addItems({QStringLiteral("Databaseinformasjon"), QStringLiteral("SQL Create"), QStringLiteral("SQL Insert")});
    ComboBox1->setCurrentIndex(Information);

    // Takes the member pointer by reference, so one call both creates the label and stores it. The
    // text can be selected for copying.
    auto value = [this](QLabel *&label, const char *name) {
        label = new QLabel(this);
        label->setObjectName(QLatin1String(name));
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    };
    value(Alias, "Alias");
    value(lSession, "lSession");
    value(Navn, "Navn");
    value(FilType, "FilType");
    value(emodus, "emodus");
    value(rModus, "rModus");
    value(RecordCount, "RecordCount");
    value(filterstatus, "filterstatus");
    value(filterstring, "filterstring");

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("database:"), Alias);
    form->addRow(QStringLiteral("sesjon:"), lSession);
    form->addRow(QStringLiteral("Filnavn:"), Navn);
    form->addRow(QStringLiteral("Fil-type:"), FilType);
    form->addRow(QStringLiteral("modus:"), emodus);
    // The empty caption places this value under emodus as a second line of "modus:".
    form->addRow(QString(), rModus);
    form->addRow(QStringLiteral("Antall poster:"), RecordCount);
    form->addRow(QStringLiteral("Filterstatus:"), filterstatus);
    form->addRow(QStringLiteral("Filter:"), filterstring);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setMinimumSize(520, 260);
    Memo1->hide();

    OKBtn = new QPushButton(QStringLiteral("O&k"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);

    auto *top = new QVBoxLayout(this);
    top->addWidget(ComboBox1);
    top->addLayout(form);
    top->addWidget(Memo1, 1);
    top->addLayout(buttons);
    // The window follows its contents, growing when Memo1 is shown and shrinking when it is
    // hidden.
    top->setSizeConstraint(QLayout::SetFixedSize);

    // Connected last, so that setting the start index above does not run ComboBox1Change before
    // Memo1 exists.
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, &TInfoDialog::ComboBox1Change);
    connect(OKBtn, &QPushButton::clicked, this, &TInfoDialog::OKBtnClick);
}

void TInfoDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A dialog can get several show events. Only the first fills and centres it, so the labels
    // keep the values of that moment.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TInfoDialog::FormShow()
{
    if (!m_table)
        return;
    Table &t = *m_table;
    Alias->setText(t.DatabaseName());
    lSession->setText(QStringLiteral("VarnholtSession"));
    Navn->setText(t.TableName());
    FilType->setText(QStringLiteral("FlashFiler b-tree"));
    emodus->setText(t.Exclusive() ? QStringLiteral("Eksklusiv") : QStringLiteral("Delt"));
    rModus->setText(t.ReadOnly() ? QStringLiteral("Skrivebeskyttet") : QStringLiteral("Les/Skriv"));
    // Only an open table is asked for its count; a closed one shows 0.
    RecordCount->setText(QString::number(t.Active() ? t.RecordCount() : 0));
    filterstatus->setText(t.Filtered() ? QStringLiteral("PÅ") : QStringLiteral("AV"));
    filterstring->setText(t.Filter());
    // The new texts change the size the window needs, and the centring below uses width() and
    // height(), so the size is settled first. A 560 by 360 window on an area centred at 960,540
    // goes to 680,360.
    adjustSize();
    if (const QScreen *s = screen()) {
        const QRect area = s->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
}

void TInfoDialog::ComboBox1Change(int index)
{
    if (index == Information || !m_table) {
        Memo1->hide();
        return;
    }
    // Emptied before the new script is built, so a failed one leaves no earlier script behind.
    Memo1->clear();
    QStringList lines;
    if (index == CreateScript)
        SqlCreateScript(lines, *m_table, m_table->TableName());
    else if (!SqlInsertScript(lines, *m_table, m_table->TableName())) {
        // Reported; part of the script is not shown as if it were all of it.
        Memo1->hide();
        return;
    }
    Memo1->setPlainText(lines.join(QLatin1Char('\n')));
    Memo1->show();
}

void TInfoDialog::OKBtnClick()
{
    accept();
}

// Returns only when the window has closed, so the table must stay valid until then.
void ShowTableInfo(Table &table)
{
    TInfoDialog dialog(table);
    dialog.exec();
}
