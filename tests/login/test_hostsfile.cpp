// Finding "ff_server" in a hosts file for the login window's "IP" button.
#include "hostsfile.h"

#include <gtest/gtest.h>

TEST(HostsFile, TheLastEntryNamingTheServerGivesItsAddress)
{
    struct Case {
        const char *name;
        QByteArray text;
        QString address;
    } cases[] = {
        {"tab", "127.0.0.1\tlocalhost\r\n10.0.0.7\tff_server\r\n", "10.0.0.7"},
        {"blank without a tab", "10.0.0.8 ff_server maskin\n", "10.0.0.8"},
        {"tab before blank", "10.0.0.9 x\tff_server\n", "10.0.0.9 x"},
        {"last wins", "10.0.0.1\tff_server\n10.0.0.2\tff_server.lan\n", "10.0.0.2"},
        {"comment is no entry", "10.0.0.3\tff_server\n# 10.9.9.9\tff_server\n", "10.0.0.3"},
        {"leading blanks", "   10.0.0.4\tff_server\n", "10.0.0.4"},
        {"not named", "127.0.0.1\tlocalhost\n10.0.0.5\tserver\n", ""},
        {"empty", "", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FfServerAddressFromHosts(c.text), c.address) << c.name;
}
