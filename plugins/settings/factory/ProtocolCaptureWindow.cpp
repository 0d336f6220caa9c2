/*
 * Shows captured protocol frames as a live list and can copy them to a log file on a disk. Frames
 * enter through the static recvCaptureDatas, pass a check against the chosen source in
 * onCaptureDatas, and become one text line for the list and, while recording, for the file.
 * Capturing and recording are separate switches: the first sends on and off notifies to the
 * source, the second only opens and closes the file. onBackEvent ends both and empties the list.
 */
#include "ProtocolCaptureWindow.h"

#include "../SettingLogging.h"
#include "../SettingWindow.h"
#include "Ui_ProtocolCaptureWindow.h"

#include "AppIdDefine.h"
#include "FileSystemService.h"
#include "OptionListDelegate.h"
#include "SystemHelpers.h"
#include "ZovApplication.h"
#include "ZovEvent.h"
#include "ZovUIScale.h"
#include "ZovWindowManager.h"

#include <QFile>
#include <QFileInfo>
#include <QStringListModel>

namespace {

ProtocolCaptureWindow *s_captureWindow = nullptr;

QDateTime captureSystemTime()
{
    return QDateTime::currentDateTime();
}

// The clock used for the time stamps. It is a function pointer so that it can be replaced, and it
// is never null: setCurrentTimeSource puts the system clock back when given null.
ProtocolCaptureWindow::CurrentTimeSource s_captureTime = captureSystemTime;

const int kCaptureMaxLines = 100;   // one more is added after the trim: 101 on screen
const int kCaptureTipMs = 2000;
const char kCaptureFolder[] = "protocol_capture";
const char kCaptureFile[] = "protocol_capture.log";

} // namespace

ProtocolCaptureWindow::ProtocolCaptureWindow(QWidget *parent)
    : ZovMainWindow(APP_ID_CAPTURE)
    , m_lines(new QStringListModel(this))
    , m_rowDelegate(new OptionListDelegate(this))
{
    Q_UNUSED(parent)
    s_captureWindow = this;
}

// stopRecord must come before the delete, because it closes the log and then sets a button text
// through m_form. The line model and the row delegate are children of the window and go with it.
ProtocolCaptureWindow::~ProtocolCaptureWindow()
{
    stopRecord();
    if (s_captureWindow == this)
        s_captureWindow = nullptr;
    delete m_form;
}

ProtocolCaptureWindow *ProtocolCaptureWindow::instance()
{
    return s_captureWindow;
}

void ProtocolCaptureWindow::showWindow()
{
    qCInfo(lcSetting) << "ProtocolCaptureWindow::showWindow";
    if (!s_captureWindow)
        s_captureWindow = new ProtocolCaptureWindow;
    s_captureWindow->setVisible(true);
}

// With no window, or a hidden one, the frame is dropped and reaches neither the list nor the log.
void ProtocolCaptureWindow::recvCaptureDatas(unsigned sourceApp, unsigned long long code,
                                             const QByteArray &frame)
{
    if (s_captureWindow && s_captureWindow->isVisible())
        s_captureWindow->onCaptureDatas(sourceApp, code, frame);
}

void ProtocolCaptureWindow::setCurrentTimeSource(CurrentTimeSource source)
{
    s_captureTime = source ? source : captureSystemTime;
}

QString ProtocolCaptureWindow::captureLine(const QDateTime &time, unsigned long long code,
                                           const QByteArray &frame)
{
    // One code means received; every other code is shown as sent. The bytes follow in upper-case
    // hex without gaps, so a received frame of 0x2E and 0x81 ends in "[RX] [2E81]".
    return time.toString(QStringLiteral("[MM-dd hh:mm:ss.zzz]"))
            + (code == APP_NOTIFY_CAPTURED_RECV ? QLatin1String(" [RX] [") : QLatin1String(" [TX] ["))
            + QString::fromLatin1(frame.toHex().toUpper()) + QLatin1Char(']');
}

QStringList ProtocolCaptureWindow::lines() const
{
    return m_lines->stringList();
}

// The settings application's skin.
QString ProtocolCaptureWindow::getResourceName()
{
    return SettingWindow::skinPath();
}

