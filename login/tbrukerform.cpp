#include "tbrukerform.h"

#include "clientconfig.h"
#include "configtransfer.h"
#include "errorseam.h"
#include "dialogs.h"
#include "serverconnection.h"
#include "dataflags.h"
#include "hostsfile.h"
#include "log.h"
#include "programstop.h"
#include "serversession.h"
#include "settings.h"
#include "systemqueries.h"
#include "databaseerror.h"
#include "ticmpclient.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>

#include <unistd.h>

TBrukerform *Brukerform = nullptr;

namespace {

const QColor kGrey(Qt::gray);
const QColor kLime(0, 255, 0);
const QColor kRed(Qt::red);

// A stored password shorter than two characters cannot be a scrambled one.
QString storedPassword()
{
    const QString stored = ReadSetting(QStringLiteral("Net_Passord"));
    return stored.size() < 2 ? QString() : UnscramblePassword(stored);
}

} // namespace

TBrukerform::TBrukerform(QWidget *parent, const QStringList &arguments) : QDialog(parent)
{
    setupUi(this);
    // A sizeable tool window without border icons.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    HostsFile = HostsFilePath();
    ICMP = new TIcmpClient(this);
    ICMP->setObjectName(QStringLiteral("ICMP"));
    ICMP->ReceiveTimeout = 1000;
    setLamp(kGrey);
    HostsFolder = QueryHostsFolder();
    // Without a file transfer in the program the settings cannot come from a server.
    UseConfigServer->setEnabled(ConfigTransferInstalled());

    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &TBrukerform::BitBtn2Click);
    connect(merknapp, &QPushButton::clicked, this, &TBrukerform::merknappClick);
    connect(ipknapp, &QPushButton::clicked, this, &TBrukerform::ipknappClick);
    connect(pingknapp, &QPushButton::clicked, this, &TBrukerform::pingknappClick);
    connect(UseConfigServer, &QCheckBox::clicked, this, &TBrukerform::UseConfigServerClick);
    connect(eProtocol, &QComboBox::currentTextChanged, this, &TBrukerform::eProtocolChange);
    connect(eServer, &QLineEdit::textChanged, this, &TBrukerform::eProtocolChange);
    connect(ICMP, &TIcmpClient::Reply, this, &TBrukerform::ICMPReply);
    Edit1->installEventFilter(this);
    eServer->installEventFilter(this);

    FormCreate(arguments);
}

void TBrukerform::FormCreate(const QStringList &arguments)
{
    Edit1->setText(QueryLogonUserName());
    Husk->setChecked(ReadSettingBool(QStringLiteral("Login_Remember")));
    if (Husk->isChecked())
        Edit1->setText(ReadSetting(QStringLiteral("Brukernavn")));
    for (const QString &a : arguments) {
        if (!a.contains(QLatin1String("-bruker:")))
            continue;
        const QString name = a.mid(a.indexOf(QLatin1Char(':')) + 1);
        if (!name.isEmpty())
            Edit1->setText(name);
    }
    SetCurrentUserName(Edit1->text());

    eProtocol->clear();
    eProtocol->addItems(ClientConfigProtocolNames());
    eProtocol->setCurrentText(ClientConfigReadProtocol());

    LoadSettings();
    m_loadedUser = Edit1->text();
    resize(width(), CollapsedHeight);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}

void TBrukerform::FormShow()
{
    OpenUserSettings();
    LoadSettings();
    OpenMainSettings();
    eProtocolChange();
    ePassord->setFocus();
    ePassord->selectAll();
    setWindowTitle(QStringLiteral("Logg på programmet:"));
    versjonlabel->setText(QStringLiteral("Verkstua versjon 4.98-364 30.01.2011"));
}

void TBrukerform::LoadSettings()
{
    eProtocol->setCurrentText(ReadSetting(QStringLiteral("Net_Protokoll")));
    eServer->setText(ReadSetting(QStringLiteral("Net_Servernavn")));
    eAlias->setText(ReadNetAlias());
    ePassord->setText(storedPassword());
    InifilAlias->setChecked(ReadSetting(QStringLiteral("INI_ALIAS")) == QLatin1String("1"));
    // Without a file transfer a stored UseConfigServer=1 would tick a box that could not be
    // cleared and would skip the login's save: the box then stays clear, the key is kept.
    UseConfigServer->setChecked(ConfigTransferInstalled() && ReadSettingBool(QStringLiteral("UseConfigServer")));
    ConfigServer->setEnabled(UseConfigServer->isChecked());
    ConfigServer->setText(ReadSetting(QStringLiteral("ConfigServer")));
    ConfigLabel->setEnabled(ConfigServer->isEnabled());
}

