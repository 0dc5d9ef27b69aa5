/*
 * Runs a calculator window with a paper-like tape of ticked and unticked numbers, where the list
 * widget itself is the tape. Input from the keyboard or from a dropped label ends in SettInnTall,
 * which adds an entry at the top; SummerListe then hands the whole tape and the current options to
 * CalculatorRules and shows the texts it returns. The constructor builds controls and menu before
 * FormCreate restores options and tape, since restoring touches both. Code that changes many rows
 * blocks the list's signals and recalculates once afterwards. Closing the window stores its
 * placement, options and tape.
 */
#include "tkalkulatorform.h"

#include "log.h"
#include "programname.h"
#include "replacetextfile.h"
#include "settings.h"
#include "textfile.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QVBoxLayout>

TKalkulatorForm *KalkulatorForm = nullptr;

namespace {

// Name of the dynamic property in which a result label remembers where the mouse was pressed, for
// the drag test in eventFilter.
const char *const DragStartProperty = "rkDragStart";

// A height of 0 leaves the height to the layout, and an invalid colour leaves the inherited
// palette. Filling has to be switched on for a set colour, as a child widget does not paint its
// own background otherwise.
QFrame *panel(QWidget *parent, const char *name, int height, const QColor &colour = QColor())
{
    auto *p = new QFrame(parent);
    p->setObjectName(QLatin1String(name));
    p->setFrameShape(QFrame::StyledPanel);
    p->setFrameShadow(QFrame::Raised);
    if (height > 0)
        p->setFixedHeight(height);
    if (colour.isValid()) {
        QPalette pal = p->palette();
        pal.setColor(QPalette::Window, colour);
        p->setPalette(pal);
        p->setAutoFillBackground(true);
    }
    return p;
}

QLabel *caption(QWidget *parent, const QString &text)
{
    auto *l = new QLabel(text, parent);
    return l;
}

QColor panelColour(const QWidget *w)
{
    return w->palette().color(QPalette::Window);
}

void setPanelColour(QWidget *w, const QColor &c)
{
    QPalette pal = w->palette();
    // Window is what a frame is filled with and Base what a list or edit field uses, so both are
    // set and the same function serves panels and the tape.
    pal.setColor(QPalette::Window, c);
    pal.setColor(QPalette::Base, c);
    w->setPalette(pal);
    w->setAutoFillBackground(true);
}

} // namespace

TKalkulatorForm::TKalkulatorForm(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("KalkulatorForm"));
    setWindowTitle(QStringLiteral("Kalkulator"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint);
    QFont f(QStringLiteral("MS Sans Serif"), 8);
    f.setStyleHint(QFont::SansSerif);
    setFont(f);
    buildControls();
    buildMenu();
    resize(PanelWidth, 434);
    FormCreate();
}

// The two parts are joined with nothing between them, so the folder text has to end in a
// separator.
QString TKalkulatorForm::TapeFilePath()
{
    return varnholtpath(QStringLiteral("data")) + QStringLiteral("liste.kalkulator");
}

