// The INI reader fed random and malformed bytes: it never fails, keeps every byte, and
// every well-formed line around a bad one still reads.
#include "cp1252.h"
#include "inifile.h"
#include "testenv.h"

#include <QDir>
#include <gtest/gtest.h>

#include <random>

// Readable QString values in failure messages.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

QByteArray randomBytes(std::mt19937 &rng, int maxLength, bool allowLineFeed)
{
    std::uniform_int_distribution<int> len(0, maxLength);
    std::uniform_int_distribution<int> byte(0, 255);
    QByteArray out;
    const int n = len(rng);
    for (int i = 0; i < n; ++i) {
        char c = static_cast<char>(byte(rng));
        if (!allowLineFeed && c == '\n')
            c = '\x01';
        out.append(c);
    }
    return out;
}

// A bad line that cannot pass for a section header, so the lines after it stay in theirs.
QByteArray badLine(std::mt19937 &rng)
{
    QByteArray line = randomBytes(rng, 120, false);
    static const QByteArray kinds[] = {"", "[", "[ufullstendig", "=uten navn", "\x00\x00\xff", "]["};
    line.prepend(kinds[std::uniform_int_distribution<int>(0, 5)(rng)]);
    QByteArray core = line;
    while (!core.isEmpty() && (core.endsWith(' ') || core.endsWith('\t') || core.endsWith('\r')))
        core.chop(1);
    if (core.endsWith(']'))
        line.append('x');
    return line;
}

// What the file holds after a rewrite: every line as read, ended by CR LF.
QByteArray asRewritten(const QByteArray &bytes)
{
    QByteArray out;
    for (qsizetype start = 0; start < bytes.size();) {
        qsizetype nl = bytes.indexOf('\n', start);
        if (nl < 0)
            nl = bytes.size();
        QByteArray line = bytes.mid(start, nl - start);
        if (line.endsWith('\r'))
            line.chop(1);
        out += line + "\r\n";
        start = nl + 1;
    }
    return out;
}

QByteArray toCp1252Line(const QString &key, const QString &value)
{
    return toCp1252(key) + "=" + toCp1252(value) + "\r\n";
}

} // namespace

TEST(IniFileRobustness, RandomBytesNeverFailAndSurviveARewrite)
{
    std::mt19937 rng(20101221);
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE(round);
        const QByteArray bytes = randomBytes(rng, 2000, true);
        IniFile ini;
        ini.parse(bytes);
        EXPECT_EQ(ini.toBytes(), asRewritten(bytes));
        // Whatever was read can be looked up and changed.
        for (const QString &section : ini.sections())
            for (const QString &key : ini.keys(section))
                EXPECT_TRUE(ini.contains(section, key));
        ini.setValue("STANDARD", "LogToFile", "1");
        IniFile again;
        again.parse(ini.toBytes());
        EXPECT_EQ(again.value("STANDARD", "LogToFile"), QStringLiteral("1"));
    }
}

TEST(IniFileRobustness, WellFormedLinesAroundBadOnesAreKept)
{
    std::mt19937 rng(4097);
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        QByteArray file;
        struct Expect { QString section, key, value; };
        QList<Expect> expected;
        const int sections = std::uniform_int_distribution<int>(1, 4)(rng);
        for (int s = 0; s < sections; ++s) {
            const QString section = QStringLiteral("SEKSJON%1").arg(s);
            if (rng() % 3 == 0)
                file += badLine(rng) + (rng() % 2 ? "\r\n" : "\n");
            file += "[" + section.toLatin1() + "]\r\n";
            const int keys = std::uniform_int_distribution<int>(0, 6)(rng);
            for (int k = 0; k < keys; ++k) {
                if (rng() % 2)
                    file += badLine(rng) + "\r\n";
                const QString key = QStringLiteral("Nøkkel%1_%2").arg(s).arg(k);
                const QString value = QStringLiteral("verdi %1 æøå=%2").arg(rng() % 1000).arg(k);
                file += toCp1252Line(key, value);
                expected.append({section, key, value});
            }
        }
        if (rng() % 2)
            file += badLine(rng); // a last line without its line end

        IniFile ini;
        ini.parse(file);
        for (const Expect &e : expected)
            EXPECT_EQ(ini.value(e.section, e.key, QStringLiteral("<mangler>")), e.value) << qPrintable(e.key);
        EXPECT_EQ(ini.toBytes(), asRewritten(file));
    }
}

TEST(IniFileRobustness, TruncatedAndBinaryFilesLoadWhatTheyCan)
{
    const QByteArray good = "[STANDARD]\r\nLogToFile=1\r\nNet_Alias=Verkstua\r\nBrukernavn=OLA\r\n";
    auto dir = testenv::scratchDir();
    const QString path = dir->filePath("VARNHOLT.INI");

    // Cut anywhere: every whole line before the cut still reads.
    for (qsizetype cut = 0; cut <= good.size(); ++cut) {
        SCOPED_TRACE(cut);
        ASSERT_TRUE(testenv::writeFile(path, good.left(cut)));
        IniFile ini;
        ASSERT_TRUE(ini.load(path));
        const QByteArray kept = good.left(cut);
        const std::pair<const char *, const char *> lines[] = {
            {"LogToFile", "1"}, {"Net_Alias", "Verkstua"}, {"Brukernavn", "OLA"}};
        for (const auto &[key, value] : lines) {
            // A line cut inside its name is no setting; one cut inside its value keeps
            // what is left; a whole line reads whole.
            EXPECT_EQ(ini.contains("STANDARD", key), kept.contains(QByteArray(key) + "=")) << key;
            if (kept.contains(QByteArray(key) + "=" + value)) {
                EXPECT_EQ(ini.value("STANDARD", key), QString::fromLatin1(value)) << key;
            }
        }
    }

    // A binary file (an image saved over the settings, say) loads; nothing in it passes for
    // a setting of ours, and a rewrite keeps its bytes.
    std::mt19937 rng(4098);
    QByteArray binary = "\x89PNG\r\n\x1a\n";
    for (int i = 0; i < 8192; ++i)
        binary.append(static_cast<char>(rng() % 256));
    ASSERT_TRUE(testenv::writeFile(path, binary));
    IniFile ini;
    ASSERT_TRUE(ini.load(path));
    EXPECT_EQ(ini.value("STANDARD", "LogToFile"), QString());
    ini.setValue("STANDARD", "LogToFile", "1");
    ASSERT_TRUE(ini.save());
    IniFile reread;
    ASSERT_TRUE(reread.load(path));
    EXPECT_EQ(reread.value("STANDARD", "LogToFile"), QStringLiteral("1"));
    EXPECT_TRUE(testenv::readFile(path).startsWith(asRewritten(binary)));
}
