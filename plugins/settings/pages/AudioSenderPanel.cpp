/*
 * Ties the FM transmitter chip and the Bluetooth audio sender to one settings page. Frequency and
 * on/off changes go to both the store and the chip, so the constructor can restore them at the
 * next start. For Bluetooth, a target comes from the store or from the discovery dialog,
 * startConnecting() arms a single-shot timer, and onConnectTimer() repeats the attempt until a
 * connected report fills m_connectedDevName. That name and m_discoverDialog are the state that
 * holds attempts back. m_airlute stays null without a sender, so the methods that use it check it
 * first.
 */
#include "AudioSenderPanel.h"

#include "QN8027.h"
#include "SettingFactory.h"
#include "SettingWindow.h"
#include "Ui_AudioSenderPanel.h"

#include "AirluteAdapter.h"
#include "AppIdDefine.h"
#include "AppTagId.h"
#include "I2COperator.h"
#include "OptionListDialog.h"
#include "ZovApplication.h"
#include "ZovEvent.h"
#include "ZovUIScale.h"

#include <QDebug>
#include <QResizeEvent>
#include <QTimer>

namespace {

// Frequencies are whole hundredths of a MHz. Both ends lie on the step grid (10800 - 8750 = 41 *
// 50), so stepping reaches each end exactly before it wraps.
const int kFreqMin = 8750;    // 87.50 MHz
const int kFreqMax = 10800;   // 108.00 MHz
const int kFreqStep = 50;     // 0.50 MHz

// App-state bits of the page.
const quint64 kStateFmTransmit = 0x100;
const quint64 kStateReceiverConnected = 0x80;

const AppTagId kTagReceiverName = AppTagId(0x11027);

// The flash interval is read once, when a page is made; the growth and the ceiling are read again
// at each connection attempt.
int s_flashIntervalMs = 1000;
int s_storedFirstMs = 3000;
int s_chosenFirstMs = 1000;
int s_retryGrowthMs = 8000;
int s_retryCeilingMs = 30000;

// Without a settings window the default is returned, so callers need no check of their own.
QVariant storedValue(const QString &key, const QVariant &defaultValue)
{
    SettingWindow *window = SettingWindow::getInstance();
    return window ? window->getSettingValue(key, defaultValue) : defaultValue;
}

void storeValue(const QString &key, const QVariant &value)
{
    if (SettingWindow *window = SettingWindow::getInstance())
        window->setSettingValue(key, value);
}

QVariant audioSenderTag(AppTagId id, const QVariant &defaultValue)
{
    ZovApplication *app = ZovApplication::instance();
    return app ? app->getTag(id, defaultValue) : defaultValue;
}

// Name and address of a discovered device; empty parts kept.
QStringList splitDevice(const QString &entry)
{
    // Keeping empty parts leaves the address at index 1 even when the device reports no name.
    return entry.split(airluteDeviceSeparator(), Qt::KeepEmptyParts, Qt::CaseSensitive);
}

} // namespace

void AudioSenderPanel::setFlashInterval(int milliseconds)
{
    s_flashIntervalMs = milliseconds;
}

void AudioSenderPanel::setConnectDelays(int storedMs, int chosenMs, int growthMs, int ceilingMs)
{
    s_storedFirstMs = storedMs;
    s_chosenFirstMs = chosenMs;
    s_retryGrowthMs = growthMs;
    s_retryCeilingMs = ceilingMs;
}

