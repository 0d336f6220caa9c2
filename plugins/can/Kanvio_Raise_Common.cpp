/*
 * Decodes the frames common to the Raise boxes and turns them into camera notifications, key
 * events and the version file. An adapter offers a frame to onProcessProtocol first and goes on to
 * its own types when that answers false. The other functions are stateless converters and senders
 * that the adapters also call directly.
 */
#include "Kanvio_Raise_Common.h"

#include "AppIdDefine.h"
#include "KanvioKeyManager.h"
#include "SystemHelpers.h"
#include "ZovApplication.h"
#include "ZovEvent.h"

namespace {

const unsigned kNoKey = 0x1FFFFFF;

// Default keys of the common steering-wheel key numbers 1..25.
const unsigned kCommonKeys[25] = {
    Qt::Key_LaunchG,     Qt::Key_Home,          Qt::Key_Launch0,    Qt::Key_Mode_switch,
    Qt::Key_Phone,       Qt::Key_LaunchG,       Qt::Key_MediaPrevious, Qt::Key_MediaNext,
    Qt::Key_VolumeUp,    Qt::Key_VolumeDown,    Qt::Key_Enter,      Qt::Key_VolumeMute,
    Qt::Key_ToggleCallHangup, kNoKey,           Qt::Key_Call,       Qt::Key_Hangup,
    Qt::Key_VoiceDial,   Qt::Key_Music,         Qt::Key_Back,       Qt::Key_Home,
    kNoKey,              Qt::Key_Phone,         kNoKey,             kNoKey,
    Qt::Key_Launch2,
};

} // namespace

bool Kanvio_Raise_Common::onProcessProtocol(const QByteArray &frame)
{
    // Byte 1 is the type, byte 2 the data length and the data starts at byte 3, so four bytes are
    // the least that can be read here.
    if (frame.size() < 4)
        return false;
    const quint8 type = quint8(frame.at(1));
    const int length = quint8(frame.at(2));
    if (type == 0x7E)
        return true;
    // The sub-commands below read up to d(2), hence at least three data bytes, all of which must
    // lie inside the frame.
    if (type != 0x7D || length < 3 || frame.size() < 3 + length)
        return false;
    const auto d = [&frame](int k) { return quint8(frame.at(3 + k)); };
    switch (d(0)) {
    case 0x05:
        notifyBacksight(APP_NOTIFY_DOORS, doorWord(d(1)));
        break;
    case 0x08: {
        // Signed, low byte first, with 540 scaled to 40 degrees: F2 FE is -270 and gives -20.
        // Fractions are cut toward zero.
        const qint16 raw = qint16(d(1) | (d(2) << 8));
        const qint16 angle = qint16(int(float(raw) / 540.0f * 40.0f));
        notifyBacksight(APP_NOTIFY_STEERING_ANGLE, 0, QByteArray(), QVariant(int(angle)));
        break;
    }
    case 0x80:
        processSWCKey(d(1), d(2));
        break;
    case 0x8F:
        // The length counts the sub-command byte, which is not text: length 9 leaves 8 characters
        // from byte 4 on.
        writeVersion(frame.mid(4, length - 1));
        break;
    default:
        break;
    }
    // An unknown sub-command of 0x7D also counts as handled, so the adapter's own table does not
    // see it.
    return true;
}

void Kanvio_Raise_Common::processSWCKey(quint8 keyNumber, quint8 keyStatus)
{
    // The range check guards the array index. A number outside 1..25 still goes on without a
    // default, because the user may have taught it.
    const unsigned key = keyNumber >= 1 && keyNumber <= 25 ? kCommonKeys[keyNumber - 1] : kNoKey;
    KanvioKeyManager::instance()->simulateKey(KanvioKeyManager::SteeringWheelKey, 0x7E80, keyNumber, key,
                                              keyStatus != 0, keyStatus == 2);
}

void Kanvio_Raise_Common::notifyBacksight(unsigned code, quint64 param2, const QByteArray &bytes,
                                          const QVariant &variant)
{
    ZovEvent event(APP_ID_CAN, APP_ID_BACKSIGHT, ZOV_EVENT_NOTIFY);
    event.setParams(code, param2);
    if (!bytes.isEmpty())
        event.setByteArrayParams(bytes);
    event.setVariantParam(variant);
    ZovApplication::instance()->dispatchZovEvent(&event);
}

quint8 Kanvio_Raise_Common::doorWord(quint8 status)
{
    // Status 0x90 has bits 7 and 4 set, which become bits 1 and 2, so the word is 6.
    return quint8(((status >> 6) & 1) | (((status >> 7) & 1) << 1) | (((status >> 4) & 1) << 2)
                  | (((status >> 5) & 1) << 3));
}

quint8 Kanvio_Raise_Common::radarLevel(quint8 raw)
{
    // Spreads the box's four steps over a scale up to 6; any other value becomes 0.
    switch (raw) {
    case 1: return 1;
    case 2: return 2;
    case 3: return 4;
    case 4: return 6;
    default: return 0;
    }
}

void Kanvio_Raise_Common::writeVersion(const QByteArray &latin1)
{
    WriteStatusFile(QStringLiteral("/tmp/can_version"), QString::fromLatin1(latin1));
}

void Kanvio_Raise_Common::clickKey(unsigned key, int count)
{
    ZovApplication *app = ZovApplication::instance();
    // Every click is a full press and release, so no key stays down; a count of 0 sends nothing.
    for (int i = 0; i < count; ++i) {
        app->simulateKey(key, true, false);
        app->simulateKey(key, false, false);
    }
}

void Kanvio_Raise_Common::managedKey(quint8 type, quint16 group, quint8 code, unsigned defaultKey, quint8 state)
{
    // Any state but 0 is a press, and 2 is also marked as held.
    KanvioKeyManager::instance()->simulateKey(type, group, code, defaultKey, state != 0, state == 2);
}
