/*
 * Sends a raw key event down one of three paths: to the settings app while the learning bit is set
 * in the app state, through the learned map, or to the caller's default key. loadConfigs fills the
 * map for the product's CAN type and simulateKey reads it, so a changed config takes effect after
 * a reload. Until the first load the map is empty and the default keys apply.
 */
#include "KanvioKeyManager.h"

#include "FileSystemService.h"
#include "ZovApplication.h"
#include "ZovEvent.h"
#include "ZovIniConfig.h"
#include "ZovProtocol.h"
#include "ZovSettingText.h"

#include <QCoreApplication>
#include <QStringList>

namespace {

const quint64 kKeyLearningState = 0x1000;
const quint8 kLearnGroup = 19;
const quint8 kLearnCommand = 28;

} // namespace

KanvioKeyManager *KanvioKeyManager::instance()
{
    static KanvioKeyManager *manager = new KanvioKeyManager;
    return manager;
}

void KanvioKeyManager::loadConfigs()
{
    ZovApplication *app = ZovApplication::instance();
    m_reverseMediaKeys = app->getFactorySetting(QStringLiteral("ReveseMediaKey"), 0).toUInt() == 1;

    const unsigned canType = app->getTag(APP_TAG_CAN_TYPE, 0).toUInt();
    if (canType == 0)
        return;

    ZovIniConfig config(FileSystemService::GetUserDataAbsolutePath(QStringLiteral("KanvioKey.config")), 0);
    // Cleared first so that entries gone from the config stop matching; a later entry with the
    // same raw value replaces an earlier one.
    m_learnedKeys.clear();
    const QStringList entries =
            ZovSettingList(config.value(QStringLiteral("KanvioKeyMaps-%1").arg(canType)));
    for (const QString &entry : entries)
        parserKeyLearnedValueAndSet(entry, m_learnedKeys);
}

void KanvioKeyManager::parserKeyLearnedValueAndSet(const QString &entry, QMap<quint32, unsigned> &keys)
{
    // "1000012=120013" maps group 0x12, code 0x13 to key 0x1000012. The map is keyed by the raw
    // value, so several raw keys may share one Qt key.
    const QStringList parts = entry.split(QLatin1Char('='), Qt::SkipEmptyParts);
    if (parts.size() != 2)
        return;
    const unsigned key = parts.at(0).toUInt(nullptr, 16);
    const quint32 value = quint32(parts.at(1).toULongLong(nullptr, 16));
    keys.insert(value, key);
}

void KanvioKeyManager::simulateKey(quint8 type, quint16 group, quint16 code, unsigned defaultKey,
                                   bool pressed, bool held)
{
    ZovApplication *app = ZovApplication::instance();
    if (app->getTag(APP_TAG_APP_STATE, 0).toULongLong() & kKeyLearningState) {
        // Low byte first: group 0x7E80 with code 5 goes out as 05 00 80 7E.
        const quint8 data[4] = { quint8(code & 0xFF), quint8(code >> 8), quint8(group & 0xFF),
                                 quint8(group >> 8) };
        ZovEvent event(APP_ID_CAN, APP_ID_SETTING, ZOV_EVENT_PROTOCOL);
        event.setByteArrayParams(makeProtocolPackage(0, kLearnGroup, kLearnCommand, data, 4));
        QCoreApplication::sendEvent(app, &event);
        return;
    }

    // One learned key is enough to turn the defaults off: a raw key absent from a non-empty map
    // does nothing.
    if (!m_learnedKeys.isEmpty()) {
        const auto it = m_learnedKeys.constFind(quint32(group) * 65536 + code);
        if (it != m_learnedKeys.constEnd())
            app->simulateKey(it.value(), pressed, held);
        return;
    }

    if (defaultKey == NoKey)
        return;
    unsigned key = defaultKey;
    // The swap touches defaults of the steering wheel; learned keys and panel keys keep their
    // direction.
    if (type == SteeringWheelKey && m_reverseMediaKeys) {
        if (key == Qt::Key_MediaPrevious)
            key = Qt::Key_MediaNext;
        else if (key == Qt::Key_MediaNext)
            key = Qt::Key_MediaPrevious;
    }
    app->simulateKey(key, pressed, held);
}
