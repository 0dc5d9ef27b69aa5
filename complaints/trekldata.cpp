#include "trekldata.h"

#include "complaintstatus.h"
#include "dataflags.h"
#include "settings.h"
#include "tableops.h"
#include "tdatafiler.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>

Trekldata *rekldata = nullptr;

Trekldata::Trekldata(QWidget *parent, TDataFiler *data)
    : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint),
      m_data(data)
{
    setupUi(this);
    SporingPanel = new TSporingPanel(this);
    HalvesLayout->addWidget(SporingPanel);
    // A fixed dialog frame: the client area is the window's only size.
    setFixedSize(ClientWidth, ClientHeight);
    // Files dropped on any control of the window come here, not into the control's text.
    setAcceptDrops(true);
    installEventFilter(this);
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);

    DBNavigator1->SetFlat(true);
    DBNavigator1->SetHints(DBNavigator::ProgramHints());
    DBNavigator1->SetShowHint(true);
    // The table's own delete rule asks the question.
    DBNavigator1->SetConfirmDelete(false);

    // The company numbers are filled by the close-up rules, not typed; greyed like a panel.
    for (DBEdit *number : {DBEdit5, DBEdit6}) {
        number->SetDBReadOnly(true);
        QPalette p = number->palette();
        p.setColor(QPalette::Base, p.color(QPalette::Window));
        number->setPalette(p);
    }

    StatusBox->addItems(StatusBoxTexts());
    StatusBox->setCurrentIndex(-1);

    SpeedButton1->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    SpeedButton2->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    SpeedButton3->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    KalkisKnapp->setIcon(style()->standardIcon(QStyle::SP_ComputerIcon));

    connect(eNr, &QLineEdit::textChanged, this, &Trekldata::eNrChange);
    // A pick by the user, not the box following the record.
    connect(StatusBox, &QComboBox::activated, this, &Trekldata::StatusBoxChange);
    connect(cbKunde, &DBLookupComboBox::CloseUp, this, &Trekldata::cbKundeCloseUp);
    connect(cbLeverandor, &DBLookupComboBox::CloseUp, this, &Trekldata::cbLeverandorCloseUp);
    connect(cbSaksbehandler, &DBLookupComboBox::CloseUp, this, &Trekldata::cbSaksbehandlerCloseUp);
    connect(SpeedButton1, &QToolButton::clicked, this, &Trekldata::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &Trekldata::SpeedButton2Click);
    connect(SpeedButton3, &QToolButton::clicked, this, &Trekldata::SpeedButton3Click);
    connect(KalkisKnapp, &QToolButton::clicked, this, &Trekldata::KalkisKnappClick);

    Analyse = new TAvvikAnalyse(Panel5);
    Panel5Layout->insertWidget(1, Analyse);
    updateButtons();
    bindData();
    if (!rekldata)
        rekldata = this;
}

