#include "FKLearnWindow.h"

#include "../SettingLogging.h"
#include "../SettingWindow.h"

#include "AppTagId.h"
#include "FileSystemService.h"
#include "ZovApplication.h"
#include "ZovEvent.h"
#include "ZovIniConfig.h"
#include "ZovProtocol.h"
#include "ZovRoot.h"
#include "ZovSettingText.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

FKLearnWindow *s_fkLearnWindow = nullptr;

const char kSwcFile[] = "DoziDeve.config";
const char kKanvioFile[] = "KanvioKey.config";
const char kFactoryFile[] = "FactoryConfig.ini";

struct KeyButtonDef {
    const char *name;
    int row;
    int column;
    const char *text;
    unsigned key;
};

// The 24 key buttons of the grid; the status tip carries the key code.
const KeyButtonDef kKeyButtons[] = {
    { "btnFKHome", 0, 0, nullptr, 0x01000010 },
    { "btnFKBack", 0, 1, nullptr, 0x01000061 },
    { "btnFKMode", 0, 2, nullptr, 0x0100117E },
    { "btnFKVolUp", 0, 3, nullptr, 0x01000072 },
    { "btnFKVolDown", 0, 4, nullptr, 0x01000070 },
    { "btnFKMute", 0, 5, nullptr, 0x01000071 },
    { "btnFKMic", 1, 0, nullptr, 0x01100008 },
    { "btnFKPre", 1, 1, nullptr, 0x01000082 },
    { "btnFKPlayOrPause", 1, 2, nullptr, 0x01000086 },
    { "btnFKNext", 1, 3, nullptr, 0x01000083 },
    { "btnFKCall", 1, 4, nullptr, 0x01100004 },
    { "btnFKHangUp", 1, 5, nullptr, 0x01100005 },
    { "btnFKUp", 2, 0, nullptr, 0x01000013 },
    { "btnFKDown", 2, 1, nullptr, 0x01000015 },
    { "btnFKLeft", 2, 2, nullptr, 0x01000012 },
    { "btnFKRight", 2, 3, nullptr, 0x01000014 },
    { "btnFKEnter", 2, 4, nullptr, 0x01000005 },
    { "btnFKMutePower", 2, 5, nullptr, 0x0100010F },
    { "btnBluetooth", 3, 0, QT_TRANSLATE_NOOP("FKLearnWindow", "Bluetooth"), 0x010000FF },
    { "btnSetting", 3, 1, QT_TRANSLATE_NOOP("FKLearnWindow", "Setting"), 0x010000A4 },
    { "btnRadio", 3, 2, QT_TRANSLATE_NOOP("FKLearnWindow", "BAND"), 0x010000A2 },
    { "btnFKBLCPower", 3, 3, nullptr, 0x0100010E },
    { "btnMedia", 3, 4, QT_TRANSLATE_NOOP("FKLearnWindow", "Media"), 0x010000FD },
    { "btnPhone", 3, 5, "Phone", 0x010000E3 },
};

QString userDataPath(const char *name)
{
    return FileSystemService::GetUserDataAbsolutePath(QLatin1String(name));
}

// The user-data copy when there is one, else the profile's.
QString readPath(const char *name)
{
    const QString user = userDataPath(name);
    if (QFile::exists(user))
        return user;
    return ZovPath(QStringLiteral("/zovprofile/") + QLatin1String(name));
}

unsigned canType()
{
    ZovApplication *app = ZovApplication::instance();
    return app ? app->getTag(APP_TAG_CAN_TYPE, 0).toUInt() : 0;
}

QStringList storedList(const ZovIniConfig &store, const QString &key)
{
    return ZovSettingList(store.value(key));
}

} // namespace

FKLearnWindow::FKLearnWindow(AppIdDefine id, QWidget *parent)
    : QWidget(parent)
    , m_appId(id)
{
    buildForm();
    s_fkLearnWindow = this;
}

FKLearnWindow::~FKLearnWindow()
{
    if (s_fkLearnWindow == this)
        s_fkLearnWindow = nullptr;
}

FKLearnWindow *FKLearnWindow::getInstance()
{
    return s_fkLearnWindow;
}

void FKLearnWindow::showFKLearningWindow(AppIdDefine id)
{
    qCInfo(lcSetting) << "FKLearnWindow::showFKLearningWindow" << unsigned(id);
}

void FKLearnWindow::onRecvKeyDatas(unsigned char command, const char *data, unsigned char length)
{
    qCInfo(lcSetting).noquote() << "FKLearnWindow::onRecvKeyDatas" << command << length
                                << (data ? QString::fromLatin1(QByteArray(data, length).toHex())
                                         : QStringLiteral("null"));
}