AudioSenderPanel::AudioSenderPanel(QWidget *parent)
    : ZovPanel(parent)
    , ui(new Ui_AudioSenderPanel)
    , m_flashTimer(new QTimer(this))
    , m_connectTimer(new QTimer(this))
    , m_retryInterval(s_storedFirstMs)
{
    // 1. Form and timers; no device until the product has a transmitter.
    ui->setupUi(this);
    setStyleSheet(styleSheet());
    m_flashTimer->setObjectName(QStringLiteral("flashTimer"));
    m_flashTimer->setInterval(s_flashIntervalMs);
    connect(m_flashTimer, &QTimer::timeout, this, &AudioSenderPanel::onFlashTimer);
    m_connectTimer->setObjectName(QStringLiteral("connectTimer"));
    m_connectTimer->setSingleShot(true);
    connect(m_connectTimer, &QTimer::timeout, this, &AudioSenderPanel::onConnectTimer);
    // The global handle starts out null and is set again below only when the product enables the
    // transmitter.
    gI2CHandler = nullptr;

    // 2. Scale.
    const float s = getUIScaleWith800x480();
    setUILayoutMarginsAndSpaceScale(ui->layoutMain, s);

    // 3. The FM transmitter: the chip comes up once, here.
    if (settingFactory("EnableFMTransmiter", 0).toInt() == 1) {
        setUILayoutSpaceScale(ui->layoutFM, s);
        setUIScaleSize(ui->chkTransmit, s);
        setUIScaleSize(ui->btnPre, s);
        setUIScaleSize(ui->btnNext, s);

        m_device = new I2COperator(2, 0x58);
        gI2CHandler = m_device;
        {
            // Restoring the box must not look like a change by the user, so its signals are held
            // back for this block.
            const QSignalBlocker blocker(ui->chkTransmit);
            ui->chkTransmit->setChecked(storedValue(QStringLiteral("EnableTransmiter"), 0).toInt() == 1);
        }
        // Used as 87.50 MHz when off the band or the grid; the store keeps it.
        m_frequency = storedValue(QStringLiteral("FMTransmiterFreq"), kFreqMin).toInt();
        // 8775 lies in the band, but 8775 % 50 is 25, so it becomes 8750. From an off-grid value
        // the steps would miss the band ends.
        if (m_frequency < kFreqMin || m_frequency > kFreqMax || m_frequency % kFreqStep != 0)
            m_frequency = kFreqMin;
        ui->txtFreq->setText(getFrequencyString(m_frequency));

        const bool transmit = ui->chkTransmit->isChecked();
        QND_Init();
        QND_TuneToCH(quint16(m_frequency));
        // The same register bit that on_chkTransmit_clicked() switches, set here from the restored
        // box so that chip and page agree from the start.
        QNF_SetRegBit(0x00, 0x20, transmit ? 0x20 : 0);
        QND_TXSetPower(0);
        QND_TXConfigAudio(QND_CONFIG_MONO, 0);
        QND_TXConfigAudio(QND_CONFIG_AUDIOPEAK_DEV, 15);
        if (transmit)
            notifyAppState(true, kStateFmTransmit);
    } else {
        ui->widgetFMTransmiter->hide();
    }

    // 4. The Bluetooth audio sender, where the product has one.
    const int type = audioSenderTag(APP_TAG_AIRLUTE_TYPE, 0).toInt();
    // Returning here leaves m_airlute null, which keeps setVisible() from starting the dots timer.
    if (type == 0) {
        ui->widgetAirlute->hide();
        return;
    }
    setUILayoutSpaceScale(ui->layoutBT, s);
    setUIScaleHeight(ui->btnNewDevice, s);
    m_airlute = AirluteAdapter::getInstance(AirluteType(type));
    if (!m_airlute)
        return;

    ui->txtConnectDevName->setText(tr("Not connected"));
    // These connections are matched by signature text at run time, so a renamed slot or a changed
    // parameter type still compiles but no longer connects.
    connect(m_airlute, SIGNAL(bluetoothSenderInited(QString)), this, SLOT(onAirluteInited(QString)));
    connect(m_airlute, SIGNAL(audioDevConnected(QString,QString)), this,
            SLOT(onAudioDevConnected(QString,QString)));
    connect(m_airlute, SIGNAL(audioDevDisconnect()), this, SLOT(onAudioDevDisconnect()));
    connect(m_airlute, SIGNAL(scanedDevListUpdate(QStringList)), this,
            SLOT(onScanedDevListUpdate(QStringList)));
    if (isVisible())
        m_flashTimer->start();
}

AudioSenderPanel::~AudioSenderPanel()
{
    // The transmitter keeps its state; only the device handle goes.
    if (m_device && gI2CHandler == m_device)
        gI2CHandler = nullptr;
    // The global handle is cleared before this, and only if it is still this page's, so a handle
    // set by someone else survives. The adapter belongs to the library and is not deleted.
    delete m_device;
    delete ui;
}

QString AudioSenderPanel::getFrequencyString(int frequency) const
{
    return QString::number(frequency * 0.01, 'f', 2) + QStringLiteral(" MHz");
}

// Shows, stores and tunes in one go. The false result for a value off the band is what the two
// step buttons use to wrap round.
bool AudioSenderPanel::setFrequency(int frequency)
{
    if (frequency < kFreqMin || frequency > kFreqMax)
        return false;
    m_frequency = frequency;
    ui->txtFreq->setText(getFrequencyString(frequency));
    storeValue(QStringLiteral("FMTransmiterFreq"), frequency);
    QND_TuneToCH(quint16(frequency));
    return true;
}

// FM transmitter -------------------------------------------------------------

void AudioSenderPanel::on_btnPre_clicked()
{
    // From 8750 the step gives 8700, which is refused without any change, and the second call goes
    // to 10800.
    if (!setFrequency(m_frequency - kFreqStep))
        setFrequency(kFreqMax);
}