void TBrukerform::SaveSettings()
{
    WriteSetting(QStringLiteral("Net_Alias"), eAlias->text());
    WriteSetting(QStringLiteral("Net_Protokoll"), eProtocol->currentText());
    WriteSetting(QStringLiteral("Net_Servernavn"), eServer->text());
    WriteSetting(QStringLiteral("INI_ALIAS"), InifilAlias->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

void TBrukerform::Save()
{
    // Every switch of file below flushes the file it leaves; the first failure is the one
    // the user is told about (the store has logged the switches' failures itself).
    QString failure;
    auto note = [&failure](bool flushed) {
        if (!flushed && failure.isEmpty())
            failure = SettingsErrorText();
    };
    // 1. The settings may follow the database: its own file in the etc folder. The alias
    // names a file there, so it may not reach into other folders.
    if (InifilAlias->isChecked()) {
        WriteSetting(QStringLiteral("INI_ALIAS"), QStringLiteral("1"));
        const QString alias = eAlias->text();
        const bool plainName = !alias.isEmpty() && !alias.contains(QLatin1Char('/'))
                               && !alias.contains(QLatin1Char('\\')) && !alias.startsWith(QLatin1Char('.'));
        if (plainName)
            note(OpenSettingsFile(EtcFolder() + alias + QStringLiteral(".ini")));
    } else {
        WriteSetting(QStringLiteral("INI_ALIAS"), QStringLiteral("0"));
    }
    // 2.
    SetCurrentUserName(Edit1->text());
    WriteSettingBool(QStringLiteral("Login_Remember"), Husk->isChecked());
    // 3. The password is kept (scrambled, as the suite's other programs read it) only for a
    // remembered login.
    note(OpenUserSettings());
    SaveSettings();
    // Some passwords scramble into a line break or a NUL, which no line of the settings file
    // can hold: such a password is not remembered rather than stored damaged.
    const QString scrambled = ScramblePassword(ePassord->text());
    const bool storable = !scrambled.contains(QLatin1Char('\n')) && !scrambled.contains(QLatin1Char('\r'))
                          && !scrambled.contains(QChar(0));
    if (Husk->isChecked() && storable) {
        WriteSetting(QStringLiteral("Net_Passord"), scrambled);
    } else {
        RemoveSetting(QStringLiteral("Net_Passord"));
        if (Husk->isChecked())
            WriteLog(QStringLiteral("ADVARSEL: Passordet kan ikke huskes i innstillingsfilen"));
    }
    note(OpenMainSettings());
    SaveSettings();
    // 4.
    const bool written = ClientConfigWriteServerName(eServer->text())
                         && ClientConfigWriteProtocolName(eProtocol->currentText());
    if (!written)
        DatabaseErrorText(0, QStringLiteral("Kan ikke skrive til registeret"),
                          QStringLiteral("Mangler rettigheter for bruker, kontakt Administrator"));
    // 5. The login goes on either way: the settings stay in memory for the next flush.
    if (!FlushSettings()) {
        // A switch above that failed for the same reason has put it in the log already.
        if (SettingsErrorText() != failure)
            WriteLog(QStringLiteral("FEIL: Kan ikke lagre innstillingene: %1").arg(SettingsErrorText()));
        note(false);
    }
    if (!failure.isEmpty())
        ShowMessageWindow(QStringLiteral("Kan ikke lagre innstillingene"), failure, QString(), MsgInformation);
    m_saved = true;
}

void TBrukerform::Edit1Exit()
{
    // The user file is named by the name in upper case. The same user's settings again would
    // only throw away what was typed since, a password above all.
    if (Edit1->text().toUpper() == m_loadedUser.toUpper())
        return;
    SetCurrentUserName(Edit1->text());
    eAlias->setText(ReadNetAlias());
    OpenUserSettings();
    LoadSettings();
    OpenMainSettings();
    m_loadedUser = Edit1->text();
}

void TBrukerform::eProtocolChange()
{
    // Cutting the server name below changes the field again.
    if (m_inProtocolChange)
        return;
    m_inProtocolChange = true;
    const QString protocol = eProtocol->currentText();
    if (protocol != QLatin1String("TCP/IP")) {
        pingknapp->hide();
        ipshape->hide();
        setLamp(kGrey);
        ipknapp->hide();
    } else if (!eServer->text().isEmpty()) {
        pingknapp->show();
        ipshape->show();
        ipknapp->hide();
    } else {
        ipknapp->show();
        pingknapp->hide();
        ipshape->hide();
        setLamp(kGrey);
    }
    if (protocol == QLatin1String("Single User")) {
        const qsizetype at = eServer->text().indexOf(QLatin1Char('@'));
        if (at >= 0)
            eServer->setText(eServer->text().left(at));
    }
    m_inProtocolChange = false;
}

void TBrukerform::ipknappClick()
{
    QFile file(HostsFile);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QString address = FfServerAddressFromHosts(file.readAll());
    if (!address.isEmpty())
        eServer->setText(QStringLiteral("ff_server@") + address);
}

void TBrukerform::pingknappClick()
{
    const QString server = eServer->text();
    const qsizetype at = server.indexOf(QLatin1Char('@'));
    if (at < 0)
        return;
    setLamp(kGrey);
    ipshape->repaint();
    // The text after the "@" is the host, with the server's port when it names one.
    ServerAddress address;
    if (!ParseServerAddress(server.mid(at + 1), address)) {
        setLamp(kRed);
        return;
    }
    ICMP->ReceiveTimeout = 1000;
    ICMP->Host = address.host;
    ICMP->Port = address.port;
    if (!ICMP->Ping())
        setLamp(kRed);
}

void TBrukerform::ICMPReply(int bytesReceived)
{
    setLamp(bytesReceived > 0 ? kLime : kRed);
}

void TBrukerform::eServerDblClick()
{
    eServer->setText(ClientConfigReadServerName());
}

void TBrukerform::merknappClick()
{
    if (height() >= ExpandedHeight) {
        resize(width(), CollapsedHeight);
        merknapp->setText(QStringLiteral("Alternativer >>"));
    } else {
        resize(width(), ExpandedHeight);
        merknapp->setText(QStringLiteral("<< Alternativer"));
    }
}

void TBrukerform::UseConfigServerClick()
{
    ConfigServer->setEnabled(UseConfigServer->isChecked());
    ConfigLabel->setEnabled(UseConfigServer->isChecked());
}

void TBrukerform::BitBtn2Click()
{
    reject();
}

void TBrukerform::reject()
{
    // Cancel, Esc and the window system's close all refuse the login: the program stops.
    SetProgramEnding(true);
    RequestProgramStop();
    QDialog::reject();
}

void TBrukerform::FormClose()
{
    if (!UseConfigServer->isChecked() || !ConfigTransferInstalled())
        Save();
    else
        FetchServerSettings();
}

bool TBrukerform::HostsFolderWritable() const
{
    // The new file is written beside the old one and renamed over it.
    const QByteArray folder = QFile::encodeName(HostsFolder);
    const QString hosts = HostsFolder + QStringLiteral("/hosts");
    return ::access(folder.constData(), W_OK | X_OK) == 0
           && (!QFile::exists(hosts) || ::access(QFile::encodeName(hosts).constData(), W_OK) == 0);
}

void TBrukerform::FetchServerSettings()
{
    const ConfigTransfer &transfer = CurrentConfigTransfer();
    // 1. The connection to use; defaults it may write reach the file before it is replaced.
    transfer.setConnection(ConfigServer->text(), Edit1->text(), ePassord->text());
    if (transfer.prepare)
        transfer.prepare();
    // 2. From here the store writes nothing until the fetched file is loaded.
    FlushSettings();
    // 3. The settings files, then the hosts files where this desk may write them.
    transfer.download(SettingsFilePath());
    transfer.download(UserSettingsFilePath());
    const QString hosts = HostsFolder + QStringLiteral("/hosts");
    if (!HostsFolderWritable()) {
        // The program never asks for more rights: the settings files are there all the same.
        WriteLog(QStringLiteral("ADVARSEL: Mangler rettigheter til å skrive ") + hosts
                 + QStringLiteral(", hosts-filene hentes ikke fra server"));
        ReportFailure({FailureKind::Notice, QStringLiteral("Kan ikke oppdatere hosts-filen"),
                       {QStringLiteral("Mangler rettigheter til å skrive ") + hosts,
                        QStringLiteral("Innstillingene er hentet fra server, kontakt Administrator for hosts-filen")},
                       0});
    } else {
        transfer.download(hosts);
        // A desk without lmhosts (every Linux desk) does not get one.
        const QString lmhosts = HostsFolder + QStringLiteral("/lmhosts");
        if (QFile::exists(lmhosts))
            transfer.download(lmhosts);
    }
    // 4. The fetched settings, shown in the window.
    OpenSettingsFile(SettingsFilePath());
    LoadSettings();
}

void TBrukerform::done(int result)
{
    if (!m_closing) {
        m_closing = true;
        FormClose();
    }
    QDialog::done(result);
    m_closing = false;
}

void TBrukerform::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

bool TBrukerform::eventFilter(QObject *watched, QEvent *event)
{
    // Leaving the name counts only for another control of this window: not for another
    // window, nor the field's own context menu, which leave the focus where it was.
    if (watched == Edit1 && event->type() == QEvent::FocusOut) {
        const QWidget *next = QApplication::focusWidget();
        if (next && next != Edit1 && isAncestorOf(next))
            Edit1Exit();
    }
    else if (watched == eServer && event->type() == QEvent::MouseButtonDblClick)
        eServerDblClick();
    return QDialog::eventFilter(watched, event);
}

void TBrukerform::setLamp(const QColor &color)
{
    m_lamp = color;
    QPalette p = ipshape->palette();
    p.setColor(QPalette::Window, color);
    ipshape->setPalette(p);
}

bool RunLogin(const QStringList &arguments)
{
    TBrukerform form(nullptr, arguments);
    const bool confirmed = form.exec() == QDialog::Accepted && !form.Edit1->text().isEmpty();
    // Closing saved the login already, unless the settings came from a configuration server.
    if (confirmed) {
        if (!form.Saved())
            form.Save();
        SetLoginPassword(form.ePassord->text());
    }
    return confirmed;
}
