#pragma once

#include <QtGlobal>

// The radio frames between the head unit and a tuner the MCU hosts: internal
// MCU frames of group 0x12, numbers most significant byte first, FM in
// 10 kHz, AM in kHz. Shared by the tuner adapter and the MCU simulator.
namespace McuRadio {

const quint8 kGroup = 0x12;

// Head unit to MCU.
enum Command : quint8 {
    CmdStartSearch = 0x50,   // frequency (2), direction (1: down, 2: up)
    CmdEndSearch   = 0x51,
    CmdAMFrequency = 0x52,   // frequency (2)
    CmdFMFrequency = 0x53,   // frequency (2)
    CmdStereoMode  = 0x54,   // 1 stereo allowed, 0 mono
    CmdMute        = 0x55,   // 1 mute, 0 unmute
    CmdArea        = 0x56,   // reception area
    CmdLocMode     = 0x57,   // 1 local, 0 distant
    CmdPowerUp     = 0x58,   // 1 FM, 2 AM
    CmdAMBand      = 0x59,   // min, max, step (2 each)
    CmdFMBand      = 0x60,   // min, max, step (2 each)
    CmdStatus      = 0x61,
};

// MCU to head unit.
enum Reply : quint8 {
    ReplyAMStation = 0x11,   // quality (0: no station), frequency (2)
    ReplyFMStation = 0x12,   // as ReplyAMStation
    ReplyPowerUp   = 0x13,   // band
    ReplyStatus    = 0x14,   // frequency (2), flags (bit 0 station, bit 1 stereo)
};

} // namespace McuRadio
