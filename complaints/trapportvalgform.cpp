/*
 * Composes a report on the current complaint as text the user can edit, and prints it, mails it as
 * a PDF or mails it as plain text. A click on a section's box reads the values anew, composes the
 * report and replaces the text in RapportMemo. All three outputs take their text from that memo,
 * so the user's edits go along, but only until the next section click. Customer, supplier and case
 * handler are read from tables that PositionLookup() moves, so each field must be read before the
 * next lookup on the same table. The PDF is sent only when it and the chosen attachments could be
 * written.
 */
#include "trapportvalgform.h"

#include "attachmentcopies.h"
#include "attachmentstore.h"
#include "datasource.h"
#include "errorseam.h"
#include "dblookupcombo.h"
#include "dbmemo.h"
#include "field.h"
#include "reportprint.h"
#include "sendemail.h"
#include "settings.h"
#include "table.h"
#include "tdatafiler.h"
#include "trekldata.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>

// The window that ShowRapportValgForm() brings up, or null. The first one made takes this place
// and later ones leave it alone; the destructor clears it only for the window that holds it, so no
// pointer to a deleted window remains.
TRapportValgForm *RapportValgForm = nullptr;

namespace {

// The lines of a memo as its line list holds them: none for an empty memo, and no empty
// line after a last line end.
QStringList memoLines(const QString &text)
{
    // Tested first, because split() on an empty text would give one empty line instead of none.
    if (text.isEmpty())
        return {};
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QStringList lines = t.split(QLatin1Char('\n'));
    // Only one empty line is taken off the end: "a\r\nb\r\n" gives "a" and "b", while "a\n\n"
    // keeps an empty line after "a".
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// A missing or closed table and an unknown field all give an empty text, so a caller cannot tell
// them from a field that is empty.
QString fieldText(Table *table, const char *name)
{
    if (!table || !table->Active())
        return {};
    Field *f = table->FindField(QString::fromLatin1(name));
    return f ? f->AsString() : QString();
}

QFrame *panel(QWidget *parent, const char *name, const QRect &geometry)
{
    auto *p = new QFrame(parent);
    p->setObjectName(QString::fromLatin1(name));
    p->setFrameShape(QFrame::StyledPanel);
    p->setGeometry(geometry);
    return p;
}

} // namespace

TRapportValgForm::TRapportValgForm(QWidget *parent, Trekldata *record, TDataFiler *data)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint
                          | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_record(record), m_data(data), m_copies(std::make_unique<AttachmentCopies>())
{
    setObjectName(QStringLiteral("RapportValgForm"));
    setWindowTitle(QStringLiteral("Rapport valg"));
    setFixedSize(ClientWidth, ClientHeight);

    Panel2 = panel(this, "Panel2", QRect(0, 0, 313, 240));
    Label2 = new QLabel(QStringLiteral("Avvik nr. :"), Panel2);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(8, 8, 64, 17);
    DBText1 = new QLabel(Panel2);
    DBText1->setObjectName(QStringLiteral("DBText1"));
    QFont bold = DBText1->font();
    bold.setBold(true);
    DBText1->setFont(bold);
    DBText1->setGeometry(76, 8, 160, 17);
    Label1 = new QLabel(QStringLiteral("Velg hvilken informasjon som skal være med på rapporten. Nummer, dato, "
                                       "status, saksbehandler og ansvarlig selger er forhåndsvalgt."),
                        Panel2);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Label1->setGeometry(8, 30, 297, 48);
    // Each row holds the address of a member, so the loop both makes the box and sets the member.
    // The order of the rows is the order on the screen.
    const struct {
        QCheckBox **box;
        const char *name, *caption;
        bool ticked;
    } sections[] = {
        {&CheckBox1, "CheckBox1", "&Beskrivelse", true},
        {&CheckBox2, "CheckBox2", "&Dokumentasjon", true},
        {&CheckBox3, "CheckBox3", "&Kunde informasjon", false},
        {&CheckBox4, "CheckBox4", "&Leverandør informasjon", false},
        {&CheckBox5, "CheckBox5", "Korrigerende &tiltak", false},
    };
    // The five boxes stand at 80, 99, 118, 137 and 156, which leaves y at 175 for VedleggBox below
    // them. It ends at 194, just above the buttons at 200, so another section needs the buttons
    // moved.
    int y = 80;
    for (const auto &s : sections) {
        *s.box = new QCheckBox(QString::fromUtf8(s.caption), Panel2);
        (*s.box)->setObjectName(QString::fromLatin1(s.name));
        (*s.box)->setChecked(s.ticked);
        (*s.box)->setGeometry(8, y, 297, 19);
        // A click by the user; the boxes set in code do not compose.
        connect(*s.box, &QCheckBox::clicked, this, &TRapportValgForm::CheckBox1Click);
        y += 19;
    }
    // Off at first: the complaint's files go beside the report only when asked for.
    VedleggBox = new QCheckBox(QStringLiteral("Send &vedleggene med"), Panel2);
    VedleggBox->setObjectName(QStringLiteral("VedleggBox"));
    VedleggBox->setGeometry(8, y, 297, 19);
    BitBtn2 = new QPushButton(QStringLiteral("Send avvik"), Panel2);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    BitBtn2->setGeometry(8, 200, 140, 30);
    BitBtn1 = new QPushButton(QStringLiteral("Utskrift"), Panel2);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
    BitBtn1->setGeometry(160, 200, 140, 30);

    Panel3 = panel(this, "Panel3", QRect(313, 0, 313, 240));
    Label3 = new QLabel(QStringLiteral("Send til:"), Panel3);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setFont(bold);
    Label3->setGeometry(8, 6, 200, 17);
    const struct {
        QCheckBox **box;
        QLineEdit **edit;
        const char *boxName, *editName, *caption;
        bool ticked;
    } recipients[] = {
        {&CheckBox6, &Edit1, "CheckBox6", "Edit1", "Kunde", false},
        {&CheckBox7, &Edit2, "CheckBox7", "Edit2", "Leverandør", false},
        {&CheckBox8, &Edit3, "CheckBox8", "Edit3", "Saksbehandler", true},
        {&CheckBox9, &eAndre, "CheckBox9", "eAndre", "Andre", false},
    };
    // Each recipient takes 43 pixels, a box of 19 with its address field of 21 below. The fourth
    // starts at 155 and its field ends at 195, above the button at 202.
    y = 26;
    for (const auto &r : recipients) {
        *r.box = new QCheckBox(QString::fromUtf8(r.caption), Panel3);
        (*r.box)->setObjectName(QString::fromLatin1(r.boxName));
        (*r.box)->setChecked(r.ticked);
        (*r.box)->setGeometry(8, y, 290, 19);
        *r.edit = new QLineEdit(Panel3);
        (*r.edit)->setObjectName(QString::fromLatin1(r.editName));
        (*r.edit)->setGeometry(8, y + 19, 296, 21);
        y += 43;
    }
    BitBtn3 = new QPushButton(QStringLiteral("Send på epost"), Panel3);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    BitBtn3->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
    BitBtn3->setGeometry(8, 202, 140, 30);

    Panel1 = panel(this, "Panel1", QRect(0, 240, ClientWidth, ClientHeight - 240));
    RapportMemo = new QPlainTextEdit(Panel1);
    RapportMemo->setObjectName(QStringLiteral("RapportMemo"));
    QFont courier(QStringLiteral("Courier New"), 10);
    courier.setStyleHint(QFont::TypeWriter);
    RapportMemo->setFont(courier);
    // A vertical scroll bar only: long lines wrap on the screen and stay whole in the text.
    RapportMemo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    RapportMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RapportMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    RapportMemo->setGeometry(4, 4, ClientWidth - 8, ClientHeight - 248);

    connect(BitBtn1, &QPushButton::clicked, this, &TRapportValgForm::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TRapportValgForm::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TRapportValgForm::BitBtn3Click);

    // Done again at each FormShow(), since the mail sender may be installed after this window was
    // made.
    updateSendButtons();
    if (!RapportValgForm)
        RapportValgForm = this;
}

TRapportValgForm::~TRapportValgForm()
{
    if (RapportValgForm == this)
        RapportValgForm = nullptr;
}

// The form given to the constructor goes before the program's shared one. The result can still be
// null, and callers test for it; data() works in the same way.
Trekldata *TRapportValgForm::record() const
{
    return m_record ? m_record.data() : rekldata;
}

TDataFiler *TRapportValgForm::data() const
{
    return m_data ? m_data.data() : DataFiler;
}

QString TRapportValgForm::complaintField(const char *name) const
{
    TDataFiler *d = data();
    return d ? fieldText(d->ReklamasjonTable, name) : QString();
}

// At most 15 characters of the id, for the print, the PDF's path and the PDF's subject. DBText1
// shows the id uncut.
QString TRapportValgForm::complaintNumber() const
{
    return complaintField("id").left(15);
}

void TRapportValgForm::updateNumber()
{
    DBText1->setText(complaintField("id"));
}

void TRapportValgForm::updateSendButtons()
{
    // Nothing can be sent until the program has installed its mail sender.
    BitBtn2->setEnabled(SendEmailAvailable());
    BitBtn3->setEnabled(SendEmailAvailable());
}

void TRapportValgForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimized window is
    // restored. They must not run FormShow(), which composes the report anew and would overwrite
    // what the user has typed in the memo.
    if (!event->spontaneous())
        FormShow();
}

