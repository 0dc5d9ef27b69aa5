#pragma once
// The login window "Pålogging": user name and password, and behind "Alternativer >>" the
// database alias, the protocol and server of the database engine, and whether the settings
// follow the database. What the user confirms becomes the current user and is saved in the
// user's own settings file, the main settings file and the engine's client configuration.
#include "ui_tbrukerform.h"

#include <QColor>
#include <QCoreApplication>
#include <QDialog>
#include <QStringList>

class TIcmpClient;

class TBrukerform : public QDialog, public Ui::TBrukerform {
    Q_OBJECT
public:
    // `arguments` is the command line, the program first; "-bruker:<name>" names the user.
    explicit TBrukerform(QWidget *parent = nullptr,
                         const QStringList &arguments = QCoreApplication::arguments());

    static constexpr int CollapsedHeight = 280;
    static constexpr int ExpandedHeight = 520;

    TIcmpClient *ICMP = nullptr;
    // The hosts file the "IP" button reads.
    QString HostsFile;
    // The folder of "hosts" and "lmhosts" that "Bruk oppsett på server" fetches into.
    QString HostsFolder;

    // The ping lamp's colour: grey (not tried or waiting), lime (answered), red (no answer).
    QColor LampColor() const { return m_lamp; }

    void LoadSettings();
    void SaveSettings();
    void Save();
    // "Bruk oppsett på server" on closing: the settings files and the hosts files fetched
    // from the configuration server, and shown.
    void FetchServerSettings();
    bool HostsFolderWritable() const;
    // Whether Save has run since the window was created.
    bool Saved() const { return m_saved; }

public slots:
    void FormCreate(const QStringList &arguments);
    void FormShow();
    void Edit1Exit();
    void eProtocolChange();
    void ipknappClick();
    void pingknappClick();
    void ICMPReply(int bytesReceived);
    void eServerDblClick();
    void merknappClick();
    void UseConfigServerClick();
    void BitBtn2Click();
    void FormClose();

    void done(int result) override;
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setLamp(const QColor &color);

    QColor m_lamp;
    bool m_inProtocolChange = false;
    bool m_closing = false;
    bool m_saved = false;
    QString m_loadedUser; // whose own settings the fields show
};

// Shows the login window modally. True when the user confirmed with a user name; the login is
// then saved and its password handed to the connection. The window is released either way.
bool RunLogin(const QStringList &arguments = QCoreApplication::arguments());

// The start-up instance, created once and never shown (its creation sets the current user).
extern TBrukerform *Brukerform;