// Creates the panels from top to bottom in the order they are stacked. The signals are connected
// at the very end, so that filling in the first texts and the combo items does not start a
// recalculation on half-built controls.
void TKalkulatorForm::buildControls()
{
    Venstrepanel = new QWidget(this);
    Venstrepanel->setObjectName(QStringLiteral("Venstrepanel"));
    Venstrepanel->setFixedWidth(PanelWidth);
    // Mini mode leaves only the entry row; the panels below are cut off rather than keeping
    // the window tall.
    Venstrepanel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored);
    auto *v = new QVBoxLayout(Venstrepanel);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    setCentralWidget(Venstrepanel);
    setFixedWidth(PanelWidth);

    const QFont courier(QStringLiteral("Courier New"), 8);
    // Makes a label for a calculated value. Entering it in m_resultLabels is what lets eventFilter
    // start a drag from it; labels made without this helper can at most be double-clicked.
    auto result = [this, courier](QWidget *parent, const char *name, bool bold = false) {
        auto *l = new QLabel(parent);
        l->setObjectName(QLatin1String(name));
        QFont f = courier;
        f.setStyleHint(QFont::Monospace);
        f.setBold(bold);
        l->setFont(f);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->installEventFilter(this);
        m_resultLabels << l;
        return l;
    };

    // Entry row.
    InnPanel = panel(Venstrepanel, "InnPanel", 41);
    auto *inn = new QHBoxLayout(InnPanel);
    inn->setContentsMargins(4, 4, 4, 4);
    eInn = new QLineEdit(QStringLiteral("0"), InnPanel);
    eInn->setObjectName(QStringLiteral("eInn"));
    eInn->setAcceptDrops(true);
    // The filter takes Enter, the letter commands and the drops before the field's own handling.
    eInn->installEventFilter(this);
    BitBtn1 = new QPushButton(QStringLiteral("C"), InnPanel);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setFixedWidth(28);
    QFont cf = BitBtn1->font();
    cf.setBold(true);
    BitBtn1->setFont(cf);
    BitBtn1->setStyleSheet(QStringLiteral("color: #800000;"));
    inn->addWidget(eInn, 1);
    inn->addWidget(BitBtn1);
    v->addWidget(InnPanel);

    // The tape and its button bar.
    ListePanel = panel(Venstrepanel, "ListePanel", 0);
    auto *lp = new QVBoxLayout(ListePanel);
    lp->setContentsMargins(0, 0, 0, 0);
    lp->setSpacing(0);
    TallListe = new QListWidget(ListePanel);
    TallListe->setObjectName(QStringLiteral("TallListe"));
    QFont tf = courier;
    tf.setStyleHint(QFont::Monospace);
    TallListe->setFont(tf);
    TallListe->setUniformItemSizes(true);
    // The row height is fixed because followEntryCount grows the window by the same constant for
    // each entry; with another height the two would drift apart.
    TallListe->setStyleSheet(QStringLiteral("QListWidget { background: white; } QListWidget::item { height: %1px; }")
                                 .arg(CalculatorRules::PixelsPerEntry));
    TallListe->setMinimumHeight(0);
    lp->addWidget(TallListe, 1);
    Panel1 = panel(ListePanel, "Panel1", 22);
    auto *bar = new QHBoxLayout(Panel1);
    bar->setContentsMargins(1, 1, 1, 1);
    bar->setSpacing(1);
    QFont small(QStringLiteral("Small Fonts"));
    small.setPixelSize(10);
    auto barButton = [&](const char *name, const QString &text, const QString &hint) {
        auto *b = new QPushButton(text, Panel1);
        b->setObjectName(QLatin1String(name));
        b->setFont(small);
        b->setToolTip(hint);
        b->setMinimumWidth(0);
        // Five buttons share 173 pixels: no room for the style's padding.
        b->setStyleSheet(QStringLiteral("padding: 0px 1px;"));
        b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        // Shares of the bar by the length of the caption, so that "&Inverter" is not cut.
        bar->addWidget(b, int(text.size()));
        return b;
    };
    AlleBtn = barButton("AlleBtn", QStringLiteral("&Alle"), QStringLiteral("Merk alle"));
    InverterBtn = barButton("InverterBtn", QStringLiteral("&Inverter"), QString());
    LagreBtn = barButton("LagreBtn", QStringLiteral("&Lagre"), QString());
    HentBtn = barButton("HentBtn", QStringLiteral("&Hent"), QString());
    SlettBtn = barButton("SlettBtn", QStringLiteral("&Slett"), QStringLiteral("Slett alle som ikke er merket"));
    lp->addWidget(Panel1);
    v->addWidget(ListePanel, 1);

    // VAT.
    mvaPanel = panel(Venstrepanel, "mvaPanel", 68, QColor(0xA6, 0xCA, 0xF0));
    mvaPanel->setToolTip(QStringLiteral("Dobbelklikk for å hente et tall til utklippstavlen."));
    auto *mg = new QGridLayout(mvaPanel);
    mg->setContentsMargins(4, 2, 4, 2);
    mg->setVerticalSpacing(0);
    mg->addWidget(caption(mvaPanel, QStringLiteral("mva")), 0, 0);
    mvaLabel = result(mvaPanel, "mvaLabel");
    mg->addWidget(mvaLabel, 0, 1);
    mva2label = new QLabel(QStringLiteral("inkl. mva"), mvaPanel);
    mva2label->setObjectName(QStringLiteral("mva2label"));
    mva2label->setStyleSheet(QStringLiteral("color: navy; font-weight: bold;"));
    // This caption and SumLabel get the event filter by hand: they answer a double click like the
    // value beside them, but cannot be dragged.
    mva2label->installEventFilter(this);
    mg->addWidget(mva2label, 1, 0);
    inklmvalabel = result(mvaPanel, "inklmvalabel", true);
    inklmvalabel->setStyleSheet(QStringLiteral("color: navy;"));
    mg->addWidget(inklmvalabel, 1, 1);
    mvacheck = new QCheckBox(QStringLiteral("mva er inkludert i sum"), mvaPanel);
    mvacheck->setObjectName(QStringLiteral("mvacheck"));
    mg->addWidget(mvacheck, 2, 0, 1, 2);
    mg->setColumnStretch(1, 1);
    v->addWidget(mvaPanel);

    // Sum.
    SumPanel = panel(Venstrepanel, "SumPanel", 32, QColor(0x80, 0x80, 0x80));
    SumPanel->setToolTip(QStringLiteral("Dobbelklikk for å hente sum til utklippstavlen."));
    auto *sg = new QHBoxLayout(SumPanel);
    sg->setContentsMargins(4, 2, 4, 2);
    SumLabel = new QLabel(QStringLiteral("Sum:"), SumPanel);
    SumLabel->setObjectName(QStringLiteral("SumLabel"));
    QFont bf = SumLabel->font();
    bf.setBold(true);
    SumLabel->setFont(bf);
    SumLabel->installEventFilter(this);
    ListeSumLabel = result(SumPanel, "ListeSumLabel", true);
    // Never shown; copyToClipboard uses it to hold the text that is selected and copied.
    KlippEdit = new QLineEdit(SumPanel);
    KlippEdit->setObjectName(QStringLiteral("KlippEdit"));
    KlippEdit->hide();
    sg->addWidget(SumLabel);
    sg->addWidget(ListeSumLabel, 1);
    v->addWidget(SumPanel);

    // The other calculation.
    Regnepanel = panel(Venstrepanel, "Regnepanel", 65);
    auto *rg = new QGridLayout(Regnepanel);
    rg->setContentsMargins(4, 2, 4, 2);
    RegneCombo = new QComboBox(Regnepanel);
    RegneCombo->setObjectName(QStringLiteral("RegneCombo"));
    RegneCombo->setEditable(true);
    // The user may type another operator, but it is not added to the list. Looking up such a text
    // gives index -1.
    RegneCombo->setInsertPolicy(QComboBox::NoInsert);
    RegneCombo->addItems({QStringLiteral("%"), QStringLiteral("/"), QStringLiteral("*")});
    RegneCombo->setCurrentIndex(0);
    RegneCombo->setFixedWidth(44);
    RegneTall = new QLineEdit(QStringLiteral("0"), Regnepanel);
    RegneTall->setObjectName(QStringLiteral("RegneTall"));
    RegneSum = result(Regnepanel, "RegneSum", true);
    rg->addWidget(RegneCombo, 0, 0);
    rg->addWidget(RegneTall, 0, 1);
    rg->addWidget(RegneSum, 1, 0, 1, 2);
    v->addWidget(Regnepanel);

    // Count, average, root and square.
    SnittPanel = panel(Venstrepanel, "SnittPanel", 87, QColor(0xC0, 0xDC, 0xC0));
    auto *ng = new QGridLayout(SnittPanel);
    ng->setContentsMargins(4, 2, 4, 2);
    ng->setVerticalSpacing(0);
    ListeAntallLabel = result(SnittPanel, "ListeAntallLabel");
    ListeSnittLabel = result(SnittPanel, "ListeSnittLabel");
    Kvadratrot = result(SnittPanel, "Kvadratrot");
    Kvadrat = result(SnittPanel, "Kvadrat");
    const QList<std::pair<QString, QLabel *>> rows = {{QStringLiteral("Antall"), ListeAntallLabel},
                                                     {QStringLiteral("Snitt"), ListeSnittLabel},
                                                     {QStringLiteral("Kvadratrot"), Kvadratrot},
                                                     {QStringLiteral("Kvadrat"), Kvadrat}};
    for (int i = 0; i < rows.size(); ++i) {
        ng->addWidget(caption(SnittPanel, rows[i].first), i, 0);
        ng->addWidget(rows[i].second, i, 1);
    }
    ng->setColumnStretch(1, 1);
    v->addWidget(SnittPanel);

    // The filter on the panels catches clicks on their empty areas, which open the colour choice.
    for (QWidget *p : {static_cast<QWidget *>(InnPanel), static_cast<QWidget *>(ListePanel),
                       static_cast<QWidget *>(mvaPanel), static_cast<QWidget *>(SumPanel),
                       static_cast<QWidget *>(Regnepanel), static_cast<QWidget *>(SnittPanel),
                       static_cast<QWidget *>(Panel1)})
        p->installEventFilter(this);

    connect(BitBtn1, &QPushButton::clicked, this, &TKalkulatorForm::BitBtn1Click);
    connect(AlleBtn, &QPushButton::clicked, this, &TKalkulatorForm::Merkalle1Click);
    connect(InverterBtn, &QPushButton::clicked, this, &TKalkulatorForm::Inverterlistemerker1Click);
    connect(LagreBtn, &QPushButton::clicked, this, &TKalkulatorForm::LagreListe);
    connect(HentBtn, &QPushButton::clicked, this, &TKalkulatorForm::HentListe);
    connect(SlettBtn, &QPushButton::clicked, this, &TKalkulatorForm::Slettumerkede1Click);
    // A tick set by code sends itemChanged just like one set by the user, which is why the loops
    // that set many ticks block the list's signals.
    connect(TallListe, &QListWidget::itemChanged, this, &TKalkulatorForm::SummerListe);
    connect(TallListe, &QListWidget::itemClicked, this, &TKalkulatorForm::SummerListe);
    // Clicked fires for the user only, so applyOptions can set the box without a recalculation.
    connect(mvacheck, &QCheckBox::clicked, this, &TKalkulatorForm::SummerListe);
    connect(RegneCombo, &QComboBox::currentTextChanged, this, &TKalkulatorForm::SummerListe);
    connect(RegneTall, &QLineEdit::textChanged, this, &TKalkulatorForm::SummerListe);
}