void TRapportValgForm::FormShow()
{
    // Placing the window and connecting the signals belong to the first showing only. Later
    // showings leave the window where the user moved it, and a second round of connections would
    // run updateNumber() twice for each signal.
    if (!m_shownBefore) {
        m_shownBefore = true;
        if (QWidget *owner = parentWidget() ? parentWidget()->window() : nullptr)
            move(owner->frameGeometry().center() - rect().center());
        // The number follows the shared cursor like a bound text.
        if (TDataFiler *d = data()) {
            DataSource *source = d->ReklamasjonSource;
            connect(source, &DataSource::RecordMoved, this, &TRapportValgForm::updateNumber);
            connect(source, &DataSource::DataChange, this, &TRapportValgForm::updateNumber);
            connect(source, &DataSource::StateChange, this, &TRapportValgForm::updateNumber);
        }
    }
    updateNumber();
    updateSendButtons();
    Trekldata *r = record();
    TDataFiler *d = data();
    if (r && d) {
        // Customer and supplier are both looked up in FirmaTable, so the customer's address is
        // read before the supplier's lookup moves the table. Without a customer or supplier number
        // in the complaint the row found there says nothing about it, and the address is left
        // empty.
        r->PositionLookup(r->cbKunde);
        Edit1->setText(complaintField("kundenr").isEmpty() ? QString() : fieldText(d->FirmaTable, "E_Mail"));
        r->PositionLookup(r->cbLeverandor);
        Edit2->setText(complaintField("leverandornr").isEmpty() ? QString() : fieldText(d->FirmaTable, "E_Mail"));
        // Called for m_caseHandlerMail, which it sets. The values it returns are dropped here and
        // read again by CheckBox1Click() below.
        ReadValues(false, false); // positions the case handler
        Edit3->setText(m_caseHandlerMail);
    }
    // The address that BitBtn3Click() last remembered.
    eAndre->setText(ReadSetting(QStringLiteral("ReklamasjonEpost")));
    CheckBox1Click();
}

