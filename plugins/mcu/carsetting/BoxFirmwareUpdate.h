#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class ProtocolUtils;
class QFile;
class QTimer;
class QWidget;
class UpdateDialog;

// The firmware update of the car-setting boxes that take their firmware from
// a removable disk in 128-byte packets over the 2E frame:
//
//   unit -> box  E1 count(hi, lo)          an update of count packets; the
//                                          adapter's ready timer repeats it
//   box -> unit  E2 00 | 01 | 02           refused | ready: packet 0 follows |
//                                          finished
//   box -> unit  E4 n(hi, lo)              packet n arrived: n + 1 follows
//   unit -> box  E3 p(hi, lo) 128 bytes    packet p; bytes past the end of the
//                                          file are 0xFF
//   unit -> box  81 01                     the start frame, after the end
//
// On a mounted disk it looks for the file names at the root of each
// partition (for each name in turn, the first partition holding it; a later
// name found wins). A regular file of 1 to MaxPackets packets is copied to
// "/tmp/flashwright/" and offered in the update dialog; any other is
// refused there, with Cancel only. The update starts on OK only,
// "auto_upgrade.txt" beside the file or not. A declined offer, a removed
// disk whose file was not copied and a file refused for its size clear the
// pending update, so the next mount looks again; clearing it, as the end of
// an update does, removes the copy.
// The adapter keeps its slots and its ready timer and calls in here; frames
// leave through the adapter's paced writer.
class BoxFirmwareUpdate : public QObject
{
    Q_OBJECT

public:
    enum { PacketSize = 128, MaxPackets = 0xFFFF };

    BoxFirmwareUpdate(ProtocolUtils *writer, QTimer *readyTimer, const QStringList &fileNames,
                      QWidget *dialogParent, QObject *parent = nullptr);
    ~BoxFirmwareUpdate() override;

    // The announcement's period, 2000 ms unless a test sets another.
    static void setReadyInterval(int milliseconds);
    static int readyInterval();

    // A disk slot mounted (1) or removed (0).
    void diskStatusChanged(int disk, int status);
    // Opens the file and starts announcing it.
    void start();
    // Sends the packet count while there is one.
    void sendReady();
    // Frames E2 and E4 of the box; false for any other type.
    bool handleFrame(const QByteArray &frame);

    QString updatePath() const { return m_updatePath; }
    int packetCount() const { return m_packetCount; }
    int currentPacket() const { return m_currentPacket; }
    UpdateDialog *dialog() const { return m_dialog; }

signals:
    // The user's OK in the dialog.
    void accepted();

private:
    void onStatus(quint8 status);
    void sendPacket(int number);
    void showFailure();
    // No update pending: path cleared, file closed and our copy removed,
    // timer stopped.
    void clear();
    void closeFile();
    void reopenAfterError();
    void onDeclined();
    void ensureDialog();
    void write(quint8 type, const QByteArray &data);

    ProtocolUtils *m_writer;
    QTimer *m_readyTimer;
    const QStringList m_fileNames;
    QPointer<QWidget> m_dialogParent;
    QString m_updatePath;
    QString m_copyPath;         // our copy in /tmp, removed with the pending update
    QFile *m_file = nullptr;
    int m_packetCount = 0;
    qint64 m_countedSize = 0;   // the file size m_packetCount was announced for
    int m_currentPacket = 0;
    UpdateDialog *m_dialog = nullptr;

    Q_DISABLE_COPY(BoxFirmwareUpdate)
};
