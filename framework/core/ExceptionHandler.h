#pragma once

// Catches the fatal signals of the process: writes a crash log (versions,
// hardware, signal, call stack, kernel log) to "/data/minidump/err-N.log"
// and requests a reboot. SIGTERM writes the log and then ends the process.
// The thread that calls init() handles them on a stack of their own, so a
// fault of a stack that ran out is caught too.
class ExceptionHandler
{
public:
    ExceptionHandler();

    void init();
    void printCallStack();

    // The handler's waits: after the log is synced (200 ms) and between
    // checks whether the reboot ran (100 ms); tests shorten them.
    static void setPauses(int settleMs, int pollMs);
};
