#pragma once

#include <QtGlobal>

// One learned key of a key channel: the Qt key code and the value that
// selects it (its layout depends on the channel: ADC voltages, MCU key
// numbers, IR codes, touch areas).
struct CtrlKeyPair {
    quint32 key = 0;
    quint64 value = 0;
};
