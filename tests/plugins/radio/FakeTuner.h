#pragma once

#include "FMAdapter.h"

#include <QList>
#include <QMap>
#include <QMetaObject>
#include <QSet>
#include <QStringList>

// A tuner for the radio window's tests, installed as the process's adapter
// before the window loads. It records every call ("powerUp 1",
// "onSetFMFrequency 8750", ...) and answers as a test sets it up; a
// successful power-up reports readiness from inside powerUp, as a chip
// that is already ready does (the window takes it queued); a silent one, as
// a lost request to the MCU, reports nothing. With answerSearch
// set it answers each search step, queued, as a tuner does: the stations of
// the map (frequency to quality) are found, every other step is not. RDS:
// the AF operations answer as a test scripts them, and sendGroup emits a
// group as a decoder delivers it.
class FakeTuner : public FMAdapter
{
    Q_OBJECT

public:
    QStringList calls;
    bool answerPowerUp = true;   // false: powerupFailed instead
    int silentPowerUps = 0;      // power-ups left with no answer at all; -1: every one
    bool supportAM = true;
    bool supportRDS = false;
    bool errorState = false;
    bool statesKnown = true;     // onGetStationStates' result
    bool stereo = false;
    bool answerSearch = false;
    int answersLeft = -1;        // steps still answered; -1 without limit
    QMap<int, int> stations;
    int poweredType = 0;
    QString seekDebugText;
    bool usableSignal = true;    // onGetStationStates' first flag
    QSet<int> betterAFs;         // AF codes onIsBetterRDSStation moves to
    QList<int> sortedAFs;        // onSortAFList's new order; empty: unchanged

    void initAdpater() override { calls << QStringLiteral("initAdpater"); }
    void powerUp(FMAdapter::PowerUpType type) override
    {
        calls << QStringLiteral("powerUp %1").arg(int(type));
        poweredType = int(type);
        if (silentPowerUps == 0) {
            if (answerPowerUp)
                emit powerupInited(int(type));
            else
                emit powerupFailed();
        } else if (silentPowerUps > 0) {
            --silentPowerUps;
        }
        calls << QStringLiteral("powerUp-returned");
    }
    void powerDown() override { calls << QStringLiteral("powerDown"); }
    void onRecvProtocol(const QByteArray &recvBytes) override
    {
        calls << QStringLiteral("onRecvProtocol ") + QString::fromLatin1(recvBytes.toHex());
    }
    void onSetLocation(FMAdapter::RadioArea location) override { record("onSetLocation", location); }
    void onStartSearch(quint16 frequency, int direct) override
    {
        calls << QStringLiteral("onStartSearch %1 %2").arg(frequency).arg(direct);
        answer(frequency);
    }
    void onEndSearch() override { calls << QStringLiteral("onEndSearch"); }
    void onSearchAMStation(quint16 frequency) override
    {
        record("onSearchAMStation", frequency);
        answer(frequency);
    }
    void onSearchFMStation(quint16 frequency) override
    {
        record("onSearchFMStation", frequency);
        answer(frequency);
    }
    void onSetAMFrequency(quint16 frequency) override { record("onSetAMFrequency", frequency); }
    void onSetFMFrequency(quint16 frequency) override { record("onSetFMFrequency", frequency); }
    void onSetStereoMode(bool stereoMode) override { record("onSetStereoMode", stereoMode); }
    void onSetLocMode(bool locMode) override { record("onSetLocMode", locMode); }
    void onSetMute(bool mute) override { record("onSetMute", mute); }
    bool onGetStationStates(bool &validStation, bool &stereoReception) override
    {
        if (!statesKnown)
            return false;
        validStation = usableSignal;
        stereoReception = stereo;
        return true;
    }
    bool checkRadioErrorState() override { return errorState; }
    bool isSupportRDS() override { return supportRDS; }
    void onSetRDSEnable(bool enable) override { record("onSetRDSEnable", enable); }
    void onSetAFEnable(bool enable) override { record("onSetAFEnable", enable); }
    void onSetTAEnable(bool enable) override { record("onSetTAEnable", enable); }
    void onSetRDSFreq(uchar frequency) override { record("onSetRDSFreq", frequency); }
    bool onIsBetterRDSStation(uchar frequency) override
    {
        record("onIsBetterRDSStation", frequency);
        return betterAFs.contains(frequency);
    }
    uchar onSortAFList(uchar *list, uchar count) override
    {
        QStringList codes;
        for (int i = 0; i < count; ++i)
            codes << QString::number(list[i]);
        calls << QStringLiteral("onSortAFList ") + codes.join(QLatin1Char(','));
        if (sortedAFs.isEmpty())
            return 0;
        for (int i = 0; i < count && i < sortedAFs.size(); ++i)
            list[i] = uchar(sortedAFs.at(i));
        return 1;
    }
    void sendGroup(quint16 a, quint16 b, quint16 c, quint16 d) { emit rdsDataRecvice(a, b, c, d); }
    bool isSupportAM() override { return supportAM; }
    QString getSeekDebugString() override { return seekDebugText; }

    // Only the calls that start with one of the names.
    QStringList callsOf(const QStringList &names) const
    {
        QStringList list;
        for (const QString &call : calls) {
            for (const QString &name : names) {
                if (call == name || call.startsWith(name + QLatin1Char(' ')))
                    list << call;
            }
        }
        return list;
    }

private:
    void answer(quint16 frequency)
    {
        if (!answerSearch || answersLeft == 0)
            return;
        if (answersLeft > 0)
            --answersLeft;
        const bool found = stations.contains(frequency);
        const int quality = stations.value(frequency, 0);
        const bool am = poweredType == int(FMAdapter::POWERUP_AM);
        QMetaObject::invokeMethod(this, [this, am, frequency, found, quality] {
            if (am)
                emit searchedAMStation(frequency, found, quality);
            else
                emit searchedFMStation(frequency, found, quality);
        }, Qt::QueuedConnection);
    }
    void record(const char *name, int value) { calls << QStringLiteral("%1 %2").arg(QLatin1String(name)).arg(value); }
};