void TKalkulatorForm::buildMenu()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    // Adds one menu item. With `checked` at -1 it is a plain command; 0 or 1 makes it checkable
    // with that first state. Triggered is sent on activation, after the tick has flipped, and not
    // by setChecked, so the handlers can set ticks without calling themselves.
    auto item = [this](QMenu *menu, const char *name, const QString &text, void (TKalkulatorForm::*slot)(),
                       int checked = -1) {
        QAction *a = menu->addAction(text);
        a->setObjectName(QLatin1String(name));
        if (checked >= 0) {
            a->setCheckable(true);
            a->setChecked(checked == 1);
        }
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    Vis1 = bar->addMenu(QStringLiteral("Vis"));
    Vis1->setObjectName(QStringLiteral("Vis1"));
    // The ticks are brought in line with the panels each time the menu opens.
    connect(Vis1, &QMenu::aboutToShow, this, &TKalkulatorForm::Vis1Click);
    Snitt1 = item(Vis1, "Snitt1", QStringLiteral("Snitt"), &TKalkulatorForm::Snitt1Click, 1);
    Mva1 = item(Vis1, "Mva1", QStringLiteral("Mva"), &TKalkulatorForm::Mva1Click, 1);
    Andreutregning1 = item(Vis1, "Andreutregning1", QStringLiteral("Andre utregning"),
                           &TKalkulatorForm::Andreutregning1Click, 1);
    Vis1->addSeparator();
    Justervinduetterantall1 = item(Vis1, "Justervinduetterantall1", QStringLiteral("Juster vindu etter antall"),
                                   &TKalkulatorForm::Justervinduetterantall1Click, 0);
    Alltidverst1 = item(Vis1, "Alltidverst1", QStringLiteral("Alltid øverst"), &TKalkulatorForm::Alltidverst1Click, 0);

    Liste1 = bar->addMenu(QStringLiteral("Liste"));
    Liste1->setObjectName(QStringLiteral("Liste1"));
    Merkalle1 = item(Liste1, "Merkalle1", QStringLiteral("Merk alle"), &TKalkulatorForm::Merkalle1Click);
    Merkingen1 = item(Liste1, "Merkingen1", QStringLiteral("Merk ingen"), &TKalkulatorForm::Merkingen1Click);
    Inverterlistemerker1 = item(Liste1, "Inverterlistemerker1", QStringLiteral("Inverter listemerker"),
                                &TKalkulatorForm::Inverterlistemerker1Click);
    Fjernminogmax1 = item(Liste1, "Fjernminogmax1", QStringLiteral("Merk min og max"),
                          &TKalkulatorForm::Fjernminogmax1Click);
    Liste1->addSeparator();
    Slettumerkede1 = item(Liste1, "Slettumerkede1", QStringLiteral("Slett umerkede"),
                          &TKalkulatorForm::Slettumerkede1Click);
    Sletthelelisten1 = item(Liste1, "Sletthelelisten1", QStringLiteral("Slett hele listen"),
                            &TKalkulatorForm::Sletthelelisten1Click);
    Liste1->addSeparator();
    Microsoftmode1 = item(Liste1, "Microsoftmode1", QStringLiteral("Microsoft Kalkulator modus"),
                          &TKalkulatorForm::Microsoftmode1Click, 1);

    Hjelp1 = bar->addMenu(QStringLiteral("Hjelp"));
    Hjelp1->setObjectName(QStringLiteral("Hjelp1"));
    Systeminformasjon1 = item(Hjelp1, "Systeminformasjon1", QStringLiteral("Systeminformasjon"),
                              &TKalkulatorForm::Systeminformasjon1Click);
    Oppdaterdirektefrainternett1 = item(Hjelp1, "Oppdaterdirektefrainternett1",
                                        QStringLiteral("Oppdater direkte fra internett"),
                                        &TKalkulatorForm::Oppdaterdirektefrainternett1Click);
    // Both stay disabled until the program supplies a function through SetSystemInformation or
    // SetProgramUpdate.
    Systeminformasjon1->setEnabled(false);
    Oppdaterdirektefrainternett1->setEnabled(false);

    Mimimer1 = bar->addAction(QStringLiteral("Mini"));
    Mimimer1->setObjectName(QStringLiteral("Mimimer1"));
    connect(Mimimer1, &QAction::triggered, this, &TKalkulatorForm::Mimimer1Click);
}

