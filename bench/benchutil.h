#pragma once
// What every benchmark program needs: a stop with a reason, a stopwatch, the program and raw
// sides timed in turns, the line they print and the peak memory.
#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace bench {

[[noreturn]] inline void die(const QString &why)
{
    std::fprintf(stderr, "bench: %s\n", qPrintable(why));
    std::exit(1);
}

inline double timeMs(const std::function<void()> &f)
{
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e6;
}

inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Medians {
    double program = 0;
    double raw = 0;
};

// The raw side and the program side in turns, between() before each of them, so that neither
// side always meets the caches the other left; the median of each.
inline Medians timeInTurns(int rounds, const std::function<void()> &program, const std::function<void()> &raw,
                           const std::function<void()> &between = {})
{
    std::vector<double> p, r;
    for (int i = 0; i < rounds; ++i) {
        if (between)
            between();
        r.push_back(timeMs(raw));
        if (between)
            between();
        p.push_back(timeMs(program));
    }
    return {median(p), median(r)};
}

// Whether RK_BENCH_LINES (a regular expression) selects the line NAME; every line without it.
inline bool lineSelected(const QByteArray &name)
{
    static const QRegularExpression only(qEnvironmentVariable("RK_BENCH_LINES"));
    return only.pattern().isEmpty() || only.match(QString::fromUtf8(name)).hasMatch();
}

// "NAME: program X ms, raw Y ms, ratio Z", the line every benchmark prints.
inline void printLine(const QByteArray &name, Medians m, int decimals = 3)
{
    std::printf("%s: program %.*f ms, raw %.*f ms, ratio %.2f\n", name.constData(), decimals, m.program, decimals,
                m.raw, m.raw > 0 ? m.program / m.raw : 0.0);
    std::fflush(stdout);
}

// The process's peak resident memory in MB, -1 when the system does not say.
inline long peakRssMb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong() / 1024;
    return -1;
}

} // namespace bench