void FKLearnWindow::buildForm()
{
    auto *main = new QVBoxLayout(this);
    m_grid = new QGridLayout;
    m_grid->setObjectName(QStringLiteral("gridLayout"));
    m_grid->setSpacing(5);
    for (const KeyButtonDef &def : kKeyButtons) {
        auto *button = new QPushButton(this);
        button->setObjectName(QLatin1String(def.name));
        button->setCheckable(true);
        if (def.text)
            button->setText(def.key == 0x010000E3 ? QLatin1String(def.text)
                                                  : tr(def.text));
        button->setStatusTip(QStringLiteral("0x%1").arg(
                QString::number(def.key, 16).toUpper().rightJustified(8, QLatin1Char('0'))));
        m_grid->addWidget(button, def.row, def.column);
    }
    main->addLayout(m_grid);

    auto *bottom = new QHBoxLayout;
    m_labResistance = new QLabel(tr("Resistance:"), this);
    m_labResistance->setObjectName(QStringLiteral("labResistance"));
    m_chkHight = new QCheckBox(tr("High"), this);
    m_chkHight->setObjectName(QStringLiteral("chkHight"));
    m_chkHight->setChecked(true);
    m_chkLow = new QCheckBox(tr("Low"), this);
    m_chkLow->setObjectName(QStringLiteral("chkLow"));
    bottom->addWidget(m_labResistance);
    bottom->addWidget(m_chkHight);
    bottom->addWidget(m_chkLow);
    bottom->addStretch();
    main->addLayout(bottom);
    m_labResistance->hide();
    m_chkHight->hide();
    m_chkLow->hide();

    // The key-button map, from the grid's status tips.
    for (int i = 0; i < m_grid->count(); ++i) {
        auto *button = qobject_cast<QPushButton *>(m_grid->itemAt(i)->widget());
        if (!button)
            continue;
        const unsigned key = button->statusTip().toUInt(nullptr, 16);
        if (key)
            m_keyButtons.insert(key, button);
        else
            qWarning().noquote() << "can not get button:%s accessible keycode!"
                                 << QStringLiteral("\"%1\"").arg(button->objectName());
    }
}

void FKLearnWindow::setKeyLearnedState(unsigned key, bool learned)
{
    if (QPushButton *button = m_keyButtons.value(key))
        button->setFlat(learned);
}

QString FKLearnWindow::keyEntryText(const CtrlKeyPair &pair)
{
    return QStringLiteral("%1=%2").arg(pair.key, 0, 16).arg(pair.value, 0, 16);
}

QStringList FKLearnWindow::keyEntryTexts(const QList<CtrlKeyPair> &pairs)
{
    QStringList entries;
    for (const CtrlKeyPair &pair : pairs)
        entries << keyEntryText(pair);
    return entries;
}

// Writes the store now. The ACC gate and a failed write keep the file as it
// was; the caller hears of it.
bool FKLearnWindow::writeStore(ZovIniConfig &store, const QString &path, bool saveAs)
{
    if (!ZovIniConfig::isAccOn()) {
        qCWarning(lcSetting).noquote() << "FKLearnWindow: ACC off, not written:" << path;
        return false;
    }
    const bool ok = saveAs ? store.saveFile(path, true, true) : store.forceSync();
    if (!ok)
        qCWarning(lcSetting).noquote() << "FKLearnWindow: cannot write" << path;
    return ok;
}

bool FKLearnWindow::onSaveConfig()
{
    if (m_appId == APP_ID_SWC_LEARN) {
        const bool swc = onSaveSWCKeyConfig();
        const bool kanvio = onSaveKanvioKeyConfig();
        return swc && kanvio;
    }
    if (m_appId == APP_ID_PANEL_LEARN)
        return onSavePanelKeyConfig();
    return true;
}

bool FKLearnWindow::onSaveSWCKeyConfig()
{
    const QString path = userDataPath(kSwcFile);
    ZovIniConfig store(path, 0);
    store.setValue(QStringLiteral("KeyMaps-21"), keyEntryTexts(m_keyPairs));
    store.setValue(QStringLiteral("KeyMaps-26"), keyEntryTexts(m_keyPairs26));
    store.setValue(QStringLiteral("KeyMaps-27"), keyEntryTexts(m_keyPairs27));
    m_resistance = m_chkHight->isChecked() ? 1 : 0;
    m_savedResistance = m_resistance;
    store.setValue(QStringLiteral("ResistanceValue"), m_resistance);
    return writeStore(store, path, false);
}

