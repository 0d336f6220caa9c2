#pragma once

#include "CarSettingList.h"
#include "MCUAdapter.h"

#include <QByteArray>
#include <QModelIndex>
#include <QSize>
#include <QString>

class QFile;
class UpdateDialog;

// McuType 15: a camera and key box on the MCU line, 115200 baud 8N1,
// speaking the 55 AA frame (Box55AAFrame.h). From the box: keys, touches,
// radar levels, the steering angle and its version; to it: six car settings
// (Bench Mode back to Off at every start) and its firmware, read from
// "McuAppUpdate.img" or "McuSubUpdate.img" on a disk in 128-byte packets as
// the box asks for them. The user is asked before anything of an update
// goes to the box.
class MCUAdapter_Orvan15 : public MCUAdapter, public CarSettingItems
{
    Q_OBJECT

public:
    enum SetItemTypes {
        SetItemCameraInUse = 1,
        SetItemReverseCondition = 2,
        SetItemDiamondKey = 3,
        SetItemBenchMode = 4,
        SetItemReverseRadar = 5,
        SetItemReverseTrack = 6,
    };

    explicit MCUAdapter_Orvan15(QObject *parent = nullptr);
    ~MCUAdapter_Orvan15() override;

    int getPackageMinSize() override;
    int findPackageStartSig(int from) override;
    int getPackageSize(int start) override;
    bool isAvaliablePackage(int start, int end, int size) override;
    void getPortSettings(PortSettings &settings) override;
    void showApp(unsigned appId) override;
    void translateApp() override;
    void zovAppStateChange(quint64 states, quint64 changed) override;
    void onRecvMcuProtocol(const QByteArray &frame) override;
    void onRecvAppProtocol(const QByteArray &frame) override;

    static QByteArray makeMcuProtocol(quint8 cmd, quint8 sub, const quint8 *data, int length);
    static quint8 makeMcuProtocolCheckSum(const QByteArray &bytes, int from, int count);
    static quint8 getPackageCheckSum(const QByteArray &bytes, int from, int count);
    // The Qt key of a key frame (SUB 1 or 3); Qt::Key_unknown for none.
    static unsigned keyFor(quint8 sub, quint8 number);

    void syncSettingDataToMcu(int id);
    int getSetItemDefValueIndex(int id) const;
    QStringList getSetItemValueTexts(int id) const;
    QStringList getSetItemText(int id) const;
    void resetListTexts();
    int showSelectDialog(const QString &title, const QStringList &options, int selected);

    // The update file of a type (0 "McuAppUpdate.img", 1 "McuSubUpdate.img")
    // on disk slots 1 to 4, a later slot winning; empty when none.
    QString getUpdateFilePath(int type);
    // Opens the file at the update path unless it is open; answers whether
    // it is open now.
    bool retryOpenUpdateFile();
    void updateFileEnd();

    CarSettingList *settingList() { return &m_list; }
    UpdateDialog *updateDialog() const { return m_updateDialog; }
    QString updatePath() const { return m_updatePath; }

    // CarSettingItems
    QString setItemName(int id) const override;
    QStringList setItemValueTexts(int id) const override;
    void sendSettingToMcu(int id, int valueIndex) override;
    int setItemDefaultIndex(int id) const override;

private slots:
    void onLongPressTimeout();
    void onItemListViewClicked(const QModelIndex &index);
    void onDiskStatusChange(int device, int status);
    void onStartUpdateMCU();

protected:
    void onInited() override;

private:
    void sendFrame(quint8 cmd, quint8 sub, const QByteArray &data);
    void sendNotice(unsigned source, quint64 code, quint64 value, const QVariant &variant = QVariant(),
                    const QByteArray &bytes = QByteArray());
    UpdateDialog *ensureUpdateDialog();
    void askForUpdate();
    void onUpdateRequest(quint8 type);
    void onPacketRequest(const quint8 *d);
    void releaseUpdateFile();

    CarSettingList m_list;
    quint64 m_startTime = 0;        // GetTickCountMs() at the end of onInited
    QFile *m_updateFile = nullptr;
    quint8 m_updateType = 0;        // 0 application image, 1 sub image
    int m_packetCount = 0;          // file size / 128, rounded down
    qint64 m_openedSize = 0;        // the file size m_packetCount was worked out for
    QString m_updatePath;
    UpdateDialog *m_updateDialog = nullptr;
    // The path the user said OK to (empty: none yet); a box request that
    // arrived before the OK (-1: none).
    QString m_acceptedPath;
    int m_pendingRequest = -1;
    // An accepted update whose file went with its disk: asked for again
    // when a disk brings the file back.
    bool m_askAgain = false;
    QSize m_windowSize;

    Q_DISABLE_COPY(MCUAdapter_Orvan15)
};