void TKalkulatorForm::SetSystemInformation(std::function<void()> show)
{
    // An empty function is allowed and disables the menu item again.
    m_showSystemInformation = std::move(show);
    Systeminformasjon1->setEnabled(bool(m_showSystemInformation));
}

void TKalkulatorForm::SetProgramUpdate(std::function<void()> start)
{
    m_startUpdate = std::move(start);
    Oppdaterdirektefrainternett1->setEnabled(bool(m_startUpdate));
}

// Copies the rows from top to bottom, so an index into the result is also a row of TallListe as
// long as the list is not changed in between.
QList<TapeEntry> TKalkulatorForm::Tape() const
{
    QList<TapeEntry> tape;
    tape.reserve(TallListe->count());
    for (int i = 0; i < TallListe->count(); ++i) {
        const QListWidgetItem *it = TallListe->item(i);
        tape.append({it->text(), it->checkState() == Qt::Checked});
    }
    return tape;
}

CalculatorOptions TKalkulatorForm::Options() const
{
    CalculatorOptions o;
    // isHidden gives the panel's own state. isVisible would be false for all three panels whenever
    // the window itself is not on screen.
    o.averageShown = !SnittPanel->isHidden();
    o.vatShown = !mvaPanel->isHidden();
    o.otherShown = !Regnepanel->isHidden();
    o.vatIncluded = mvacheck->isChecked();
    // The index is -1 when the typed operator is not one of the items; applyOptions turns -1 back
    // into an empty field.
    o.operation = RegneCombo->findText(RegneCombo->currentText(), Qt::MatchExactly);
    o.microsoftMode = Microsoftmode1->isChecked();
    o.alwaysOnTop = Alltidverst1->isChecked();
    o.operand = RegneTall->text();
    return o;
}