void Trekldata::bindData()
{
    // The program creates the data module before this window; without one yet, the window
    // binds when it is first shown.
    if (!m_data)
        m_data = DataFiler;
    if (!m_data || m_bound)
        return;
    m_bound = true;
    SporingPanel->SetData(m_data);
    DataSource *source = m_data->ReklamasjonSource;
    DBNavigator1->SetDataSource(source);
    KeepClassificationWithComplaints(*m_data->ReklamasjonTable);
    Analyse->Bind(source);

    const struct {
        DBEdit *edit;
        const char *field;
    } edits[] = {
        {eNr, "id"},           {eDato, "varseldato"},    {eSelger, "selgernavn"}, {DBEdit5, "kundenr"},
        {DBEdit7, "ordrenr"},  {DBEdit8, "fakturanr"},   {DBEdit1, "kreditnotanr"},
        {DBEdit6, "leverandornr"}, {DBEdit9, "partinummer"}, {DBEdit10, "refbilag"},
        {DBEdit2, "innkreditnr"},
    };
    for (const auto &e : edits) {
        e.edit->SetDataSource(source);
        e.edit->SetDataField(QString::fromLatin1(e.field));
    }
    const struct {
        DBMemo *memo;
        const char *field;
    } memos[] = {
        {BeskrivelseMemo, "beskrivelse"}, {DokumentasjonMemo, "dokumentasjon"}, {KundeMemo, "avtale"},
        {LeverandorMemo, "lverandreklamasjon"}, {KorrigerendeMemo, "tiltak"},
    };
    for (const auto &m : memos) {
        m.memo->SetDataSource(source);
        m.memo->SetDataField(QString::fromLatin1(m.field));
    }

    cbSaksbehandler->SetDataSource(source);
    cbSaksbehandler->SetDataField(QStringLiteral("saksbehandler"));
    cbSaksbehandler->SetListSource(m_data->PersonDataSource);
    cbSaksbehandler->SetKeyField(QStringLiteral("INITIALER"));
    cbSaksbehandler->SetListField(QStringLiteral("INITIALER;NAVN"));
    cbSaksbehandler->SetDropDownWidth(250);

    // Customer and supplier come from the same list of every company in the register.
    const struct {
        DBLookupComboBox *lookup;
        const char *field;
    } companies[] = {{cbKunde, "kunde"}, {cbLeverandor, "leverandor"}};
    for (const auto &c : companies) {
        c.lookup->SetDataSource(source);
        c.lookup->SetDataField(QString::fromLatin1(c.field));
        c.lookup->SetListSource(m_data->FirmaSource);
        c.lookup->SetKeyField(QStringLiteral("Navn"));
        c.lookup->SetListField(QStringLiteral("Navn"));
    }

    eNrChange();
}

Trekldata::~Trekldata()
{
    if (rekldata == this)
        rekldata = nullptr;
}

void Trekldata::SetReportWindow(std::function<void()> show)
{
    m_showReport = std::move(show);
    updateButtons();
}

void Trekldata::SetCompanyRegister(std::function<void()> show)
{
    m_showCompanyRegister = std::move(show);
    updateButtons();
}

void Trekldata::SetCalculator(std::function<void()> show)
{
    m_showCalculator = std::move(show);
    updateButtons();
}

void Trekldata::updateButtons()
{
    SpeedButton3->setEnabled(bool(m_showReport));
    SpeedButton1->setEnabled(bool(m_showCompanyRegister));
    SpeedButton2->setEnabled(bool(m_showCompanyRegister));
    KalkisKnapp->setEnabled(bool(m_showCalculator));
}

void Trekldata::FormShow()
{
    bindData();
    RestoreWindowPlacement(this, PlacementName());
    // Only the stored position counts; a stored size from another layout is ignored.
    resize(ClientWidth, ClientHeight);
    if (!m_shownBefore) {
        m_shownBefore = true;
        eDato->setFocus(Qt::OtherFocusReason);
    }
}

void Trekldata::FormClose()
{
    SaveWindowPlacement(this, PlacementName(), QString());
}

bool Trekldata::complaintEditing() const
{
    if (!bound())
        return false;
    const Table *t = m_data->ReklamasjonTable;
    return t->State() == TableState::Edit || t->State() == TableState::Insert;
}

void Trekldata::eNrChange()
{
    if (!bound() || !m_data->ReklamasjonTable->Active())
        return;
    // 100 maps to one past the four entries: no entry shown. Codes outside the table leave the
    // box as it was.
    const int index = StatusBoxIndexOf(int(m_data->ReklamasjonTableaktiv->AsInteger()));
    if (index < 0)
        return;
    StatusBox->setCurrentIndex(index < StatusBox->count() ? index : -1);
}

void Trekldata::StatusBoxChange(int index)
{
    const int aktiv = StatusOfBoxIndex(index);
    if (aktiv < 0 || !bound())
        return;
    Table &t = *m_data->ReklamasjonTable;
    if (!complaintEditing() && !TableEdit(t))
        return;
    // Stored when the record is posted: the navigator's post, or a move to another record.
    m_data->ReklamasjonTableaktiv->SetAsInteger(aktiv);
}

