#pragma once

// Settings of one serial line. The MCU line runs at 115200 8N1.
using BaudRateType = unsigned;   // bits per second
using DataBitsType = int;        // 5, 6, 7 or 8
using ParityType = int;          // PAR_NONE, PAR_ODD, PAR_EVEN
using StopBitsType = int;        // STOP_1, STOP_2

enum { PAR_NONE = 0, PAR_ODD = 1, PAR_EVEN = 2 };
enum { STOP_1 = 0, STOP_2 = 1 };

struct PortSettings {
    BaudRateType BaudRate = 115200;
    DataBitsType DataBits = 8;
    ParityType Parity = PAR_NONE;
    StopBitsType StopBits = STOP_1;
};