void TKalkulatorForm::FormCreate()
{
    if (ProgramName.isEmpty())
        ProgramName = QStringLiteral("Kalkulator");
    m_normalHeight = 0;
    // The design's options hold until the window has stored its own once.
    const QString section = CurrentSettingsSection();
    // The settings calls work on a current section, so the window's own is selected just for this
    // one lookup. The section noted above is then selected again and the main settings opened, for
    // the code that runs next.
    OpenUserSettings();
    SelectSettingsSection(QStringLiteral("VINDU-") + PlacementName());
    const bool stored = SettingExists(QStringLiteral("Diverse"));
    SelectSettingsSection(section);
    OpenMainSettings();
    const QString options = RestoreWindowPlacement(this, PlacementName());
    // Only the height of the stored placement counts; the width belongs to the fixed panel.
    resize(PanelWidth, height());
    if (stored)
        applyOptions(CalculatorRules::ReadOptions(options));
    // Comes last because the recalculation at its end reads the options just applied.
    HentListe();
}

// Puts stored options into the controls without recalculating: the signals of the combo box and
// the operand field are blocked, and the check box reacts to clicks only. The caller has to run
// SummerListe afterwards, as FormCreate does through HentListe. The ticks of the panels in the
// menu are left to Vis1Click.
void TKalkulatorForm::applyOptions(const CalculatorOptions &o)
{
    SnittPanel->setVisible(o.averageShown);
    mvaPanel->setVisible(o.vatShown);
    Regnepanel->setVisible(o.otherShown);
    mvacheck->setChecked(o.vatIncluded);
    {
        const QSignalBlocker block(RegneCombo);
        // Index -1 selects nothing, and the edit text is then emptied explicitly, so that no
        // earlier operator stays in the field.
        RegneCombo->setCurrentIndex(o.operation);
        if (o.operation < 0)
            RegneCombo->setEditText(QString());
    }
    Microsoftmode1->setChecked(o.microsoftMode);
    Alltidverst1->setChecked(o.alwaysOnTop);
    setOnTop(o.alwaysOnTop);
    const QSignalBlocker block(RegneTall);
    RegneTall->setText(o.operand);
}

void TKalkulatorForm::setOnTop(bool on)
{
    // Changing window flags hides a window, so nothing is touched when the state is already right.
    if (bool(windowFlags() & Qt::WindowStaysOnTopHint) == on)
        return;
    // Noted before the flag changes, because afterwards the window is hidden. One that was not yet
    // shown stays so, which matters while the constructor is restoring options.
    const bool shown = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, on);
    if (shown)
        show();
}

void TKalkulatorForm::FormClose()
{
    const QString options = CalculatorRules::OptionsText(Options());
    // Goes back to the full height before saving, so that a window closed in mini mode does not
    // store the mini height. The field is 0 until Mini has been used, and the height is then saved
    // as it stands.
    if (m_normalHeight > 0)
        resize(width(), m_normalHeight);
    SaveWindowPlacement(this, PlacementName(), options);
    // The tape goes to the same file as with the Lagre button, and the next start reads it back
    // through HentListe.
    LagreListe();
}

void TKalkulatorForm::closeEvent(QCloseEvent *event)
{
    FormClose();
    QMainWindow::closeEvent(event);
}

void TKalkulatorForm::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // This resize sends a second event, in which the widths agree, and there it ends.
    if (width() != Venstrepanel->width())
        resize(Venstrepanel->width(), height());
}

// Inserts an entry at `row`, or at the end when `row` is negative. The list takes ownership of the
// item. The flags leave out editing, so the user can change the tick but not the number.
void TKalkulatorForm::addEntry(const TapeEntry &entry, int row)
{
    auto *it = new QListWidgetItem(entry.text);
    // Setting the flags replaces the defaults, so each wanted one has to be named; without
    // ItemIsUserCheckable the box would be drawn but not react.
    it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    it->setCheckState(entry.ticked ? Qt::Checked : Qt::Unchecked);
    if (row < 0)
        TallListe->addItem(it);
    else
        TallListe->insertItem(row, it);
}

void TKalkulatorForm::SettInnTall()
{
    // The present sum is passed along with the text for the rules to use. Text they cannot turn
    // into a value gives a beep and stays in the field, so that the user can correct it.
    const std::optional<double> value = CalculatorRules::EntryValue(eInn->text(), m_results.sum);
    if (!value) {
        QApplication::beep();
        return;
    }
    {
        // In Microsoft mode the loop below can change every older row. Without the block, each
        // change would run SummerListe on a tape only partly unticked.
        const QSignalBlocker block(TallListe);
        // The newest entry goes to row 0 and is ticked. Microsoft mode then unticks the rows from
        // 1 on, leaving only the new number ticked.
        addEntry({CalculatorRules::EntryText(*value), true}, 0);
        if (Microsoftmode1->isChecked())
            for (int i = 1; i < TallListe->count(); ++i)
                TallListe->item(i)->setCheckState(Qt::Unchecked);
    }
    followEntryCount();
    SummerListe();
    // Cleared only now, after the entry has been taken; a refused text never gets here.
    eInn->clear();
}