// Gathers the report's values from two places: the texts come from the complaint form's controls
// as they stand on the screen, and the order, invoice and credit note numbers from the table's
// current row. Customer and supplier are looked up only when asked for. It also sets
// m_caseHandlerMail, so it changes more than its result. Without the form or the data only the
// company name is filled in.
DeviationReportValues TRapportValgForm::ReadValues(bool customer, bool supplier)
{
    DeviationReportValues v;
    v.companyName = ReadSetting(QStringLiteral("Firma_Navn"));
    Trekldata *r = record();
    TDataFiler *d = data();
    if (!r || !d)
        return v;
    v.number = r->eNr->text();
    v.date = r->eDato->text();
    v.status = r->StatusBox->currentText();
    v.salesperson = r->eSelger->text();
    // The case handler: the employee the complaint's initials name, read through the lookup.
    r->PositionLookup(r->cbSaksbehandler);
    const QString initials = complaintField("saksbehandler");
    // The row is used only when its initials are exactly the complaint's. If the complaint says
    // "AB" and the table stands at "CD", name and mail address stay empty, so that the report does
    // not name, and the mail does not reach, another employee.
    const bool found = !initials.isEmpty() && fieldText(d->PersonTable, "INITIALER") == initials;
    v.caseHandler = found ? fieldText(d->PersonTable, "NAVN") : QString();
    m_caseHandlerMail = found ? fieldText(d->PersonTable, "EPOST") : QString();
    v.description = memoLines(r->BeskrivelseMemo->toPlainText());
    v.documentation = memoLines(r->DokumentasjonMemo->toPlainText());
    v.customerAgreement = memoLines(r->KundeMemo->toPlainText());
    v.supplierComplaint = memoLines(r->LeverandorMemo->toPlainText());
    v.correctiveAction = memoLines(r->KorrigerendeMemo->toPlainText());
    v.orderNr = complaintField("ordrenr");
    v.invoiceNr = complaintField("fakturanr");
    v.creditNoteNr = complaintField("kreditnotanr");
    v.lotNr = complaintField("partinummer");
    v.supplierOrderNr = complaintField("refbilag");
    v.incomingCreditNr = complaintField("innkreditnr");
    // The customer's fields are copied before the supplier's lookup below moves the same table.
    if (customer) {
        r->PositionLookup(r->cbKunde);
        v.customerNr = fieldText(d->FirmaTable, "Nr");
        v.customerName = fieldText(d->FirmaTable, "Navn");
    }
    if (supplier) {
        r->PositionLookup(r->cbLeverandor);
        v.supplierNr = fieldText(d->FirmaTable, "Nr");
        v.supplierName = fieldText(d->FirmaTable, "Navn");
    }
    return v;
}