void AudioSenderPanel::on_btnNext_clicked()
{
    // From 10800 the step gives 10850, which is refused, and the second call goes to 8750.
    if (!setFrequency(m_frequency + kFreqStep))
        setFrequency(kFreqMin);
}

void AudioSenderPanel::on_chkTransmit_clicked(bool checked)
{
    storeValue(QStringLiteral("EnableTransmiter"), checked ? 1 : 0);
    QNF_SetRegBit(0x00, 0x20, checked ? 0x20 : 0);
    notifyAppState(checked, kStateFmTransmit);
    qDebug() << "QNF_SetRegBit(0x00, 0x20, checked ? 0x20 : 0)" << int(QND_ReadReg_8027(0x00));
}

// Bluetooth audio sender -----------------------------------------------------

void AudioSenderPanel::on_btnNewDevice_clicked()
{
    // A product whose library gave no sender has nothing to discover with.
    if (!m_airlute)
        return;

    QWidget *owner = SettingWindow::getInstance();
    auto *dialog = new OptionListDialog(owner ? owner : window());
    dialog->setObjectName(QStringLiteral("discoverDialog"));
    m_discoverDialog = dialog;
    m_discoverTitle = tr("Discover");
    dialog->setSelectTitle(m_discoverTitle);
    dialog->setSelectOptions(QStringList(), -1);

    m_airlute->startDiscovery();
    m_dotCount = 0;
    m_discoveredDevices.clear();
    // Forgets the previous target and stops its timer, so that no retry for the old receiver runs
    // into the discovery.
    m_saveDevInfo.clear();
    m_connectTimer->stop();

    // The sender's finds, the dots and the connect timer keep coming while
    // the dialog runs its own loop.
    const int result = dialog->showModel();
    const int index = dialog->getSelectedIndex();
    // The dialog's rows were built from m_discoveredDevices in the same order, and that list only
    // grows while the dialog is open, so the row number is a valid index into it.
    if (result == 1 && index >= 0 && index < m_discoveredDevices.size()) {
        m_airlute->disconnectDevice();
        // Leaving the connected receiver: its report may come after the
        // first attempt for the chosen one, which must not be skipped.
        m_connectedDevName.clear();
        const QStringList parts = splitDevice(m_discoveredDevices.at(index));
        qDebug() << "Select connect dev info:" << parts;
        if (parts.size() >= 2)
            startConnecting(parts, s_chosenFirstMs);
    }

    m_airlute->stopDiscovery();
    dialog->setParent(nullptr);
    dialog->deleteLater();
    // Cleared by hand because deleteLater() frees the dialog only once the event loop runs again.
    // Until then the QPointer would still be set, and onConnectTimer() skips its attempt while it
    // is.
    m_discoverDialog = nullptr;
}

void AudioSenderPanel::onAirluteInited(QString name)
{
    ui->txtDevName->setText(name);
    const QStringList stored = storedValue(QStringLiteral("BTAudioReciverDev"), QStringList()).toStringList();
    // Both name and address are needed; an empty or shorter stored list starts no attempt.
    if (stored.size() > 1)
        startConnecting(stored, s_storedFirstMs);
}

// One attempt, then the timer is armed for the next. With the default times a stored receiver is
// tried after 3 s, then after further waits of 3, 11, 19, 27 and 30 s, staying at 30; a chosen one
// after 1 s, then 1, 9, 17, 25 and 30 s.
void AudioSenderPanel::onConnectTimer()
{
    // The timer is single-shot, so returning without arming it ends the series until
    // startConnecting() is called again.
    if (m_discoverDialog || !m_connectedDevName.isEmpty())
        return;
    if (!m_airlute || m_saveDevInfo.size() < 2)
        return;
    m_airlute->connectDevice(m_saveDevInfo.at(1));
    // Armed even if the connection is reported during the call above; the next timeout then finds
    // the name set and stops there.
    m_connectTimer->start(m_retryInterval);
    m_retryInterval = qMin(m_retryInterval + s_retryGrowthMs, s_retryCeilingMs);
}

void AudioSenderPanel::onAudioDevConnected(QString name, QString address)
{
    m_connectTimer->stop();
    // The unit's own sender address: not a receiver.
    const QString own = audioSenderTag(APP_TAG_BT_MAC, QString()).toString();
    // Compared without regard to case. A match is dropped before anything is stored or announced,
    // so the unit cannot become its own saved receiver.
    if (address.toLower() == own.toLower()) {
        if (m_airlute)
            m_airlute->disconnectDevice();
        return;
    }
    m_connectedDevName = name;
    ui->txtConnectDevName->setText(name);
    // The order name, address is the one onAirluteInited() and onConnectTimer() rely on: index 0
    // is shown, index 1 is connected to.
    storeValue(QStringLiteral("BTAudioReciverDev"), QStringList{ name, address });
    notifyAppState(true, kStateReceiverConnected);
    if (ZovApplication *app = ZovApplication::instance())
        app->setTag(kTagReceiverName, name);
}