// Recalculates everything from the tape and fills all result labels from one result. m_results is
// kept because SettInnTall needs the sum for the next entry.
void TKalkulatorForm::SummerListe()
{
    const QList<TapeEntry> tape = Tape();
    // On an empty tape the labels and m_results keep what they last held.
    if (tape.isEmpty())
        return;
    // The operator is passed as its index in the list, -1 for a typed text that is not there,
    // together with whether the panel for the other calculation is shown.
    m_results = CalculatorRules::Recalculate(tape, RegneCombo->findText(RegneCombo->currentText(), Qt::MatchExactly),
                                             RegneTall->text(), !Regnepanel->isHidden(), mvacheck->isChecked());
    ListeSumLabel->setText(m_results.sumText);
    ListeSnittLabel->setText(m_results.averageText);
    ListeAntallLabel->setText(m_results.countText);
    Kvadrat->setText(m_results.squareText);
    Kvadratrot->setText(m_results.rootText);
    RegneSum->setText(m_results.otherText);
    mva2label->setText(m_results.counterpartCaption);
    mvaLabel->setText(m_results.vatText);
    inklmvalabel->setText(m_results.counterpartText);
}

// Grows or shrinks the window by the change in entries since the last call: from 3 entries to 5
// adds two row heights, from 5 to 3 takes them away. The result is never lower than MiniHeight.
void TKalkulatorForm::followEntryCount()
{
    const int count = TallListe->count();
    if (Justervinduetterantall1->isChecked() && count != m_shownCount)
        resize(width(), qMax(MiniHeight, height() + (count - m_shownCount) * CalculatorRules::PixelsPerEntry));
    // Updated also while the option is off, so that later changes are measured from the present
    // count.
    m_shownCount = count;
}

void TKalkulatorForm::BitBtn1Click()
{
    // Clearing the list deletes its items. The count has to be followed afterwards, when it is
    // already 0.
    TallListe->clear();
    followEntryCount();
    eInn->clear();
    eInn->setFocus();
}

// `how` is 1 to tick all, 0 to untick all and -1 to turn each tick round.
void TKalkulatorForm::setAllTicks(int how)
{
    {
        // The block ends with the inner braces, so that SummerListe runs once, on the finished
        // ticks.
        const QSignalBlocker block(TallListe);
        for (int i = 0; i < TallListe->count(); ++i) {
            QListWidgetItem *it = TallListe->item(i);
            const bool on = how < 0 ? it->checkState() != Qt::Checked : how == 1;
            it->setCheckState(on ? Qt::Checked : Qt::Unchecked);
        }
    }
    SummerListe();
}

void TKalkulatorForm::Merkalle1Click() { setAllTicks(1); }
void TKalkulatorForm::Merkingen1Click() { setAllTicks(0); }
void TKalkulatorForm::Inverterlistemerker1Click() { setAllTicks(-1); }

void TKalkulatorForm::Fjernminogmax1Click()
{
    // The rows found in the copy of the tape are used directly as list rows. When the rules find
    // no such pair, nothing changes.
    const auto rows = CalculatorRules::MinMaxRows(Tape());
    if (!rows)
        return;
    {
        const QSignalBlocker block(TallListe);
        // The entries stay on the tape without their ticks; Slettumerkede1Click is what removes
        // them.
        TallListe->item(rows->first)->setCheckState(Qt::Unchecked);
        TallListe->item(rows->second)->setCheckState(Qt::Unchecked);
    }
    SummerListe();
}

void TKalkulatorForm::Slettumerkede1Click()
{
    {
        const QSignalBlocker block(TallListe);
        // Runs from the bottom because taking an item moves the later ones up. With rows 1 and 2
        // unticked, going forward would remove row 1, move the other into its place and step past
        // it.
        for (int i = TallListe->count() - 1; i >= 0; --i)
            if (TallListe->item(i)->checkState() != Qt::Checked)
                delete TallListe->takeItem(i);
    }
    followEntryCount();
}

void TKalkulatorForm::Sletthelelisten1Click()
{
    // Unlike BitBtn1Click, this leaves the text in the entry field alone.
    TallListe->clear();
    followEntryCount();
    SummerListe();
}

void TKalkulatorForm::LagreListe()
{
    // Each entry becomes one line, from the top row down. HentListe appends in the same order, so
    // the tape comes back as it was arranged.
    QStringList lines;
    for (const TapeEntry &e : Tape())
        lines << CalculatorRules::TapeLine(e);
    ReplaceTextFile(TapeFilePath(), lines);
}

void TKalkulatorForm::HentListe()
{
    const QString path = TapeFilePath();
    if (QFileInfo::exists(path)) {
        TextFile file;
        // 0 means the file was opened. The list is cleared only after that, so a missing or
        // unreadable file leaves the present tape standing.
        if (OpenTextRead(file, path) == 0) {
            const QSignalBlocker block(TallListe);
            TallListe->clear();
            QString line;
            // Lines are kept whole, so that saving the tape again loses nothing of them.
            while (file.readLine(line))
                if (const auto entry = CalculatorRules::ReadTapeLine(line))
                    addEntry(*entry);
            CloseTextFile(file);
        }
    }
    // Runs whether or not a file was read, so that the window height and the results match the
    // tape in either case.
    followEntryCount();
    SummerListe();
}

