#include "ZovWindowManager.h"

#include "ImageFileWriter.h"
#include "SystemHelpers.h"
#include "ZovRoot.h"
#include "ZovShareLock.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QSharedMemory>
#include <QThread>

#include <cstdlib>
#include <cstring>

// The window-effect process learns of every window switch through a
// 16-byte block {kind, hidden app id, shown app id, sequence number} and
// gets the screen while the window manager lets go of the hand-off lock,
// which it holds at all other times. The lock is robust: when the effect
// process dies holding it, the next lock() takes it over instead of hanging.

namespace {

const int EffectBlockSize = 16;
const quint64 SnapshotWaitMs = 700;

bool s_effectDisabled = false;
bool s_isEffecting = false;
quint32 s_sequence = 0;

QSharedMemory &effectShareMem()
{
    static QSharedMemory memory(ZovIpcKey(QStringLiteral("EffectShareMemory")));
    return memory;
}

ZovShareLock &effectShareLock()
{
    static ZovShareLock lock(ZovIpcKey(QStringLiteral("EffectShareLock")).toUtf8().constData());
    return lock;
}

QString snapshotPath(int appId)
{
    return ZovPath(QStringLiteral("/tmp/app-%1.bmp").arg(appId));
}

} // namespace

bool isWindowEffectDisabled()
{
    return s_effectDisabled;
}

void ZovWindowManager::initEffect()
{
    const char *value = ::getenv("DisableWindowEffect");
    if (value && std::strtol(value, nullptr, 10) != 0) {
        s_effectDisabled = true;
        qDebug() << "WindowEffect is disable!";
        return;
    }

    QSharedMemory &memory = effectShareMem();
    if (!memory.isAttached()) {
        if (!memory.create(EffectBlockSize, QSharedMemory::ReadWrite)) {
            if (!memory.attach(QSharedMemory::ReadWrite))
                memory.attach(QSharedMemory::ReadWrite);
        }
    }
    if (memory.isAttached())
        std::memset(memory.data(), 0, size_t(memory.size()));
    effectShareLock().lock();
}

void ZovWindowManager::startWindowEffect(unsigned int *request)
{
    if (s_effectDisabled || s_isEffecting || !request)
        return;
    s_isEffecting = true;

    QSharedMemory &memory = effectShareMem();
    if (!memory.isAttached()) {
        s_isEffecting = false;
        return;
    }
    quint32 block[4] = { request[0], request[1], request[2], s_sequence++ };
    std::memcpy(memory.data(), block, size_t(qMin(memory.size(), EffectBlockSize)));

    ZovShareLock &lock = effectShareLock();
    lock.unlock();

    const quint64 start = GetTickCountMs();
    if (QFile::exists(snapshotPath(int(request[2])))) {
        // Left early when endWindowEffect took the screen back meanwhile.
        do {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, int(SnapshotWaitMs));
            QThread::msleep(5);
        } while (s_isEffecting && GetTickCountMs() - start < SnapshotWaitMs);
    } else {
        QThread::msleep(10);
    }
    qDebug() << "Waite Event Ticks" << (GetTickCountMs() - start);

    if (!s_isEffecting)
        return;   // the lock is ours again already
    lock.lock();
    s_isEffecting = false;
}

void ZovWindowManager::endWindowEffect()
{
    if (!s_isEffecting)
        return;
    effectShareLock().lock();
    s_isEffecting = false;
}

bool ZovWindowManager::isWindowEffecting()
{
    return !s_effectDisabled && s_isEffecting;
}

void ZovWindowManager::saveWidget(QWidget *widget, int appId)
{
    if (s_effectDisabled || !widget)
        return;
    // Stored upside down, so the file's first pixel row is the top row.
    const QImage image = widget->grab().toImage().mirrored(false, true);
    image.save(snapshotPath(appId));
}

bool ZovWindowManager::saveScreenShot(QString path)
{
    const QImage image = instance()->grab().toImage();
    return ImageFileWriter::write(image, path, nullptr, 100);
}
