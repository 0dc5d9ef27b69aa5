#pragma once
// The ping of the login window: an ICMP echo through an unprivileged ICMP datagram socket
// where the system allows one (net.ipv4.ping_group_range), otherwise a TCP connect to the
// database server's port, which also tells whether the server itself listens.
//
// Ping() blocks for at most ReceiveTimeout milliseconds, like the ping of the suite's other
// programs, and then reports through Reply on the calling thread.
#include <QByteArray>
#include <QObject>
#include <QString>

class TIcmpClient : public QObject {
    Q_OBJECT
public:
    enum class Method { None, Icmp, Tcp };

    explicit TIcmpClient(QObject *parent = nullptr);

    QString Host;
    int ReceiveTimeout = 1000; // milliseconds
    int Port = 5432;           // for the TCP connect

    // False when the ping could not even be sent (the host has no address); otherwise true,
    // and Reply has been emitted with the number of bytes received (0: no answer in time).
    bool Ping();
    // How the last ping went out.
    Method LastMethod() const { return m_method; }

    // Whether this process may open an unprivileged ICMP socket.
    static bool IcmpAvailable();

    // The echo request and the check of a reply, as they go over the wire (the kernel fills
    // in the identifier of a datagram socket, so it is not compared).
    static QByteArray EchoRequest(quint16 sequence, const QByteArray &payload);
    static bool IsEchoReply(const QByteArray &packet, quint16 sequence);
    static quint16 Checksum(const QByteArray &data);

signals:
    void Reply(int bytesReceived);

private:
    int pingIcmp(quint32 address);
    int connectTcp(quint32 address);

    Method m_method = Method::None;
    quint16 m_sequence = 0;
};