void ProtocolCaptureWindow::buildForm()
{
    m_form = new Ui_ProtocolCaptureWindow;
    Ui_ProtocolCaptureWindow &ui = *m_form;
    ui.centralwidget = new QWidget(this);
    ui.centralwidget->setObjectName(QStringLiteral("centralwidget"));
    ui.centralwidget->setStyleSheet(QStringLiteral(
            "#radioKanvioBtn::disabled{color:gray}\n#radioMCUBtn::disabled{color:gray}"));

    ui.verticalLayout = new QVBoxLayout;
    ui.verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    ui.verticalLayout->setSpacing(10);
    ui.verticalLayout->setContentsMargins(10, 5, 10, 5);

    ui.horizontalLayout_2 = new QHBoxLayout;
    ui.horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    ui.horizontalLayout_2->setSpacing(20);
    ui.radioMCUBtn = new QRadioButton(QStringLiteral("MCU"), ui.centralwidget);
    ui.radioMCUBtn->setObjectName(QStringLiteral("radioMCUBtn"));
    // One source has to be chosen from the start, since sendCaptureNotify and onCaptureDatas take
    // "not MCU" as CAN. The two radio buttons share a parent, so Qt lets only one be checked.
    ui.radioMCUBtn->setChecked(true);
    ui.radioMCUBtn->setMinimumHeight(52);
    ui.horizontalLayout_2->addWidget(ui.radioMCUBtn);
    ui.radioKanvioBtn = new QRadioButton(QStringLiteral("Kanvio"), ui.centralwidget);
    ui.radioKanvioBtn->setObjectName(QStringLiteral("radioKanvioBtn"));
    ui.radioKanvioBtn->setMinimumHeight(52);
    ui.radioKanvioBtn->setStyleSheet(QStringLiteral("QRadioBox::disabled{color:gray}"));
    ui.horizontalLayout_2->addWidget(ui.radioKanvioBtn);
    ui.btnStartCapture = new QPushButton(tr("Start Capture"), ui.centralwidget);
    ui.btnStartCapture->setObjectName(QStringLiteral("btnStartCapture"));
    ui.btnStartCapture->setMinimumSize(160, 52);
    ui.horizontalLayout_2->addWidget(ui.btnStartCapture);
    ui.btnStartRecord = new QPushButton(tr("Start Record"), ui.centralwidget);
    ui.btnStartRecord->setObjectName(QStringLiteral("btnStartRecord"));
    ui.btnStartRecord->setMinimumSize(160, 52);
    ui.horizontalLayout_2->addWidget(ui.btnStartRecord);
    ui.verticalLayout->addLayout(ui.horizontalLayout_2);

    ui.listView = new QListView(ui.centralwidget);
    ui.listView->setObjectName(QStringLiteral("listView"));
    ui.listView->setStyleSheet(QStringLiteral(
            "background:rgb(0, 0, 0,);color:#fff;font-size:22px;padding-left:20px;padding-right:20px"));
    // QStringListModel marks its rows as editable, so without this a double tap would open an
    // editor on a captured line.
    ui.listView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui.verticalLayout->addWidget(ui.listView);

    setCentralWidget(ui.centralwidget);
    // Connects the two push buttons to their on_..._clicked slots by object name; renaming a
    // button here without its slot breaks the link.
    QMetaObject::connectSlotsByName(this);
}

void ProtocolCaptureWindow::onLoadUiSkin()
{
    if (m_form)
        return;
    // 1. The form at the window's size.
    buildForm();
    Ui_ProtocolCaptureWindow &ui = *m_form;
    resize(ZovApplication::getAppWindowSize());

    // 2. Spacings and margins scaled from 800x480, the status bar above.
    const float scale = getUIScaleWith800x480();
    setUILayoutSpaceScale(ui.verticalLayout, scale);
    setUILayoutMarginsAndSpaceScale(ui.verticalLayout, scale);
    QMargins margins = getUIScaleMargins(ui.verticalLayout->contentsMargins(), scale);
    margins.setTop(margins.top() + ZovWindowManager::getStatusBarHeight());
    ui.verticalLayout->setContentsMargins(margins);
    // The layout was created without a parent, so it takes effect only now, when centralwidget
    // takes ownership of it.
    ui.centralwidget->setLayout(ui.verticalLayout);
    setUIScaleSize(ui.btnStartCapture, scale);
    setUIScaleSize(ui.btnStartRecord, scale);

    // 3. The application's buttons.
    if (ZovApplication *app = ZovApplication::instance())
        setStyleSheet(app->getDefaultButtonStyleSheet());

    // 4. Rows 40 high, 0.6 of the window wide, text on the left.
    m_rowDelegate->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Uses the width set by the resize above, so it must come after it: a window 1024 wide gets
    // rows 614 wide.
    m_rowDelegate->setItemSize(QSize(int(width() * 0.6), 40));
    ui.listView->setItemDelegate(m_rowDelegate);
    ui.listView->setModel(m_lines);
}

// Reads the source from the radio buttons at the moment of sending. It uses m_form unchecked, so
// callers make sure the form exists.
void ProtocolCaptureWindow::sendCaptureNotify(unsigned long long code)
{
    const bool mcu = m_form->radioMCUBtn->isChecked();
    ZovEvent event(APP_ID_CAPTURE, mcu ? APP_ID_MCU : APP_ID_CAN, ZOV_EVENT_NOTIFY);
    event.setParams(code, mcu ? 0 : 1);
    if (ZovApplication *app = ZovApplication::instance())
        app->dispatchZovEvent(&event);
}

void ProtocolCaptureWindow::startCapture()
{
    if (m_capturing || !m_form)
        return;
    m_capturing = true;
    // The old lines go before the notify is sent, so a frame that arrives during the dispatch is
    // not wiped.
    m_lines->removeRows(0, m_lines->rowCount());
    m_form->btnStartCapture->setText(tr("Stop Capture"));
    sendCaptureNotify(APP_NOTIFY_CAPTURE_ON);
    // The source stays locked while capturing. If it could change, stopCapture would send its off
    // notify to the other application and the first would keep capturing.
    m_form->radioMCUBtn->setEnabled(false);
    m_form->radioKanvioBtn->setEnabled(false);
}