void Trekldata::copyFromLookup(QWidget *lookup, Table &list, const QString &listKey, const QString &complaintKey,
                               const QString &listField, const QString &complaintField)
{
    // Only a list the user closed in this window, on a complaint being edited.
    if (focusWidget() != lookup || !complaintEditing())
        return;
    if (!list.Active() || list.IsEmpty())
        return;
    // Only from the record the complaint names: a pick has just stored its key, and the
    // register button found the named one. A name that matches nobody leaves the list table
    // where it stood, and that record's number belongs to someone else.
    Table &complaint = *m_data->ReklamasjonTable;
    if (list.FieldByName(listKey)->AsString() != complaint.FieldByName(complaintKey)->AsString())
        return;
    Field *from = list.FieldByName(listField);
    Field *to = complaint.FieldByName(complaintField);
    if (to->IsNumeric())
        to->SetAsFloat(from->AsFloat());
    else
        to->SetAsString(from->AsString());
}

void Trekldata::cbKundeCloseUp()
{
    if (!bound())
        return;
    copyFromLookup(cbKunde, *m_data->FirmaTable, QStringLiteral("Navn"), QStringLiteral("kunde"),
                   QStringLiteral("Nr"), QStringLiteral("kundenr"));
}

void Trekldata::cbLeverandorCloseUp()
{
    if (!bound())
        return;
    copyFromLookup(cbLeverandor, *m_data->FirmaTable, QStringLiteral("Navn"), QStringLiteral("leverandor"),
                   QStringLiteral("Nr"), QStringLiteral("leverandornr"));
}

void Trekldata::cbSaksbehandlerCloseUp()
{
    if (!bound())
        return;
    copyFromLookup(cbSaksbehandler, *m_data->PersonTable, QStringLiteral("INITIALER"),
                   QStringLiteral("saksbehandler"), QStringLiteral("NAVN"), QStringLiteral("saksbehnavn"));
}

void Trekldata::openRegisterOn(DBLookupComboBox *lookup)
{
    if (!m_showCompanyRegister)
        return;
    PositionLookup(lookup);
    m_showCompanyRegister();
}

void Trekldata::PositionLookup(DBLookupComboBox *lookup)
{
    lookup->setFocus(Qt::OtherFocusReason);
    // Opening the list moves the list table to the record named in the complaint; closing
    // it without a pick runs the close-up rule, which refreshes the number while editing.
    lookup->DropDown();
    lookup->CloseList(false);
}

void Trekldata::SpeedButton1Click()
{
    openRegisterOn(cbKunde);
}

void Trekldata::SpeedButton2Click()
{
    openRegisterOn(cbLeverandor);
}

void Trekldata::SpeedButton3Click()
{
    if (m_showReport)
        m_showReport();
}

void Trekldata::KalkisKnappClick()
{
    if (m_showCalculator)
        m_showCalculator();
}

void Trekldata::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system (after a minimize); the window is
    // only "shown" when the program shows it.
    if (!event->spontaneous())
        FormShow();
}

bool Trekldata::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *drag = static_cast<QDragMoveEvent *>(event);
        if (TSporingPanel::DroppedFiles(drag->mimeData()).isEmpty())
            break;
        // Taken only while a complaint is there to take them.
        if (SporingPanel->LeggTilKnapp->isEnabled())
            drag->acceptProposedAction();
        else
            drag->ignore();
        return true;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        const QStringList files = TSporingPanel::DroppedFiles(drop->mimeData());
        if (files.isEmpty())
            break;
        drop->acceptProposedAction();
        SporingPanel->AddFiles(files);
        return true;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void Trekldata::closeEvent(QCloseEvent *event)
{
    // A program told to stop closes its windows without their own close steps.
    if (!ProgramEnding())
        FormClose();
    QWidget::closeEvent(event);
}

bool ShowRekldata()
{
    if (!rekldata)
        return false;
    rekldata->show();
    rekldata->raise();
    rekldata->activateWindow();
    return true;
}