void TRapportValgForm::CheckBox1Click()
{
    DeviationReportSections s;
    s.description = CheckBox1->isChecked();
    s.documentation = CheckBox2->isChecked();
    s.customer = CheckBox3->isChecked();
    s.supplier = CheckBox4->isChecked();
    s.corrective = CheckBox5->isChecked();
    const DeviationReportValues v = ReadValues(s.customer, s.supplier);
    QStringList lines = ComposeDeviationReport(v, s);
    // The files kept with the complaint, by name, after the chosen sections.
    const QStringList files = attachmentLines();
    if (!files.isEmpty())
        lines << QString() << QStringLiteral("VEDLEGG:") << files;
    RapportMemo->setPlainText(lines.join(QLatin1Char('\n')));
}

QStringList TRapportValgForm::attachmentLines() const
{
    TDataFiler *d = data();
    // An open table can still be without rows, and then there is no complaint whose id could be
    // looked up.
    if (!d || !d->ReklamasjonTable->Active() || d->ReklamasjonTable->IsEmpty() || !d->ReklamasjonTable->Engine())
        return {};
    QList<AttachmentInfo> list;
    AttachmentStore(*d->ReklamasjonTable->Engine()).List(int(d->ReklamasjonTableid->AsInteger()), list);
    QStringList lines;
    for (const AttachmentInfo &a : list)
        lines << QStringLiteral("%1 (%2)").arg(a.fileName, AttachmentStore::SizeText(a.size));
    return lines;
}

// Prints the memo's lines as they stand, without reading the complaint's values again.
void TRapportValgForm::BitBtn1Click()
{
    PrintDeviationReport(RapportMemo->toPlainText().split(QLatin1Char('\n')),
                         ReadSetting(QStringLiteral("Firma_Navn")), complaintNumber());
}

QString TRapportValgForm::PdfPath() const
{
    // A folder of nothing but spaces counts as not set.
    QString folder = ReadSetting(QStringLiteral("PDF-mappe"));
    // Without a PDF folder set, the report goes into one of the program's own.
    if (folder.trimmed().isEmpty())
        folder = BaseFolder() + QStringLiteral("PDF");
    return ReportPdfPath(folder, complaintNumber());
}

