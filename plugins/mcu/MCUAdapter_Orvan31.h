#pragma once

#include "AirConditionDlg.h"
#include "KeyBoxAdapter.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

class QIODevice;
class UpdateDialog;

// McuType 31: a box on 55 AA frames (KeyBoxFrame::Frame55AA) at 115200 8N1,
// both directions:
//
//   +----+----+---+------+-----+----------+-----+
//   | 55 | AA | L | type | cmd | data ... | sum |   sum = L + type + cmd + data
//   +----+----+---+------+-----+----------+-----+   L = data bytes + 2
//
// It carries wheel and panel keys, touch, the headlight signal, steering
// angle, parking radar, climate, power and volume requests, the MCU setup
// word and the display data set; type 7 carries the box's firmware update,
// Intel HEX text from a disk pulled by the box in 128-byte packets, and its
// version.
class MCUAdapter_Orvan31 : public KeyBoxAdapter
{
    Q_OBJECT

public:
    explicit MCUAdapter_Orvan31(QObject *parent = nullptr);
    ~MCUAdapter_Orvan31() override;

    static QByteArray makeMCUPackage(unsigned char type, unsigned char command, const unsigned char *data,
                                     unsigned char n);
    // Low 8 bits of the sum of count bytes from start; 0 when count is not
    // positive or the range leaves the array.
    static quint8 getPackageCheckSum(const QByteArray &bytes, int start, int count);

    // Steering byte: bit 7 the sign, bits 0-6 of 127 giving 40 degrees.
    static int steeringAngle(quint8 byte);
    // A climate temperature byte: "LO", "HI" or degrees.
    static QString temperatureText(quint8 byte);

    // What the search of one ".hex" file found.
    enum class HexMarker {
        Found,       // name holds the version name
        NoMarker,    // no "#SW_UP#" in the records' data
        Unnamed,     // the marker's text does not end with '#'
    };
    // Reads the records' data fields of an Intel HEX text (lines of 13 to
    // 63 characters) and finds the firmware marker "#SW_UP#<name>#".
    static HexMarker findHexMarker(QIODevice &file, QString *name);
    // The text sent to the box: ':' padding to a whole number of 128-byte
    // packets of fileSize, then the file's lines as read. packets gets the
    // packet count.
    static QByteArray loadUpdateText(QIODevice &file, qint64 fileSize, int *packets);
    // The announcement's check value of the update text.
    static quint32 updateCheckValue(const QByteArray &text);

    const AirConditionDlg *airConditionDlg() const { return &airCondition; }
    UpdateDialog *updateDialog() const { return m_updateDialog; }
    const QString &updateFilePath() const { return m_updateFilePath; }

    void getPortSettings(PortSettings &settings) override;
    void zovAppStateChange(quint64 states, quint64 changed) override;
    void zovAppNotify(ZovEvent *event) override;

public slots:
    void onRecvMcuProtocol(const QByteArray &byteArray) override;
    void onRecvAppProtocol(const QByteArray &frame) override;
    virtual void onKeyEvent(unsigned keyCode, bool isPress, bool isAutoRepeat);
    void onDiskStatusChange(int device, int status);
    void onStartUpdateMCU();

protected:
    void onInited() override;

private slots:
    void onUpdateRejected();

private:
    void send(quint8 type, quint8 command, const QByteArray &data);
    void onPower(quint8 request);
    void onVolume(quint8 value);
    void onDataSet(quint8 number);
    void onSteering(quint8 byte);
    void onRadar(const QByteArray &levels);
    void onClimate(const quint8 *d, bool hasDirection);
    void onCarStatus(quint8 status);
    void onKey(quint8 code);
    void onTouch(const quint8 *d);
    void onUpdateFrame(quint8 command, const QByteArray &data);
    void sendAnnouncement();
    void onPacketRequest(const QByteArray &indexBytes);
    void onUpdateState(quint8 state);
    void onVersion(quint8 command, const QByteArray &data);
    void ensureUpdateDialog();
    static void notifyCamera(quint64 code, quint64 value, const QVariant &variant = QVariant(),
                             const QByteArray &bytes = QByteArray());

    bool cameraShown = false;
    unsigned firstDataFlags = 0;   // bit 0 radar on sent, bit 1 trajectory on sent
    bool headlightsOn = false;
    AirConditionDlg airCondition;
    UpdateDialog *m_updateDialog = nullptr;

    QString m_updateFilePath;      // "/tmp/mcu_update.hex" once copied
    QString versionName;
    QByteArray updateData;
    int packetCount = 0;
    QString versionFirst;          // command 0x21
    QString versionSecond;         // command 0x20

    Q_DISABLE_COPY(MCUAdapter_Orvan31)
};
