/*
 * Holds the connection settings and the on/off switch that guards them. The setters refuse while
 * the engine is active, and SetActive() resolves the protocol before it switches on. Failures
 * leave their reason in m_error, which each call of SetActive() clears first.
 */
#include "commsengine.h"

#include "clientconfig.h"

QString ProtocolName(EngineProtocol protocol)
{
    switch (protocol) {
    case EngineProtocol::SingleUser:
        return QStringLiteral("Single User");
    case EngineProtocol::TcpIp:
        return QStringLiteral("TCP/IP");
    case EngineProtocol::IpxSpx:
        return QStringLiteral("IPX/SPX");
    case EngineProtocol::Registry:
        break;
    }
    return QString();
}

bool ProtocolFromName(const QString &name, EngineProtocol &protocol)
{
    for (EngineProtocol p : {EngineProtocol::SingleUser, EngineProtocol::TcpIp, EngineProtocol::IpxSpx}) {
        if (name == ProtocolName(p)) {
            protocol = p;
            return true;
        }
    }
    return false;
}

CommsEngine::CommsEngine(QObject *parent) : QObject(parent) {}

// True means the change was refused and m_error is set, so the setters return false on it.
bool CommsEngine::refuseWhileActive(const char *what)
{
    if (!m_active)
        return false;
    m_error = QStringLiteral("Kan ikke endre %1 mens databasemotoren er aktiv").arg(QLatin1String(what));
    return true;
}

bool CommsEngine::SetServerName(const QString &name)
{
    if (refuseWhileActive("servernavn"))
        return false;
    m_serverName = name;
    return true;
}

bool CommsEngine::SetProtocol(EngineProtocol protocol)
{
    if (refuseWhileActive("protokoll"))
        return false;
    m_protocol = protocol;
    return true;
}

bool CommsEngine::SetUserName(const QString &name)
{
    if (refuseWhileActive("brukernavn"))
        return false;
    m_userName = name;
    return true;
}

EngineProtocol CommsEngine::EffectiveProtocol() const
{
    if (m_protocol != EngineProtocol::Registry)
        return m_protocol;
    EngineProtocol configured = EngineProtocol::SingleUser;
    // The result is ignored on purpose: for an unknown name `configured` keeps the SingleUser it
    // was given above.
    ProtocolFromName(ClientConfigReadProtocol(), configured);
    return configured;
}

bool CommsEngine::SetActive(bool on)
{
    m_error.clear();
    if (on == m_active)
        return true;
    if (!on) {
        // Emitted while m_active is still true, so directly connected slots run before the engine
        // counts as off and can still use its settings.
        emit Deactivating();
        m_active = false;
        return true;
    }
    // Checks the resolved protocol, so IPX/SPX is refused whether it was set here or comes from
    // the client configuration.
    if (EffectiveProtocol() == EngineProtocol::IpxSpx) {
        m_error = QStringLiteral("Protokollen IPX/SPX kan ikke brukes på denne maskinen");
        return false;
    }
    m_active = true;
    return true;
}