bool FKLearnWindow::onSaveKanvioKeyConfig()
{
    const unsigned type = canType();
    if (type == 0)
        return true;
    const QString path = userDataPath(kKanvioFile);
    ZovIniConfig store(path, 0);
    store.setValue(QStringLiteral("KanvioKeyMaps-%1").arg(type), keyEntryTexts(m_kanvioKeyPairs));
    return writeStore(store, path, false);
}

bool FKLearnWindow::onSavePanelKeyConfig()
{
    ZovIniConfig store(readPath(kFactoryFile), 0);
    store.setValue(QStringLiteral("KeyMaps-16"), keyEntryTexts(m_keyPairs));
    return writeStore(store, userDataPath(kFactoryFile), true);
}

void FKLearnWindow::onReadConfig()
{
    if (m_appId == APP_ID_SWC_LEARN) {
        onReadSWCKeyConfig();
        onReadKanvioKeyConfig();
    } else {
        onReadPanelKeyConfig();
    }
}

void FKLearnWindow::onReadSWCKeyConfig()
{
    ZovIniConfig store(readPath(kSwcFile), 0);
    QList<CtrlKeyPair> *lists[] = { &m_keyPairs, &m_keyPairs26, &m_keyPairs27 };
    const int channels[] = { 21, 26, 27 };
    for (int i = 0; i < 3; ++i) {
        QList<CtrlKeyPair> fresh;
        for (const QString &entry : storedList(store, QStringLiteral("KeyMaps-%1").arg(channels[i])))
            parserKeyLearnedValueAndSet(entry, fresh);
        *lists[i] = fresh;
    }

    if (m_keyPairs.isEmpty() && m_keyPairs26.isEmpty() && m_keyPairs27.isEmpty()) {
        // No steering-wheel key learned: tell the MCU.
        const quint8 zeros[8] = {};
        const QByteArray inner = makeProtocolPackage(0, 19, 86, zeros, sizeof zeros);
        const QByteArray outer = makeProtocolPackage(
                0, 80, 36, reinterpret_cast<const quint8 *>(inner.constData()), quint8(inner.size()));
        if (ZovApplication *app = ZovApplication::instance()) {
            ZovEvent event(APP_ID_SETTING, APP_ID_MCU, ZOV_EVENT_PROTOCOL);
            event.setByteArrayParams(outer);
            app->dispatchZovEvent(&event);
        }
    }

    if (SettingWindow::hasSWCSwitchHardware()) {
        m_labResistance->show();
        m_chkHight->show();
        m_chkLow->show();
        if (!m_resistanceGroup) {
            m_resistanceGroup = new QButtonGroup(this);
            m_resistanceGroup->setExclusive(true);
            m_resistanceGroup->addButton(m_chkHight, 0);
            m_resistanceGroup->addButton(m_chkLow, 1);
        }
        m_resistance = store.value(QStringLiteral("ResistanceValue"), 1).toUInt();
        m_savedResistance = m_resistance;
        const bool high = m_resistance == 1;
        m_chkHight->setChecked(high);
        m_chkHight->setEnabled(!high);
        m_chkLow->setChecked(!high);
        m_chkLow->setEnabled(high);
    }
}

void FKLearnWindow::onReadKanvioKeyConfig()
{
    const unsigned type = canType();
    if (type == 0)
        return;
    m_kanvioKeyPairs.clear();
    ZovIniConfig store(userDataPath(kKanvioFile), 0);
    for (const QString &entry : storedList(store, QStringLiteral("KanvioKeyMaps-%1").arg(type)))
        parserKeyLearnedValueAndSet(entry, m_kanvioKeyPairs);
}

void FKLearnWindow::onReadPanelKeyConfig()
{
    ZovIniConfig store(readPath(kFactoryFile), 0);
    QList<CtrlKeyPair> fresh;
    for (const QString &entry : storedList(store, QStringLiteral("KeyMaps-16")))
        parserKeyLearnedValueAndSet(entry, fresh);
    m_keyPairs = fresh;
}

// "K=V" in hexadecimal; empty parts are dropped, so "=K=V" still reads.
void FKLearnWindow::parserKeyLearnedValueAndSet(QString text, QList<CtrlKeyPair> &list)
{
    const QStringList parts = text.split(QLatin1Char('='), Qt::SkipEmptyParts);
    if (parts.size() != 2)
        return;
    CtrlKeyPair pair;
    pair.key = parts.at(0).toUInt(nullptr, 16);
    pair.value = parts.at(1).toULongLong(nullptr, 16);
    list.append(pair);
    setKeyLearnedState(pair.key, true);
}
