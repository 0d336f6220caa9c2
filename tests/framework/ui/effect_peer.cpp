// Stands in for the outside window-effect process: attaches the effect
// request block and the hand-off lock by name, and every time it gets the
// lock records a new block as "<kind> <hidden> <shown> <sequence>" in the
// file named by its first argument ("ready" once attached).
// --die-holding <ms>: after the first block, keeps the lock for <ms> and dies
// without releasing it.

#include "ZovRoot.h"
#include "ZovShareLock.h"

#include <QByteArray>
#include <QFile>
#include <QSharedMemory>
#include <QThread>

#include <cstring>
#include <unistd.h>

namespace {

void record(const QString &path, const QByteArray &line)
{
    QFile file(path);
    if (file.open(QIODevice::Append))
        file.write(line + '\n');
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2)
        return 2;
    const QString recordPath = QString::fromLocal8Bit(argv[1]);
    const bool dieHolding = argc >= 4 && qstrcmp(argv[2], "--die-holding") == 0;
    const int holdMs = dieHolding ? atoi(argv[3]) : 0;

    QSharedMemory memory(ZovIpcKey(QStringLiteral("EffectShareMemory")));
    for (int i = 0; i < 1000 && !memory.attach(QSharedMemory::ReadWrite); ++i)
        QThread::msleep(10);
    if (!memory.isAttached() || memory.size() < 16)
        return 3;
    ZovShareLock lock(ZovIpcKey(QStringLiteral("EffectShareLock")).toUtf8().constData());
    if (!lock.isValid())
        return 4;
    record(recordPath, "ready");

    qint64 lastSequence = -1;
    for (;;) {
        lock.lock();
        quint32 block[4];
        std::memcpy(block, memory.constData(), sizeof block);
        if (qint64(block[3]) != lastSequence) {
            lastSequence = block[3];
            record(recordPath, QByteArray::number(block[0]) + ' ' + QByteArray::number(block[1]) + ' '
                               + QByteArray::number(block[2]) + ' ' + QByteArray::number(block[3]));
            if (dieHolding) {
                QThread::msleep(ulong(holdMs));
                _exit(9);   // the lock is still held
            }
        }
        lock.unlock();
        QThread::msleep(1);
    }
}
