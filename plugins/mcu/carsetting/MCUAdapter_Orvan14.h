#pragma once

#include "CarSettingList.h"
#include "MCUAdapter.h"

#include <QByteArray>
#include <QModelIndex>
#include <QSize>

// McuType 14: a key and touch box on the MCU line, 9600 baud 8N1, sending
// four-byte frames (Box4Frame.h): key presses and releases, touches. The
// keys and touches are injected into the window system. Towards the box it
// switches an amplifier (2E 2F) and a speaker path (2E 3F), each frame sent
// three times, following the one setting item "AMP", the phone link's
// voice, the call states and the mode app.
class MCUAdapter_Orvan14 : public MCUAdapter, public CarSettingItems
{
    Q_OBJECT

public:
    MCUAdapter_Orvan14();
    ~MCUAdapter_Orvan14() override;

    int getPackageMinSize() override;
    int findPackageStartSig(int from) override;
    int getPackageSize(int start) override;
    bool isAvaliablePackage(int start, int end, int size) override;
    void getPortSettings(PortSettings &settings) override;
    void translateApp() override;
    void zovAppStateChange(quint64 states, quint64 changed) override;
    void zovAppNotify(ZovEvent *event) override;

    // Not used by the framing: the box's frames carry no check.
    static quint8 getPackageCheckSum(const QByteArray &bytes, int start, int count);
    // The Qt key of a box key number; Qt::Key_unknown for none.
    static unsigned keyForNumber(quint8 number);

    void switchSpeeker(bool on);
    void switchSpeeker2();
    void syncSettingDataToMcu(int id);
    int getSetItemDefValueIndex(int id) const;
    int getSetItemValueIndex(int id) const;
    QStringList getSetItemValueTexts(int id) const;
    QStringList getSetItemText(int id) const;
    void resetListTexts();
    int showSelectDialog(const QString &title, const QStringList &options, int selected);

    CarSettingList *settingList() { return &m_list; }

    // CarSettingItems
    QString setItemName(int id) const override;
    QStringList setItemValueTexts(int id) const override;
    void sendSettingToMcu(int id, int valueIndex) override;

public slots:
    void onModeAppChange(uint modeApp, uint oldModeApp);
    void onRecvMcuProtocol(const QByteArray &byteArray) override;
    void onRecvAppProtocol(const QByteArray &byteArray) override;
    virtual void onKeyEvent(uint keyCode, bool isPress, bool isAutoRepeat);
    void onItemListViewClicked(const QModelIndex &index);

protected:
    void onInited() override;

private:
    void sendThrice(quint8 type, quint8 value);
    void injectTouch(int type, quint8 x, quint8 y);

    CarSettingList m_list;
    bool m_phoneVoice = false;
    bool m_btCall = false;
    bool m_mutingCall = false;
    bool m_ampOn = false;
    uint m_modeApp = 1;

    // Kept for the process.
    static unsigned s_lastKey;
    static quint8 s_touchX;
    static quint8 s_touchY;
    static bool s_touchDown;
    static QSize s_windowSize;

    Q_DISABLE_COPY(MCUAdapter_Orvan14)
};

// The one's complement of the 8-bit sum of count bytes from first; 0xFF
// when count is 0 or less: the 2E frame's check.
quint8 getPackageCheckSum_speeker(const QByteArray &bytes, int first, int count);