void TKalkulatorForm::Snitt1Click()
{
    // Passing isHidden to setVisible turns the panel's state round. The tick is then set from the
    // panel, not from the flip the menu item made by itself, so the two cannot disagree.
    SnittPanel->setVisible(SnittPanel->isHidden());
    Snitt1->setChecked(!SnittPanel->isHidden());
    SummerListe();
}

void TKalkulatorForm::Mva1Click()
{
    mvaPanel->setVisible(mvaPanel->isHidden());
    Mva1->setChecked(!mvaPanel->isHidden());
    SummerListe();
}

void TKalkulatorForm::Andreutregning1Click()
{
    Regnepanel->setVisible(Regnepanel->isHidden());
    Andreutregning1->setChecked(!Regnepanel->isHidden());
    // The recalculation is told whether this panel is shown, so switching it has to run one.
    SummerListe();
}

void TKalkulatorForm::Vis1Click()
{
    // Restoring the options shows and hides panels without touching these ticks, so they are read
    // from the panels here.
    Snitt1->setChecked(!SnittPanel->isHidden());
    Mva1->setChecked(!mvaPanel->isHidden());
    Andreutregning1->setChecked(!Regnepanel->isHidden());
}

// The checkable items flip their own tick when triggered.
void TKalkulatorForm::Justervinduetterantall1Click()
{
    // Takes the present count as the starting point, so that switching the option on does not make
    // the window jump for entries added earlier.
    m_shownCount = TallListe->count();
}

// Nothing to do here: SettInnTall and Options read the tick itself. The handler exists because the
// helper that builds the menu connects one for each item.
void TKalkulatorForm::Microsoftmode1Click() {}

void TKalkulatorForm::Alltidverst1Click()
{
    setOnTop(Alltidverst1->isChecked());
}

void TKalkulatorForm::Mimimer1Click()
{
    // The height tells which way to switch; there is no separate flag for mini mode. The caption
    // names the state that the next click leads to.
    if (height() == MiniHeight) {
        resize(width(), m_normalHeight);
        Mimimer1->setText(QStringLiteral("Mini"));
        eInn->setFocus();
    } else {
        // Has to be noted before the resize, as it is the only record of the height to go back to.
        m_normalHeight = height();
        resize(width(), MiniHeight);
        Mimimer1->setText(QStringLiteral("Normal"));
    }
}

void TKalkulatorForm::Systeminformasjon1Click()
{
    // The menu item is disabled without a function; the test covers a direct call of the handler.
    if (m_showSystemInformation)
        m_showSystemInformation();
}

void TKalkulatorForm::Oppdaterdirektefrainternett1Click()
{
    if (m_startUpdate)
        m_startUpdate();
}

void TKalkulatorForm::copyToClipboard(const QLabel *label)
{
    // The label's text is converted by the rules first. The whole field has to be selected, as a
    // line edit copies only its selection.
    KlippEdit->setText(CalculatorRules::ClipboardText(label->text()));
    KlippEdit->selectAll();
    KlippEdit->copy();
}

void TKalkulatorForm::ListeSumLabelDblClick() { copyToClipboard(ListeSumLabel); }
void TKalkulatorForm::mvaLabelDblClick() { copyToClipboard(mvaLabel); }
void TKalkulatorForm::inklmvalabelDblClick() { copyToClipboard(inklmvalabel); }

// Packs the label's text as UTF-8 under the window's own type, the one eventFilter looks for on
// the entry field. The caller gets ownership, and a drag takes it over in setMimeData.
QMimeData *TKalkulatorForm::LabelMimeData(const QLabel *label)
{
    auto *data = new QMimeData;
    data->setData(LabelMimeType(), label->text().toUtf8());
    return data;
}

void TKalkulatorForm::eInnDragDrop(const QMimeData *data)
{
    // Sets the converted text and enters it at once through SettInnTall, so a drop obeys the same
    // checks as typing and beeps when the value is refused.
    eInn->setText(CalculatorRules::DroppedText(QString::fromUtf8(data->data(LabelMimeType()))));
    SettInnTall();
}

// Handles the letter commands on release, when the field has already taken the letter. After
// typing 12 and then k, SquareText gets the text with the letter in it, and its result replaces
// the whole field.
void TKalkulatorForm::eInnKeyUp(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_C:
        eInn->clear();
        // The modifiers must be exactly Shift at the moment C is released; with Shift let go
        // first, only the entry field is cleared.
        if (event->modifiers() == Qt::ShiftModifier) {
            TallListe->clear();
            followEntryCount();
        }
        break;
    case Qt::Key_K:
        eInn->setText(CalculatorRules::SquareText(eInn->text()));
        break;
    case Qt::Key_P:
        eInn->setText(CalculatorRules::PiText());
        break;
    case Qt::Key_R:
        eInn->setText(CalculatorRules::SquareRootText(eInn->text()));
        break;
    default:
        break;
    }
}

