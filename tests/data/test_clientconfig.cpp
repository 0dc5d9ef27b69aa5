// The database engine's client configuration on disk: a file of its owner's, and no
// half-written copy left beside it by a writer that was killed.
#include "clientconfig.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

class ClientConfigFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_dir = testenv::scratchDir();
        m_path = m_dir->filePath("config/Varnholt/ffclient.ini");
        SetClientConfigFilePath(m_path);
    }
    void TearDown() override { SetClientConfigFilePath(QString()); }

    QStringList filesBeside() const
    {
        QStringList files = QDir(QFileInfo(m_path).absolutePath()).entryList(QDir::Files | QDir::Hidden);
        files.sort();
        return files;
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
};

} // namespace

TEST_F(ClientConfigFile, IsWrittenForItsOwnerOnly)
{
    ASSERT_TRUE(ClientConfigWriteServerName("register@192.0.2.10")) << ClientConfigErrorText().toStdString();
    ASSERT_TRUE(ClientConfigWriteProtocolName("TCP/IP")) << ClientConfigErrorText().toStdString();
    EXPECT_EQ(QFileInfo(m_path).permissions() & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
              QFile::Permissions());
    EXPECT_EQ(ClientConfigReadProtocol(), QStringLiteral("TCP/IP"));
    EXPECT_EQ(ClientConfigReadServerName(), QStringLiteral("register@192.0.2.10"));
    EXPECT_EQ(filesBeside(), QStringList{"ffclient.ini"});
}

TEST_F(ClientConfigFile, FirstReadClearsWhatAKilledWriterLeft)
{
    ASSERT_TRUE(testenv::writeFile(m_path, "[Protocol]\r\nName=TCP/IP\r\n"));
    // A killed writer's lock died with it; the user's own copy is no leftover.
    ASSERT_TRUE(testenv::writeFile(m_path + ".rktmp-d3adb33f", "[Proto"));
    ASSERT_TRUE(testenv::writeFile(m_path + ".bak", "[Protocol]\r\n"));
    EXPECT_EQ(ClientConfigReadProtocol(), QStringLiteral("TCP/IP"));
    EXPECT_EQ(filesBeside(), (QStringList{"ffclient.ini", "ffclient.ini.bak"}));
}
