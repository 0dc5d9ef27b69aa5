// The login window's ping: the echo packet, the TCP connect that stands in where the system
// forbids unprivileged ICMP (as on these machines), and the ICMP path itself, run in a network
// namespace of its own where ICMP is allowed, so that the machine's settings stay as they are.
#include "ticmpclient.h"

#include <QCoreApplication>
#include <cstring>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <gtest/gtest.h>

#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

struct Outcome {
    bool sent;
    int bytes;
    TIcmpClient::Method method;
};

Outcome ping(const QString &host, int port, int timeout = 1000)
{
    TIcmpClient c;
    c.Host = host;
    c.Port = port;
    c.ReceiveTimeout = timeout;
    QSignalSpy reply(&c, &TIcmpClient::Reply);
    Outcome o{c.Ping(), -1, c.LastMethod()};
    if (reply.size() == 1)
        o.bytes = reply.first().first().toInt();
    return o;
}

// A new network namespace starts with its loopback down.
bool loopbackUp()
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0)
        return false;
    ifreq ifr{};
    std::strncpy(ifr.ifr_name, "lo", IFNAMSIZ - 1);
    bool ok = ::ioctl(fd, SIOCGIFFLAGS, &ifr) == 0;
    ifr.ifr_flags |= IFF_UP;
    ok = ok && ::ioctl(fd, SIOCSIFFLAGS, &ifr) == 0;
    ::close(fd);
    return ok;
}

quint16 closedPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost))
        return 0;
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

} // namespace

TEST(Ping, EchoRequestsCarryTheirSequenceAndAValidChecksum)
{
    const QByteArray request = TIcmpClient::EchoRequest(0x1234, "abc");
    ASSERT_EQ(request.size(), 11);
    EXPECT_EQ(quint8(request.at(0)), 8); // echo request
    EXPECT_EQ(TIcmpClient::Checksum(request), 0);

    // The reply the kernel hands back: type 0, same sequence, checksum redone.
    auto replyTo = [](QByteArray p, quint8 type) {
        p[0] = char(type);
        p[2] = p[3] = 0;
        const quint16 sum = TIcmpClient::Checksum(p);
        p[2] = char(sum >> 8);
        p[3] = char(sum & 0xFF);
        return p;
    };
    EXPECT_TRUE(TIcmpClient::IsEchoReply(replyTo(request, 0), 0x1234));
    EXPECT_FALSE(TIcmpClient::IsEchoReply(replyTo(request, 0), 0x1235)); // another ping's
    EXPECT_FALSE(TIcmpClient::IsEchoReply(replyTo(request, 8), 0x1234)); // not a reply
    QByteArray damaged = replyTo(request, 0);
    damaged[9] = 'X';
    EXPECT_FALSE(TIcmpClient::IsEchoReply(damaged, 0x1234));
    EXPECT_FALSE(TIcmpClient::IsEchoReply(replyTo(request, 0).left(7), 0x1234));
    // An odd length counts its last byte as the high half of a word.
    EXPECT_EQ(TIcmpClient::Checksum(QByteArray("\x01", 1)), quint16(~0x0100));
}

TEST(Ping, WithoutIcmpTheServerPortIsTried)
{
    if (qgetenv("RK_ICMP_NETNS") == "1")
        GTEST_SKIP() << "ICMP is allowed in this namespace";
    ASSERT_FALSE(TIcmpClient::IcmpAvailable()) << "unprivileged ICMP is switched off on these machines";
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    const Outcome open = ping("127.0.0.1", server.serverPort());
    EXPECT_TRUE(open.sent);
    EXPECT_GT(open.bytes, 0);
    EXPECT_EQ(open.method, TIcmpClient::Method::Tcp);

    const Outcome closed = ping("127.0.0.1", closedPort());
    EXPECT_TRUE(closed.sent);
    EXPECT_EQ(closed.bytes, 0);

    // A name without an address cannot even be sent: no reply at all.
    const Outcome unknown = ping("ingen-slik-maskin.invalid", 5432);
    EXPECT_FALSE(unknown.sent);
    EXPECT_EQ(unknown.bytes, -1);
}

TEST(Ping, WhereIcmpIsAllowedTheEchoIsUsed)
{
    if (qgetenv("RK_ICMP_NETNS") == "1") {
        // Inside the private namespace: allow every group to ping, here only.
        QFile range("/proc/sys/net/ipv4/ping_group_range");
        ASSERT_TRUE(range.open(QIODevice::WriteOnly));
        ASSERT_GT(range.write("0 2147483647\n"), 0);
        range.close();
        ASSERT_TRUE(loopbackUp());
        ASSERT_TRUE(TIcmpClient::IcmpAvailable());
        const Outcome o = ping("127.0.0.1", closedPort());
        EXPECT_TRUE(o.sent);
        EXPECT_EQ(o.method, TIcmpClient::Method::Icmp);
        EXPECT_GT(o.bytes, 8);
        return;
    }
    const QString unshare = QStandardPaths::findExecutable("unshare");
    if (unshare.isEmpty())
        GTEST_SKIP() << "unshare is not installed";
    QProcess probe;
    probe.start(unshare, {"-n", "true"});
    if (!probe.waitForFinished(10000) || probe.exitCode() != 0)
        GTEST_SKIP() << "no private network namespace may be made here";
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("RK_ICMP_NETNS", "1");
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(unshare, {"-n", QCoreApplication::applicationFilePath(),
                          "--gtest_filter=Ping.WhereIcmpIsAllowedTheEchoIsUsed"});
    ASSERT_TRUE(child.waitForFinished(60000));
    EXPECT_EQ(child.exitCode(), 0) << child.readAll().constData();
}
