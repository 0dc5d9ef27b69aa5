#pragma once
// The comms engine: which server the program talks to, over which protocol, as which user,
// and whether it is switched on. The session (serversession.h) works through it.
//
// Server name, protocol and user name can only be changed while the engine is off, as with
// the suite's database client: a change refused is a failure of the connection sequence.
#include <QObject>
#include <QString>

enum class EngineProtocol {
    Registry,   // whatever the client configuration says (clientconfig.h)
    SingleUser, // "Single User": the embedded database files of this desk
    TcpIp,      // "TCP/IP": a database server shared by every desk
    IpxSpx,     // "IPX/SPX": cannot be served here
};

// "Single User", "TCP/IP", "IPX/SPX"; empty for Registry.
QString ProtocolName(EngineProtocol protocol);
// The exact, case-sensitive protocol names; false (and `protocol` unchanged) for any other text.
bool ProtocolFromName(const QString &name, EngineProtocol &protocol);

class CommsEngine : public QObject {
    Q_OBJECT
public:
    explicit CommsEngine(QObject *parent = nullptr);

    QString ServerName() const { return m_serverName; }
    bool SetServerName(const QString &name);
    EngineProtocol Protocol() const { return m_protocol; }
    bool SetProtocol(EngineProtocol protocol);
    QString UserName() const { return m_userName; }
    bool SetUserName(const QString &name);

    // The protocol in use: Registry resolved through the client configuration.
    EngineProtocol EffectiveProtocol() const;

    bool Active() const { return m_active; }
    // Switching on fails for a protocol that cannot be served. Switching off tells the
    // session first (Deactivating), so that it lets go of its connections.
    bool SetActive(bool on);

    // Why the last refused change or activation failed.
    QString ErrorText() const { return m_error; }

signals:
    void Deactivating();

private:
    bool refuseWhileActive(const char *what);

    QString m_serverName;
    EngineProtocol m_protocol = EngineProtocol::Registry;
    QString m_userName;
    bool m_active = false;
    QString m_error;
};
