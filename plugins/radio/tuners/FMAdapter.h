#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

// The radio window drives whatever tuner the product carries through this
// class; one subclass per tuner family. Frequencies are unsigned 16-bit: FM
// in 10 kHz units (8750 = 87.50 MHz), AM in kHz. One adapter per process,
// made by getInstance() from the product's radio type, never destroyed.
class FMAdapter : public QObject
{
    Q_OBJECT

public:
    enum FMAdapterType {
        FM_ADAPTER_NONE    = 0,
        FM_ADAPTER_MCU     = 1,
        FM_ADAPTER_4730    = 2,
        FM_ADAPTER_7708    = 3,
        FM_ADAPTER_7786    = 4,
        FM_ADAPTER_QN8035  = 5,
        FM_ADAPTER_7708_B  = 6,
        FM_ADAPTER_7708_C  = 7,
        FM_ADAPTER_4730_C6 = 8,
        FM_ADAPTER_7703    = 9,
    };
    enum PowerUpType { POWERUP_FM = 1, POWERUP_AM = 2 };
    // The reception area 1 to 14 (factory setting "RadioArea", group "Radio").
    typedef int RadioArea;

    explicit FMAdapter(QObject *parent = nullptr);
    ~FMAdapter() override;

    // The adapter of the process: made on the first call for a type with an
    // adapter class, then answered whatever type is asked.
    static FMAdapter *getInstance(FMAdapterType type);
    // Tests: the adapter getInstance answers from now on.
    static void setInstance(FMAdapter *adapter);

    int getAdapterType() const { return m_adapterType; }

    // Band limits and step of an area: the table, then the factory's
    // "FMFreqRange%1"/"AMFreqRange%1" when it keeps the step. Outputs are
    // left alone for an area outside 1..14.
    static void getFMLocationParams(RadioArea area, quint16 &min, quint16 &max, quint16 &step);
    static void getAMLocationParams(RadioArea area, quint16 &min, quint16 &max, quint16 &step);

    virtual void initAdpater() = 0;
    virtual void powerUp(FMAdapter::PowerUpType type) = 0;
    virtual void powerDown() = 0;
    virtual void onRecvProtocol(const QByteArray &recvBytes) = 0;
    virtual void onSetLocation(FMAdapter::RadioArea location) = 0;
    virtual void onStartSearch(quint16 frequency, int direct) = 0;
    virtual void onEndSearch() = 0;
    virtual void onSearchAMStation(quint16 frequency) = 0;
    virtual void onSearchFMStation(quint16 frequency) = 0;
    virtual void onSetAMFrequency(quint16 frequency) = 0;
    virtual void onSetFMFrequency(quint16 frequency) = 0;
    virtual void onSetStereoMode(bool stereoMode) = 0;
    virtual void onSetLocMode(bool locMode) = 0;
    virtual void onSetMute(bool mute) = 0;
    virtual bool onGetStationStates(bool &validStation, bool &stereo) = 0;

    virtual bool checkRadioErrorState();
    virtual bool isSupportRDS();
    virtual void onSetRDSEnable(bool enable);
    virtual void onSetAFEnable(bool enable);
    virtual void onSetTAEnable(bool enable);
    virtual void onSetREGEnable(bool enable);
    virtual void onSetPTYSelect(int pty);
    virtual bool onIsGoodRDSStation();
    virtual bool onIsBetterRDSStation(uchar frequency);
    virtual uchar onSortAFList(uchar *list, uchar count);
    virtual void onSetRDSFreq(uchar frequency);
    virtual QString getSeekDebugString();
    virtual bool isSupportAM();

signals:
    void powerupInited(int type);
    void powerupFailed();
    void searchedAMStation(quint16 frequency, bool finded, int quality);
    void searchedFMStation(quint16 frequency, bool finded, int quality);
    void rdsDataRecvice(uint blocka, uint blockb, uint blockc, uint blockd);

private:
    int m_adapterType = 0;

    Q_DISABLE_COPY(FMAdapter)
};

// Up to four bytes as a big-endian number; missing low bytes count as 0.
int bytesToInt(const QByteArray &bytes);
