// The demo's tuner chips: scripts/demo.sh --radio 2, 3, 4, 5, 8 or 9 loads this
// library into the head unit with LD_PRELOAD. At load time it puts the
// modelled chips on I2C bus 2 through the same seam the tests use, each at
// its own address: the TDA7786 (0xC2) with a few stations sending names,
// programme types and AF lists, the Si47xx (0x22 and 0xC6) and the QN8035
// (0x20) with the same stations without RDS, and the QN8027 transmitter
// (0x58) for the settings' FM sender. The radio type picks the tuner the
// unit talks to. The TDA7708 shares the TDA7786's address: with
// ZOV_DEMO_TUNER=7708 (set by the script for --radio 3, taken out of the
// environment here) it is the chip at 0xC2. The library takes itself out of LD_PRELOAD so
// that the programs the unit starts do not load it. The unit itself has no
// code path for this.
#include "DemoPreload.h"
#include "FakeI2cBus.h"
#include "FakeQn8027Chip.h"
#include "FakeQn8035Chip.h"
#include "FakeSi47xxChip.h"
#include "FakeTda7703Chip.h"
#include "FakeTda7708Chip.h"
#include "FakeTda7786Chip.h"

#include <QByteArray>
#include <QList>

#include <cstdlib>

namespace {

struct DemoTuner {
    FakeI2cBus bus;
    FakeTda7786Chip chip;
    FakeSi47xxChip si47xx;
    FakeQn8035Chip qn8035;
    FakeTda7708Chip tda7708;
    FakeTda7703Chip tda7703;
    FakeQn8027Chip qn8027;

    DemoTuner()
    {
        // Nothing of what the tuner sends is kept: the demo runs for hours.
        bus.setKeepTranscript(false);
        for (FakeI2cChip *c : std::initializer_list<FakeI2cChip *>{ &chip, &si47xx, &qn8035, &tda7708, &tda7703, &qn8027 })
            c->setKeepHistory(false);
        struct Row {
            quint32 kHz;
            quint8 level;
            quint16 pi;
            int pty;
            const char *name;
            QList<quint8> afs;
        };
        // AF codes: 87.5 MHz + code x 100 kHz.
        const Row rows[] = {
            { 90100, 225, 0xC201, 10, "ZOV POP", { 106, 111 } },    // also on 98.10 and 98.60 MHz
            { 98100, 205, 0xC201, 10, "ZOV POP", { 26, 111 } },
            { 98600, 190, 0xC201, 10, "ZOV POP", { 26, 106 } },
            { 102800, 215, 0xC202, 3, "NEWS 24", {} },
            { 106100, 200, 0xC203, 14, "CLASSIC", { 180 } },
        };
        for (const Row &r : rows) {
            FakeTda7786Chip::Station s;
            s.level = r.level;
            s.a = 3;
            s.b = 20;
            s.c = 2;
            s.stereo = true;
            s.groups = FakeTda7786Chip::nameGroups(r.pi, r.pty, r.name, r.afs);
            chip.setStation(r.kHz, s);
        }
        // Medium wave: no RDS.
        FakeTda7786Chip::Station am;
        am.level = 200;
        am.c = 5;
        chip.setStation(603, am);
        chip.setStation(999, am);
        chip.setOnAir(true);
        const char *tuner = std::getenv("ZOV_DEMO_TUNER");
        if (tuner && QByteArray(tuner) == "7708")
            bus.attach(2, 0xC2 >> 1, &tda7708);
        else if (tuner && QByteArray(tuner) == "7703")
            bus.attach(2, 0xC2 >> 1, &tda7703);
        else
            bus.attach(2, 0xC2 >> 1, &chip);
        unsetenv("ZOV_DEMO_TUNER");

        for (const Row &r : rows) {
            const quint16 frequency = quint16(r.kHz / 10);
            FakeSi47xxChip::Station s;
            s.rssi = quint8(r.level / 5);
            s.snr = quint8(r.level / 10);
            si47xx.setStation(FakeSi47xxChip::FM, frequency, s);
            qn8035.setStation(frequency);
            FakeTda7708Chip::Station t;
            t.smeter = qint8(r.level / 5);
            t.detuning = 3;
            t.multipath = 10;
            t.mpxNoise = 100;
            t.snr = 50;
            t.adjChannel = -5;
            t.stereo = true;
            tda7708.setStation(r.kHz, t);
            FakeTda7703Chip::Station u;
            u.fieldStrength = r.level;
            u.multipath = 5;
            u.adjChannel = 10;
            u.detuning = 2;
            u.stereo = true;
            tda7703.setStation(r.kHz, u);
        }
        FakeTda7703Chip::Station amStrong;
        amStrong.fieldStrength = 200;
        amStrong.detuning = 5;
        tda7703.setStation(603, amStrong);
        tda7703.setStation(999, amStrong);
        tda7703.setAlignBusyPolls(3);
        FakeTda7708Chip::Station amStation;
        amStation.smeter = 50;
        amStation.detuning = 5;
        tda7708.setStation(603, amStation);
        tda7708.setStation(999, amStation);
        si47xx.setStation(FakeSi47xxChip::AM, 603);
        si47xx.setStation(FakeSi47xxChip::AM, 999);
        si47xx.setBusyReads(2);
        bus.attach(2, 0x22 >> 1, &si47xx);
        bus.attach(2, 0xC6 >> 1, &si47xx);
        bus.attach(2, 0x20 >> 1, &qn8035);
        bus.attach(2, 0x58 >> 1, &qn8027);
    }
};

__attribute__((constructor)) void installDemoTuner()
{
    leavePreload("libzovdemotuner");
    // Lives as long as the process.
    static DemoTuner *tuner = new DemoTuner;
    (void)tuner;
}

} // namespace
