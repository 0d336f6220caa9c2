#pragma once

#include "CtrlKeyPair.h"

#include <QList>
#include <QObject>

// Remaps the panel or head-up-display keys the main program hands over as
// codes above the system key range (0x2000000 and up): a short and a long
// press, and the call state or the app on screen, give different Qt keys.
// One remapper per process, chosen by tag KeyRedefine.
class KeyRedefAdapter : public QObject
{
    Q_OBJECT

public:
    enum KeyRedefType { KeyRedefType_Quellant = 1, KeyRedefType_HUD = 2 };

    // The remapper of the process; created on the first request for 1 or 2.
    static KeyRedefAdapter *getAdapterInstance(int type);

    virtual void onKeyEvent(unsigned keyCode, bool pressed, bool autoRepeat) = 0;

    // App-state bit 0x1000000 or 0x2000000.
    static bool isCallState();
    // False for Bluetooth, CarLife and Android Auto.
    static bool isMediaKeyApp(unsigned appId);

protected:
    KeyRedefAdapter() = default;

    Q_DISABLE_COPY(KeyRedefAdapter)
};

// Short press acts at release, long press (held past the threshold) at once;
// the two track keys act at press, as call keys in a call and app keys in
// Bluetooth, CarLife and Android Auto.
class KeyRedefAdapter_Quellant : public KeyRedefAdapter
{
    Q_OBJECT

public:
    KeyRedefAdapter_Quellant();

    void onKeyEvent(unsigned keyCode, bool pressed, bool autoRepeat) override;
};

// The head-up display's seven keys; their key map goes to the main program's
// steering-wheel channel (21) at construction.
class KeyRedefAdapter_HUD : public KeyRedefAdapter
{
    Q_OBJECT

public:
    KeyRedefAdapter_HUD();

    void onKeyEvent(unsigned keyCode, bool pressed, bool autoRepeat) override;

    static const QList<CtrlKeyPair> &keyList();
};