// Sends one message to all ticked recipients, with the report as a PDF. The order matters: the PDF
// is written first, then the attachments are copied, and SendEmail() is reached only when both
// have succeeded.
void TRapportValgForm::BitBtn2Click()
{
    const QString list = PdfRecipientList({CheckBox6->isChecked(), Edit1->text()},
                                          {CheckBox7->isChecked(), Edit2->text()},
                                          {CheckBox8->isChecked(), Edit3->text()},
                                          {CheckBox9->isChecked(), eAndre->text()});
    const QString number = complaintNumber();
    const QString path = PdfPath();
    // The file attached is the report as it is printed, written now; without it nothing is
    // sent, so that no message goes out without its report.
    if (!WriteDeviationReportPdf(RapportMemo->toPlainText().split(QLatin1Char('\n')),
                                 ReadSetting(QStringLiteral("Firma_Navn")), number, path))
        return;
    QStringList files{path};
    if (VedleggBox->isChecked()) {
        QStringList copies;
        // When this gives false the reason has already been shown to the user, so the click simply
        // ends.
        if (!attachmentCopies(copies))
            return;
        files << copies;
    }
    // The body is left empty, since the report itself is the attached file.
    const QString status = record() ? record()->StatusBox->currentText() : QString();
    SendEmail(list, PdfSubject(number, status), QString(), files);
}

QString TRapportValgForm::CopyFolder() const
{
    return m_copies->Folder();
}

// Writes a copy of each of the complaint's files and adds the paths in the order of the list.
// Having no complaint or no connection counts as having nothing to attach and gives true with no
// paths. On failure paths may already hold some copies, so the caller must not use it then.
bool TRapportValgForm::attachmentCopies(QStringList &paths)
{
    TDataFiler *d = data();
    if (!d || !d->ReklamasjonTable->Active() || d->ReklamasjonTable->IsEmpty() || !d->ReklamasjonTable->Engine())
        return true;
    AttachmentStore store(*d->ReklamasjonTable->Engine());
    QList<AttachmentInfo> list;
    // The text doubles as the mark of failure: a failed List() or Write() fills it, the loop stops
    // at the next file, and an empty text at the end means that all went well.
    QString why;
    if (!store.List(int(d->ReklamasjonTableid->AsInteger()), list))
        why = store.LastError();
    for (const AttachmentInfo &a : list) {
        if (!why.isEmpty())
            break;
        const QString copy = m_copies->Write(store, a.number, a.fileName, &why);
        if (!copy.isEmpty())
            paths << copy;
    }
    if (why.isEmpty())
        return true;
    // No message goes out without the files the user asked for.
    ReportFailure({FailureKind::Notice, QStringLiteral("Kan ikke sende vedleggene"), {why, QString()}, 0});
    return false;
}

void TRapportValgForm::BitBtn3Click()
{
    // Remembered for the next showing even when the box for other recipients is not ticked. An
    // empty field leaves the address remembered before.
    if (!eAndre->text().isEmpty())
        WriteSetting(QStringLiteral("ReklamasjonEpost"), eAndre->text());
    const struct {
        QCheckBox *box;
        QLineEdit *edit;
    } recipients[] = {{CheckBox6, Edit1}, {CheckBox7, Edit2}, {CheckBox8, Edit3}, {CheckBox9, eAndre}};
    // Every ticked recipient gets a message of their own, unlike the PDF, which goes out once to
    // them all. The same address in two ticked fields is therefore sent to twice.
    for (const auto &r : recipients)
        if (r.box->isChecked())
            Send(r.edit->text());
}

void TRapportValgForm::Send(const QString &address)
{
    // The memo gives its lines with a bare LF and the message gets CR LF: "a\nb" becomes "a\r\nb".
    const QString body = RapportMemo->toPlainText().split(QLatin1Char('\n')).join(QStringLiteral("\r\n"));
    // The number as the complaint form shows it, uncut; the table's id is used only when there is
    // no form.
    const QString number = record() ? record()->eNr->text() : complaintNumber();
    SendEmail(address, TextSubject(number, ReadSetting(QStringLiteral("Firma_Navn"))), body, QString());
}

bool ShowRapportValgForm()
{
    if (!RapportValgForm)
        return false;
    // A hidden window runs FormShow() through its show event and composes the report anew. One
    // already on the screen is only brought to the front and keeps the text the user has edited.
    RapportValgForm->show();
    RapportValgForm->raise();
    RapportValgForm->activateWindow();
    return true;
}