void AudioSenderPanel::onAudioDevDisconnect()
{
    // An empty name is what counts as not connected, so it goes first; label, tag and app state
    // then follow it.
    m_connectedDevName.clear();
    ui->txtConnectDevName->setText(tr("Not connected"));
    if (ZovApplication *app = ZovApplication::instance())
        app->setTag(kTagReceiverName, QString());
    notifyAppState(false, kStateReceiverConnected);
}

void AudioSenderPanel::onScanedDevListUpdate(QStringList list)
{
    if (!m_airlute)
        return;
    const QString own = audioSenderTag(APP_TAG_BT_MAC, QString()).toString();
    for (const QString &entry : list) {
        const QStringList parts = splitDevice(entry);
        // Finds add up over the reports: a device missing from a later list stays, and a repeated
        // entry is added once. The check for two parts also makes at(0) below valid.
        if (parts.size() >= 2 && parts.at(1) != own && !m_discoveredDevices.contains(entry))
            m_discoveredDevices.append(entry);
    }
    if (m_discoverDialog) {
        QStringList names;
        for (const QString &entry : qAsConst(m_discoveredDevices))
            names << splitDevice(entry).at(0);
        m_discoverDialog->updateDataList(names);
    }
}

void AudioSenderPanel::onFlashTimer()
{
    // The count runs 0, 1, 2, 3 and back to 0, so at the default interval the dots repeat every 4
    // s.
    m_dotCount = m_dotCount >= 3 ? 0 : m_dotCount + 1;
    const QString dots(m_dotCount, QLatin1Char('.'));
    if (m_discoverDialog)
        m_discoverDialog->setSelectTitle(m_discoverTitle + QLatin1Char(' ') + dots);
    // A connected receiver takes precedence over the one being tried, which is shown by name with
    // the dots.
    if (!m_connectedDevName.isEmpty())
        ui->txtConnectDevName->setText(m_connectedDevName);
    else if (!m_saveDevInfo.isEmpty())
        ui->txtConnectDevName->setText(m_saveDevInfo.at(0) + dots);
    else
        ui->txtConnectDevName->setText(tr("Not connected"));
}

// Page -----------------------------------------------------------------------

void AudioSenderPanel::setVisible(bool visible)
{
    ZovPanel::setVisible(visible);
    // Only the dots depend on the page being seen. The connect timer is left alone, so
    // reconnecting goes on while the page is hidden.
    if (visible && m_airlute)
        m_flashTimer->start();
    else if (!visible)
        m_flashTimer->stop();
}

void AudioSenderPanel::resizeEvent(QResizeEvent *event)
{
    ZovPanel::resizeEvent(event);
    ui->verticalLayoutWidget_3->resize(event->size());
    // Moves the left edge to 0 and keeps the right one: x 10 and width 100 become x 0 and width
    // 110. The resize this causes comes back here with x() at 0, so it does not repeat.
    if (x() != 0) {
        QRect area = geometry();
        area.setLeft(0);
        setGeometry(area);
    }
}

void AudioSenderPanel::retranslateUi()
{
    if (!ui)
        return;
    ui->chkTransmit->setText(tr("FM Sender"));
    ui->labAirlute->setText(tr("Bluetooth audio sender"));
    ui->txtAudioReceiver->setText(tr("Audio receiver"));
    ui->btnNewDevice->setText(tr("New device"));
    ui->txtConnectDevName->setText(m_connectedDevName.isEmpty() ? tr("Not connected") : m_connectedDevName);
}

// Starts a new series of attempts. Resetting the interval matters, as an earlier series may have
// widened it to the ceiling.
void AudioSenderPanel::startConnecting(const QStringList &receiver, int firstDelay)
{
    m_saveDevInfo = receiver;
    m_retryInterval = firstDelay;
    m_connectTimer->start(firstDelay);
}

// Handled by the main program before this returns.
void AudioSenderPanel::notifyAppState(bool add, quint64 bits)
{
    ZovApplication *app = ZovApplication::instance();
    if (!app)
        return;
    // The event can live on the stack because it is handled before the dispatch returns.
    ZovEvent event(APP_ID_SETTING, APP_ID_MAIN, ZOV_EVENT_NOTIFY);
    event.setParams(add ? APP_NOTIFY_ADD_APP_STATES : APP_NOTIFY_REMOVE_APP_STATES, bits);
    app->dispatchZovEvent(&event);
}
