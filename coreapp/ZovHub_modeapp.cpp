#include "ZovHub.h"

#include "ZovEvent.h"
#include "ZovRoot.h"

#include <QDebug>
#include <QFile>

QList<unsigned> ZovHub::getModeAppList()
{
    return m_modeAppList;
}

unsigned ZovHub::getCurModeApp()
{
    return m_modeApp;
}

void ZovHub::buildModeAppList()
{
    m_modeAppList.clear();
    m_modeAppList.append(APP_ID_MUSIC);
    if (getTag(APP_TAG_RADIO_TYPE).toInt() > 0)
        m_modeAppList.append(APP_ID_RADIO);

    const int iPhoneLink = getFactorySetting(QStringLiteral("IPhoneLinkType"), 1).toInt();
    if (iPhoneLink >= 1 && iPhoneLink <= 3)
        m_modeAppList.append(APP_ID_CARPLAY);

    switch (getFactorySetting(QStringLiteral("AndroidLinkType"), 1).toInt()) {
    case 1: case 3: case 4:
        m_modeAppList.append(APP_ID_CARLIFE);
        break;
    case 2: case 5: case 6:
        m_modeAppList.append(APP_ID_ANDROID_AUTO);
        break;
    case 7:
        m_modeAppList.append(APP_ID_HICAR);
        break;
    default:
        break;
    }

    const QString productId = getZovProductValue(QStringLiteral("ProductId"), QString()).toString();
    if (getFactorySetting(QStringLiteral("MirroringLinkType"), 1).toInt() != 0
            && productId != QLatin1String("Car-T905") && productId != QLatin1String("Car-T909"))
        m_modeAppList.append(APP_ID_MIRRORING);

    if (getFactorySetting(QStringLiteral("EnableECLink"), 0).toInt() == 1)
        m_modeAppList.append(APP_ID_ECLINK);
    if (getTag(APP_TAG_BLUETOOTH_TYPE).toInt() > 0)
        m_modeAppList.append(APP_ID_BLUETOOTH);
    if (getTag(APP_TAG_DVR_TYPE).toInt() > 0)
        m_modeAppList.append(APP_ID_DVR);
    if (getTag(APP_TAG_TV_TYPE).toInt() > 0)
        m_modeAppList.append(APP_ID_DTV);
    if (getTag(APP_TAG_DVD_TYPE).toInt() > 0)
        m_modeAppList.append(APP_ID_DVD);
    m_modeAppList.append(APP_ID_VIDEO);

    if (getFactorySetting(QStringLiteral("EnableAvin"), 1).toInt() != 0) {
        unsigned avin = APP_ID_AVIN;
        switch (getFactorySetting(QStringLiteral("AUXType"), 3).toInt()) {
        case 1: avin = APP_ID_AUX; break;
        case 2: avin = APP_ID_VIDEO_IN; break;
        default: break;
        }
        m_modeAppList.append(avin);
        const QString title = getFactorySetting(QStringLiteral("AUXTitle"), QString()).toString();
        if (title == QLatin1String("Front Camera"))
            AppendAppTitle(avin, tr("Front Camera"));
        else if (title == QLatin1String("Right Camera"))
            AppendAppTitle(avin, tr("Right Camera"));
    }

    if (getFactorySetting(QStringLiteral("EnablePhoto"), isBoxProduct() ? 0 : 1).toInt() != 0)
        m_modeAppList.append(APP_ID_PHOTO);
}

void ZovHub::loadLauncherPlugin()
{
    QString name = getTag(APP_TAG_LAUNCHER_NAME).toString();
    const bool present = !name.isEmpty() && QFile::exists(ZovPath(getPluginFilePath(name)));
    if (!present || !loadPlugin(APP_ID_LAUNCHER, name)) {
        name = isBoxProduct() ? QStringLiteral("Cratehome") : QStringLiteral("Dashhome");
        setTag(APP_TAG_LAUNCHER_NAME, name);
        loadPlugin(APP_ID_LAUNCHER, name);
    }

    ZovEvent show(APP_ID_MAIN, APP_ID_LAUNCHER, ZOV_EVENT_SHOW_APP);
    QCoreApplication::sendEvent(this, &show);
}

void ZovHub::onLoadStartupApp()
{
    if (!(m_modeAppMemType & 0x1) || !(m_appStates & 0x1))
        return;
    const unsigned app = m_stateConfig.value(QStringLiteral("StartupApp"), 0).toUInt();
    switch (app) {
    case APP_ID_MUSIC: case APP_ID_BLUETOOTH: case APP_ID_RADIO:
    case APP_ID_VIDEO: case APP_ID_DTV: case APP_ID_DVD:
        break;
    default:
        return;
    }
    const int action = m_stateConfig.value(QStringLiteral("StartAction"), 0).toInt();
    qDebug() << QStringLiteral("onReadStartupAppConfig StartupApp:%1 Action:%2").arg(app).arg(action);
    if (action != ZOV_REQUEST_BACK) {
        ZovEvent show(APP_ID_MAIN, app, ZOV_EVENT_SHOW_APP);
        QCoreApplication::sendEvent(this, &show);
    }
}

void ZovHub::onSaveStartupAppConfig(int action)
{
    Q_UNUSED(action)
}

void ZovHub::onModeAppRestoryTimer()
{
    m_modeAppRestoryTimer.stop();
}
