#pragma once

#include <QMap>
#include <QString>
#include <QtGlobal>

// Turns the raw keys a CAN box reports into Qt keys: the keys the user
// taught for this CAN type ("KanvioKey.config" in the user data), else the
// adapter's default key. While steering-wheel key learning is on, the raw key
// goes to the learning window instead and nothing is injected.
class KanvioKeyManager
{
public:
    enum { NoKey = 0x1FFFFFF };   // Qt::Key_unknown: no default key
    enum KeyType { SteeringWheelKey = 1, PanelKey = 2 };

    static KanvioKeyManager *instance();

    // Rereads the media-key swap setting and the learned keys.
    void loadConfigs();
    // One raw key event: match value group * 65536 + code.
    void simulateKey(quint8 type, quint16 group, quint16 code, unsigned defaultKey, bool pressed,
                     bool held);
    // "K=M" (both hex): M's key becomes K; other forms are skipped.
    static void parserKeyLearnedValueAndSet(const QString &entry, QMap<quint32, unsigned> &keys);

private:
    KanvioKeyManager() = default;

    QMap<quint32, unsigned> m_learnedKeys;
    bool m_reverseMediaKeys = false;

    Q_DISABLE_COPY(KanvioKeyManager)
};
