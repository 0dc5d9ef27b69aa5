/*
 * Ping turns Host into an IPv4 address, sends one ICMP echo and waits for its answer, or tries a
 * TCP connect when no ICMP socket can be opened. Both ways yield a byte count, which Reply carries
 * to the listener before Ping returns. Host, Port and ReceiveTimeout are read during the call, so
 * they must be set before it. The packet functions need no socket: one builds the echo, one checks
 * the reply, and both rely on the same checksum.
 */
#include "ticmpclient.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QHostInfo>

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Closes the descriptor when it goes.
struct Socket {
    int fd = -1;
    ~Socket()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

sockaddr_in ipv4(quint32 address, quint16 port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(address);
    return a;
}

// Milliseconds left of the time-out, at least 0.
int remaining(const QElapsedTimer &clock, int timeout)
{
    return int(qMax<qint64>(0, timeout - clock.elapsed()));
}

} // namespace

TIcmpClient::TIcmpClient(QObject *parent) : QObject(parent) {}

// Adds the data as big-endian 16-bit words and inverts the sum. The echo header 08 00 00 00 00 00
// 00 01 sums to 0x0801 and gives 0xF7FE; with that value in the packet the sum is 0xFFFF, which
// inverts to 0.
quint16 TIcmpClient::Checksum(const QByteArray &data)
{
    quint32 sum = 0;
    for (qsizetype i = 0; i + 1 < data.size(); i += 2)
        sum += (quint32(quint8(data.at(i))) << 8) | quint8(data.at(i + 1));
    // An odd last byte is the high half of a word padded with zero: 0x61 adds 0x6100.
    if (data.size() % 2)
        sum += quint32(quint8(data.back())) << 8;
    // One fold can carry again, hence the loop: 0x1FFFF becomes 0x10000, then 1.
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return quint16(~sum);
}

QByteArray TIcmpClient::EchoRequest(quint16 sequence, const QByteArray &payload)
{
    QByteArray p(8, '\0');
    p[0] = char(ICMP_ECHO);
    p[6] = char(sequence >> 8);
    p[7] = char(sequence & 0xFF);
    p += payload;
    // The sum must be taken while bytes 2 and 3 are still zero, or the receiver's check would not
    // come out as 0.
    const quint16 sum = Checksum(p);
    p[2] = char(sum >> 8);
    p[3] = char(sum & 0xFF);
    return p;
}

bool TIcmpClient::IsEchoReply(const QByteArray &packet, quint16 sequence)
{
    // The size is tested first, since the header bytes are read without further checks.
    if (packet.size() < 8 || quint8(packet.at(0)) != ICMP_ECHOREPLY || packet.at(1) != 0)
        return false;
    const quint16 seq = quint16((quint8(packet.at(6)) << 8) | quint8(packet.at(7)));
    return seq == sequence && Checksum(packet) == 0;
}

bool TIcmpClient::IcmpAvailable()
{
    Socket s;
    s.fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
    return s.fd >= 0;
}

int TIcmpClient::pingIcmp(quint32 address)
{
    Socket s;
    s.fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
    // -1 sends Ping on to TCP; 0 means the echo got no answer and ends the attempt there.
    if (s.fd < 0)
        return -1;
    const quint16 seq = ++m_sequence;
    const QByteArray request = EchoRequest(seq, QByteArray("Reklamasjon ping 0123456789abcdef"));
    const sockaddr_in to = ipv4(address, 0);
    if (::sendto(s.fd, request.constData(), size_t(request.size()), 0, reinterpret_cast<const sockaddr *>(&to),
                 sizeof to) < 0)
        return 0;
    QElapsedTimer clock;
    clock.start();
    char buffer[1500];
    // Replies to other pings of this socket are not ours; wait on for the right one.
    for (;;) {
        pollfd p{s.fd, POLLIN, 0};
        // The wait is worked out anew each round, so signals and foreign packets do not lengthen
        // the time-out.
        const int ready = ::poll(&p, 1, remaining(clock, ReceiveTimeout));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return 0;
        const ssize_t n = ::recv(s.fd, buffer, sizeof buffer, 0);
        if (n > 0 && IsEchoReply(QByteArray(buffer, int(n)), seq))
            return int(n);
        // Unwanted packets keep poll ready even with no time left, so the loop needs this way out.
        if (remaining(clock, ReceiveTimeout) == 0)
            return 0;
    }
}

int TIcmpClient::connectTcp(quint32 address)
{
    Socket s;
    // Non-blocking, so that connect returns at once and poll can limit the wait.
    s.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (s.fd < 0)
        return 0;
    const sockaddr_in to = ipv4(address, quint16(Port));
    if (::connect(s.fd, reinterpret_cast<const sockaddr *>(&to), sizeof to) == 0)
        return 1;
    if (errno != EINPROGRESS)
        return 0;
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        pollfd p{s.fd, POLLOUT, 0};
        const int ready = ::poll(&p, 1, remaining(clock, ReceiveTimeout));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return 0;
        // The socket also turns writable when the connect has failed; only SO_ERROR tells the two
        // apart.
        int error = 0;
        socklen_t len = sizeof error;
        ::getsockopt(s.fd, SOL_SOCKET, SO_ERROR, &error, &len);
        // A connection made counts as an answer of one byte; a refused one as none.
        return error == 0 ? 1 : 0;
    }
}

bool TIcmpClient::Ping()
{
    m_method = Method::None;
    QHostAddress address(Host);
    // Anything but a literal IPv4 address is looked up as a name, and the first IPv4 result is
    // used. With none, address stays null and Ping returns false without emitting Reply.
    if (address.protocol() != QAbstractSocket::IPv4Protocol) {
        address = QHostAddress();
        const QHostInfo info = QHostInfo::fromName(Host);
        for (const QHostAddress &a : info.addresses()) {
            if (a.protocol() == QAbstractSocket::IPv4Protocol) {
                address = a;
                break;
            }
        }
    }
    if (address.isNull())
        return false;
    const quint32 ip = address.toIPv4Address();
    int bytes = pingIcmp(ip);
    if (bytes >= 0) {
        m_method = Method::Icmp;
    } else {
        m_method = Method::Tcp;
        bytes = connectTcp(ip);
    }
    emit Reply(bytes);
    return true;
}
