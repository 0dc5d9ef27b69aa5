#include "sendemail.h"

#include <QStringList>

#include <gtest/gtest.h>

TEST(SendEmailSeam, UnavailableUntilInstalledAndHandsOnTheMessage)
{
    SetSendEmailHandler({});
    EXPECT_FALSE(SendEmailAvailable());
    SendEmail(QStringLiteral("a@b"), QStringLiteral("s"), QString(), QString()); // nothing to call

    QStringList seen;
    SetSendEmailHandler([&](const QString &r, const QString &s, const QString &b, const QString &a) {
        seen = {r, s, b, a};
    });
    EXPECT_TRUE(SendEmailAvailable());
    const QString longRecipient(300, QLatin1Char('x'));
    SendEmail(longRecipient, QStringLiteral("AVVIK 5"), QStringLiteral("body\r\nline"),
              QStringLiteral("/tmp/A5.PDF"));
    ASSERT_EQ(seen.size(), 4);
    EXPECT_EQ(seen[0].size(), 255);
    EXPECT_EQ(seen[1], QStringLiteral("AVVIK 5"));
    EXPECT_EQ(seen[2], QStringLiteral("body\r\nline"));
    EXPECT_EQ(seen[3], QStringLiteral("/tmp/A5.PDF"));

    SetSendEmailHandler({});
    EXPECT_FALSE(SendEmailAvailable());
}