// Does nothing when no capture runs, so onBackEvent can call it in any state. The off notify
// leaves before the radio buttons are released, so it goes to the source that got the on notify.
void ProtocolCaptureWindow::stopCapture()
{
    if (!m_form || !m_capturing)
        return;
    m_capturing = false;
    m_form->btnStartCapture->setText(tr("Start Capture"));
    sendCaptureNotify(APP_NOTIFY_CAPTURE_OFF);
    m_form->radioMCUBtn->setEnabled(true);
    m_form->radioKanvioBtn->setEnabled(true);
}

void ProtocolCaptureWindow::onCaptureDatas(unsigned sourceApp, unsigned long long code,
                                           const QByteArray &frame)
{
    if (!m_form)
        return;
    const unsigned chosen = m_form->radioMCUBtn->isChecked() ? APP_ID_MCU : APP_ID_CAN;
    if (sourceApp != chosen)
        return;
    // At 100 rows nothing is removed and the list grows to 101; at 101 the oldest row goes first,
    // so it stays at 101.
    if (m_lines->rowCount() > kCaptureMaxLines)
        m_lines->removeRows(0, 1);
    const QString line = captureLine(s_captureTime(), code, frame);
    const int row = m_lines->rowCount();
    m_lines->insertRows(row, 1);
    m_lines->setData(m_lines->index(row), line);
    // Lays the new row out first, so the bar's maximum includes it.
    m_form->listView->scrollToBottom();
    // The log is not trimmed with the list: it keeps each accepted frame from the start of the
    // recording, including those that have scrolled out of the 101 rows.
    if (m_recording && m_recordFile) {
        // One line each, so the log reads line by line.
        m_recordFile->write(line.toLatin1() + '\n');
        // Hands each line to the system at once, so if the program ends abruptly the log still
        // holds the frames up to that point.
        m_recordFile->flush();
    }
}

QString ProtocolCaptureWindow::getSavePath()
{
    return FileSystemService::FindDiskFolder(QLatin1String(kCaptureFolder));
}

void ProtocolCaptureWindow::startRecord()
{
    if (m_recording || !m_form)
        return;
    m_savePath = getSavePath();
    if (m_savePath.isEmpty()) {
        qCWarning(lcSetting) << "ProtocolCaptureWindow: no disk for the capture log";
        ZovWindowManager::showAlertTips(tr("SD card or USB device was not found!"), kCaptureTipMs);
        return;
    }
    // Folder and file name are joined without a separator, so the log lands inside the folder only
    // when the path ends in a slash.
    m_recordFile = new QFile(m_savePath + QLatin1String(kCaptureFile));
    // A link of that name on the disk is replaced, never written through.
    if (QFileInfo(m_recordFile->fileName()).isSymLink())
        QFile::remove(m_recordFile->fileName());
    // Only a regular file is written (a Linux-formatted disk can hold a FIFO).
    if (!OpenRegularFileWriteOnly(*m_recordFile)) {
        // Puts everything back to the idle state. m_recording is still false and the button still
        // offers to start, so the next press tries again from the beginning.
        delete m_recordFile;
        m_recordFile = nullptr;
        m_savePath.clear();
        ZovWindowManager::showAlertTips(tr("Create capture file failed!"), kCaptureTipMs);
        return;
    }
    qCInfo(lcSetting) << "ProtocolCaptureWindow: recording to" << m_recordFile->fileName();
    // Set only once the file is open, so while m_recording is true m_recordFile points to an open
    // file.
    m_recording = true;
    m_form->btnStartRecord->setText(tr("Stop Record"));
}

void ProtocolCaptureWindow::stopRecord()
{
    if (!m_recording)
        return;
    m_recording = false;
    m_savePath.clear();
    if (m_recordFile) {
        m_recordFile->flush();
        m_recordFile->close();
        // The QFile has no parent, so it is released here. Clearing the pointer lets startRecord
        // create a new one.
        delete m_recordFile;
        m_recordFile = nullptr;
    }
    if (m_form)
        m_form->btnStartRecord->setText(tr("Start Record"));
}

void ProtocolCaptureWindow::on_btnStartCapture_clicked()
{
    if (m_capturing)
        stopCapture();
    else
        startCapture();
}

void ProtocolCaptureWindow::on_btnStartRecord_clicked()
{
    if (m_recording)
        stopRecord();
    else
        startRecord();
}

void ProtocolCaptureWindow::home()
{
    back();
}

void ProtocolCaptureWindow::onBackEvent()
{
    // Both calls return at once when idle. The log is still open while the off notify goes out, so
    // a last frame delivered during it is recorded; the list is emptied last, so that frame does
    // not stay on screen for the next showing.
    stopCapture();
    stopRecord();
    m_lines->removeRows(0, m_lines->rowCount());
}
