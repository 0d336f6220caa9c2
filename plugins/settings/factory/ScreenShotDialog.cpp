#include "ScreenShotDialog.h"

#include "../SettingLogging.h"
#include "Ui_ScreenShotDialog.h"

#include "FileSystemService.h"
#include "ZovApplication.h"
#include "ZovWindowManager.h"

#include <QDateTime>
#include <QTimerEvent>

ScreenShotDialog::ScreenShotDialog(QWidget *parent)
    : ZovDialog(parent, false)
    , m_ui(new Ui_ScreenShotDialog)
{
    m_ui->setupUi(this);
    const int windowWidth = ZovApplication::getAppWindowSize().width();
    const int width = int(float(windowWidth) * 0.6f);
    setGeometry((windowWidth - width) / 2, 0, width, ZovWindowManager::getStatusBarHeight());
    setLayout(m_ui->horizontalLayout);
    setEnableBackEvent(false);
}

ScreenShotDialog::~ScreenShotDialog()
{
    delete m_ui;
}

void ScreenShotDialog::setVisible(bool visible)
{
    ZovDialog::setVisible(visible);
    if (m_timerId != 0) {
        killTimer(m_timerId);
        m_timerId = 0;
    }
    if (visible)
        m_timerId = startTimer(1000);
}

void ScreenShotDialog::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_timerId)
        raise();
    else
        ZovDialog::timerEvent(event);
}

QString ScreenShotDialog::getSavePath()
{
    const QString folder = FileSystemService::FindDiskFolder(QStringLiteral("zov_screenshot"));
    if (folder.isEmpty())
        ZovWindowManager::showAlertTips(tr("SD card or USB device was not found!"), 2000);
    return folder;
}

void ScreenShotDialog::on_btnScreenshot_clicked()
{
    const QString folder = getSavePath();
    if (folder.isEmpty())
        return;
    // The bar is not in the picture.
    setVisible(false);
    repaint();
    const QString path = QStringLiteral("%1%2.jpg").arg(folder).arg(QDateTime::currentMSecsSinceEpoch());
    const bool saved = ZovWindowManager::saveScreenShot(path);
    if (saved)
        qCInfo(lcSetting) << "screenshot saved to" << path;
    else
        qCWarning(lcSetting) << "screenshot: cannot write" << path;
    ZovWindowManager::showAlertTips(saved ? tr("save screenshot successed!") : tr("save screenshot failed!"), 2000);
    setVisible(true);
    raise();
}

void ScreenShotDialog::on_btnClose_clicked()
{
    setVisible(false);
}