void TKalkulatorForm::mvaPanelClick(QWidget *clicked)
{
    if (auto *frame = qobject_cast<QFrame *>(clicked)) {
        const QColor chosen = QColorDialog::getColor(panelColour(frame), this, QStringLiteral("Farge"));
        // A cancelled colour dialog gives an invalid colour, and the panel keeps the one it had.
        if (chosen.isValid())
            setPanelColour(frame, chosen);
    }
    setPanelColour(TallListe, panelColour(Panel1));
    setPanelColour(ListePanel, panelColour(Panel1));
    // A style sheet wins over the palette, so the background has to be written here as well.
    // Setting a sheet replaces the earlier one entirely, which is why the row height is repeated;
    // left out, the rows would no longer match followEntryCount.
    TallListe->setStyleSheet(QStringLiteral("QListWidget { background: %1; } QListWidget::item { height: %2px; }")
                                 .arg(panelColour(Panel1).name())
                                 .arg(CalculatorRules::PixelsPerEntry));
}

// Sorts the events of the watched widgets: first the entry field, then double clicks and drags on
// labels, last clicks on panels. Returning true stops the event there; what is not handled goes to
// the base class and on to the widget.
bool TKalkulatorForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == eInn) {
        switch (event->type()) {
        case QEvent::KeyPress: {
            auto *k = static_cast<QKeyEvent *>(event);
            // Both the main Enter key and the one on the number pad enter the number. The event
            // ends here and does not reach the field.
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                SettInnTall();
                return true;
            }
            break;
        }
        case QEvent::KeyRelease: {
            auto *k = static_cast<QKeyEvent *>(event);
            // A key held down sends repeated releases as well; only the real one counts, so that a
            // command runs once.
            if (!k->isAutoRepeat())
                eInnKeyUp(k);
            break;
        }
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // Labels only: other text dropped on the field is refused.
            auto *d = static_cast<QDragMoveEvent *>(event);
            // Enter and move events are answered alike, as QDragEnterEvent is a QDragMoveEvent.
            // Returning true afterwards keeps out the line edit's own handling, which would accept
            // plain text.
            if (d->mimeData()->hasFormat(LabelMimeType()))
                d->acceptProposedAction();
            else
                d->ignore();
            return true;
        }
        case QEvent::Drop: {
            auto *d = static_cast<QDropEvent *>(event);
            // The type is tested again at the drop itself, before its data is read.
            if (!d->mimeData()->hasFormat(LabelMimeType())) {
                d->ignore();
                return true;
            }
            d->acceptProposedAction();
            eInnDragDrop(d->mimeData());
            return true;
        }
        default:
            break;
        }
        return QMainWindow::eventFilter(watched, event);
    }

    auto *label = qobject_cast<QLabel *>(watched);
    if (label && event->type() == QEvent::MouseButtonDblClick) {
        // The captions count as part of their values: a double click on SumLabel copies the sum,
        // and one on mva2label copies the amount shown beside it.
        if (label == SumLabel || label == ListeSumLabel)
            ListeSumLabelDblClick();
        else if (label == mvaLabel)
            mvaLabelDblClick();
        else if (label == mva2label || label == inklmvalabel)
            inklmvalabelDblClick();
        // Only the labels that copy something swallow the double click; for the others it goes on
        // to the tests below.
        return label == SumLabel || label == ListeSumLabel || label == mvaLabel || label == mva2label
               || label == inklmvalabel;
    }
    if (label && m_resultLabels.contains(label)) {
        if (event->type() == QEvent::MouseButtonPress) {
            // The point is kept on the label itself, so that no shared state has to tell which
            // label was pressed.
            label->setProperty(DragStartProperty, static_cast<QMouseEvent *>(event)->position().toPoint());
            return true;
        }
        if (event->type() == QEvent::MouseMove && (static_cast<QMouseEvent *>(event)->buttons() & Qt::LeftButton)) {
            const QPoint start = label->property(DragStartProperty).toPoint();
            // The drag starts only after a certain distance, so that a slightly unsteady double
            // click is not taken for one. The distance is counted across plus down: with a limit
            // of 10, a move of 6 and 4 is enough.
            if ((static_cast<QMouseEvent *>(event)->position().toPoint() - start).manhattanLength()
                >= QApplication::startDragDistance()) {
                // exec returns when the drag is over, and Qt then deletes the drag object together
                // with its data.
                auto *drag = new QDrag(label);
                drag->setMimeData(LabelMimeData(label));
                drag->exec(Qt::CopyAction);
            }
            return true;
        }
    }
    if (event->type() == QEvent::MouseButtonPress) {
        auto *w = qobject_cast<QWidget *>(watched);
        auto *m = static_cast<QMouseEvent *>(event);
        // Only a left click on the bare panel counts. childAt finds a widget when the click lies
        // on a label or field, and the colour dialog then stays closed.
        if (w && m->button() == Qt::LeftButton && !w->childAt(m->position().toPoint())
            && (w == InnPanel || w == ListePanel || w == mvaPanel || w == SumPanel || w == Regnepanel
                || w == SnittPanel || w == Panel1)) {
            mvaPanelClick(w);
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}
