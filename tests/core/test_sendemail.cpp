/*
 * Checks that SendEmail passes a message to whichever sender is installed at run time, and that
 * nothing happens when none is. The tests install lambdas that capture local variables by
 * reference, send through the free functions and compare what arrived. The installed sender is
 * shared by the whole process, so both tests remove theirs at the end; a later call would
 * otherwise reach captured locals that no longer exist.
 */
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
    // 300 characters go in and 255 arrive: the recipient is cut before the sender sees it.
    EXPECT_EQ(seen[0].size(), 255);
    EXPECT_EQ(seen[1], QStringLiteral("AVVIK 5"));
    EXPECT_EQ(seen[2], QStringLiteral("body\r\nline"));
    EXPECT_EQ(seen[3], QStringLiteral("/tmp/A5.PDF"));

    SetSendEmailHandler({});
    EXPECT_FALSE(SendEmailAvailable());
}

TEST(SendEmailSeam, SeveralFilesReachEitherKindOfSender)
{
    // The empty middle entry is there to be dropped; kept is the same list without it.
    const QStringList files{QStringLiteral("/tmp/A5.PDF"), QString(), QStringLiteral("/tmp/x/bilde 1.jpg")};
    const QStringList kept{QStringLiteral("/tmp/A5.PDF"), QStringLiteral("/tmp/x/bilde 1.jpg")};

    QStringList got;
    SetSendEmailFilesHandler([&](const QString &, const QString &, const QString &, const QStringList &a) { got = a; });
    EXPECT_TRUE(SendEmailAvailable());
    SendEmail(QStringLiteral("a@b"), QStringLiteral("s"), QString(), files);
    EXPECT_EQ(got, kept);
    SendEmail(QStringLiteral("a@b"), QStringLiteral("s"), QString(), QStringLiteral("/tmp/A5.PDF"));
    EXPECT_EQ(got, QStringList{QStringLiteral("/tmp/A5.PDF")});
    // An empty single path arrives as an empty list, not as a list holding one empty string.
    SendEmail(QStringLiteral("a@b"), QStringLiteral("s"), QString(), QString());
    EXPECT_TRUE(got.isEmpty());

    // A one-file sender sees the files as the mail window's field shows them.
    QString one = QStringLiteral("unset");
    SetSendEmailHandler([&](const QString &, const QString &, const QString &, const QString &a) { one = a; });
    SendEmail(QStringLiteral("a@b"), QStringLiteral("s"), QString(), files);
    EXPECT_EQ(one, QStringLiteral("/tmp/A5.PDF; /tmp/x/bilde 1.jpg"));

    // Clearing through the list setter leaves no sender at all, although the last one installed
    // was a one-file sender.
    SetSendEmailFilesHandler({});
    EXPECT_FALSE(SendEmailAvailable());
}
