// Figures for the INI store: load and save of a 2,000-key file, lookups,
// and ACC off with 20 changed stores.
//
//   scripts/bench.sh bench_ZovIniConfig [folder] [rounds]
//
// The folder (default: a temporary one) should sit on the file system of
// interest; each save ends with fdatasync, so the disk sets the pace. ACC off
// runs "sync" through PATH: the test wrapper's recording fake, not the real
// command, is what it times.
#include "BenchWrapper.h"
#include "ZovIniConfig.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRect>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

struct Figures {
    double min = 0;
    double median = 0;
    double max = 0;
};

// Times work() once per round; prepare, when given, runs before the clock starts and is not
// counted. rounds must be at least 1, as front() and back() need a value. The median is the value
// at index size/2: with 20 rounds that is index 10, the upper of the two middle ones.
Figures measure(int rounds, const std::function<void()> &prepare, const std::function<void()> &work)
{
    std::vector<double> ms;
    for (int i = 0; i < rounds; ++i) {
        if (prepare)
            prepare();
        QElapsedTimer t;
        t.start();
        work();
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return { ms.front(), ms[ms.size() / 2], ms.back() };
}

void report(const char *what, const Figures &f, int rounds)
{
    printf("%-44s min %9.3f ms  median %9.3f ms  max %9.3f ms  (%d rounds)\n",
           what, f.min, f.median, f.max, rounds);
}

// Groups 50 keys to a section: keyOf(123) is "Section02/Key123", and 0 to 1999 fill Section00 to
// Section39.
QString keyOf(int i)
{
    return QStringLiteral("Section%1/Key%2").arg(i / 50, 2, 10, QLatin1Char('0')).arg(i);
}

// Cycles through four kinds of value, so a file mixes numbers, text with a comma, lists and
// rectangles: 4 gives the number 4, 5 the text "text value 5 with, comma".
QVariant valueOf(int i)
{
    switch (i % 4) {
    case 0: return i;
    case 1: return QStringLiteral("text value %1 with, comma").arg(i);
    case 2: return QStringList{ QStringLiteral("a%1").arg(i), QStringLiteral("b") };
    default: return QRect(i, i, 800, 480);
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (!benchInTestWrapper("bench_ZovIniConfig"))
        return 2;
    QCoreApplication app(argc, argv);
    // Declared before the store on the stack that outlives the block below, so the temporary
    // folder goes only after that store is destroyed.
    QTemporaryDir tmp;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : tmp.path();
    // An argument atoi cannot read as a number counts as 0 and is raised to 1, the least measure()
    // can take.
    const int rounds = argc > 2 ? qMax(1, atoi(argv[2])) : 20;
    const QString big = folder + QStringLiteral("/bench-2000.ini");

    printf("folder: %s\n", qPrintable(folder));
    printf("sync:   %s\n", qPrintable(QStandardPaths::findExecutable(QStringLiteral("sync"))));

    {
        ZovIniConfig store(big, 0);
        for (int i = 0; i < 2000; ++i)
            store.setValue(keyOf(i), valueOf(i));
        if (!store.saveFile(big)) {
            fprintf(stderr, "cannot write %s\n", qPrintable(big));
            return 1;
        }
    }
    printf("2,000-key file: %lld bytes, 40 sections\n\n", QFile(big).size());

    report("load 2,000 keys", measure(rounds, nullptr, [&] {
               ZovIniConfig store(big, 0);
           }), rounds);

    ZovIniConfig loaded(big, 0);
    report("read and decode 2,000 keys", measure(rounds, nullptr, [&] {
               for (int i = 0; i < 2000; ++i)
                   loaded.value(keyOf(i));
           }), rounds);
    // i + 1 moves each key to the next kind of value: key 0, a number after the load, is set to
    // text.
    report("encode and set 2,000 keys", measure(rounds, nullptr, [&] {
               for (int i = 0; i < 2000; ++i)
                   loaded.setValue(keyOf(i), valueOf(i + 1));
           }), rounds);
    // One key changes before each round, outside the timed part, so that flush() has something new
    // to write.
    report("save 2,000 keys (temp, fdatasync, rename)", measure(rounds, [&] {
               loaded.setValue(keyOf(0), rand());
           }, [&] {
               loaded.flush();
           }), rounds);

    std::vector<ZovIniConfig *> stores;
    for (int s = 0; s < 20; ++s) {
        const QString path = folder + QStringLiteral("/store%1.ini").arg(s);
        auto *store = new ZovIniConfig(path, s % 2 ? 1 : 3);
        for (int i = 0; i < 100; ++i)
            store->setValue(keyOf(i), valueOf(i));
        store->saveFile(path);
        stores.push_back(store);
    }
    // The round before may have ended with ACC off and its changes written, so ACC goes on again
    // and each store gets a new value first.
    auto dirtyAll = [&] {
        ZovIniConfig::setAccOn();
        for (ZovIniConfig *store : stores)
            store->setValue(QStringLiteral("Volume/Level"), rand());
    };
    report("ACC off, 20 changed stores of 100 keys", measure(rounds, dirtyAll, [&] {
               ZovIniConfig::setAccOff();
           }), rounds);
    // Same preparation, but only flush() on each store is timed: the gap to the figure above is
    // what setAccOff() spends beyond the writing.
    report("  of which writing the 20 stores", measure(rounds, dirtyAll, [&] {
               for (ZovIniConfig *store : stores)
                   store->flush();
           }), rounds);
    ZovIniConfig::setAccOn();
    qDeleteAll(stores);
    return 0;
}
