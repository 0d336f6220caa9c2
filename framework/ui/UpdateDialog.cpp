/*
 * Asks about an MCU update, then shows its progress or failure. showUpdateDlg puts the question,
 * OK switches to the progress view and emits acceptUpdate, and the owner then calls updatePercent
 * or setUpdateFailed. m_progress is the shared state: -1 means that no update is under way, and
 * back() is refused at other values. The reboot lock is taken and given back as the dialog is
 * shown and hidden.
 */
#include "UpdateDialog.h"

#include "FileSystemService.h"
#include "SystemHelpers.h"
#include "Ui_UpdateDialog.h"
#include "ZovApplication.h"
#include "ZovRoot.h"
#include "ZovUIScale.h"
#include "ZovWindowManager.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

// The parent argument is ignored: given the window manager, the base puts the dialog under the
// manager's central widget.
UpdateDialog::UpdateDialog(QWidget *)
    : ZovDialog(ZovWindowManager::instance(), true)
    , m_ui(new Ui_UpdateDialog)
{
    m_ui->setupUi(this);
    if (ZovApplication *app = ZovApplication::instance())
        setStyleSheet(styleSheet() + app->getDefaultButtonStyleSheet());

    m_ui->progressBar->hide();
    m_progress = -1;

    const float scale = getUIScaleWith800x480();
    resize(qRound(float(width()) * scale), qRound(float(height()) * scale));
    setUIScaleHeight(m_ui->txtTitle, scale);
    setUIScaleHeight(m_ui->progressBar, scale);
    setUIScaleSize(m_ui->btnOk, scale);
    setUIScaleSize(m_ui->btnCancel, scale);
    setUILayoutMarginsAndSpaceScale(m_ui->verticalLayout, scale);
    setLayout(m_ui->verticalLayout);

    // While this is off the base's back() returns at once, so the back, escape and home keys do
    // not dismiss the dialog.
    setEnableBackEvent(false);
}

UpdateDialog::~UpdateDialog()
{
    // A dialog destroyed while shown still gives its reboot lock back.
    if (m_rebootLocked)
        UnLockRebootSystem();
    delete m_ui;
}

void UpdateDialog::setVisible(bool visible)
{
    // Held while shown, whether or not a top window (the camera) covers it.
    if (visible != m_rebootLocked) {
        // The flag keeps lock and unlock paired: showing a dialog that is already shown takes no
        // second lock.
        m_rebootLocked = visible;
        if (visible)
            LockRebootSystem();
        else
            UnLockRebootSystem();
    }
    ZovDialog::setVisible(visible);
}

void UpdateDialog::back()
{
    if (!isUpdateing())
        ZovDialog::back();
}

void UpdateDialog::showUpdateDlg(bool found)
{
    // Back to idle, so a progress value left from an earlier update no longer blocks back().
    m_progress = -1;
    m_ui->progressBar->hide();
    if (found) {
        m_ui->txtContent->setText(tr("Find MCU upgrade file, will update MCU?"));
        m_ui->btnOk->show();
        m_ui->btnCancel->show();
    } else {
        m_ui->txtContent->setText(tr("No MCU upgrade file found!"));
        m_ui->btnOk->hide();
        m_ui->btnCancel->show();
    }
    setVisible(true);
    (found ? m_ui->btnOk : m_ui->btnCancel)->setFocus(Qt::OtherFocusReason);
}

void UpdateDialog::updatePercent(int percent)
{
    m_progress = percent;
    m_ui->txtContent->setText(tr("Upgrading MCU, please do not power off!"));
    m_ui->progressBar->show();
    m_ui->progressBar->setValue(percent);
    m_ui->btnOk->hide();
    m_ui->btnCancel->hide();
    // Progress that arrives while the dialog is hidden brings it up, which also takes the reboot
    // lock.
    if (isHidden())
        setVisible(true);
}

void UpdateDialog::setUpdateFailed(int code)
{
    switch (code) {
    case 1:
        m_ui->txtContent->setText(tr("Update failed, please reboot and try again!"));
        break;
    case 2:
        m_ui->txtContent->setText(tr("Read upgrade file failed!"));
        break;
    default:
        m_ui->txtContent->setText(tr("Upgrade MCU failed!"));
        break;
    }
}

void UpdateDialog::setUpdateFailed(const QString &text)
{
    m_ui->txtContent->setText(text);
}

void UpdateDialog::on_btnOk_clicked()
{
    m_ui->btnOk->hide();
    m_ui->btnCancel->hide();
    // Makes isUpdateing() true before the signal goes out, so a directly connected slot already
    // finds the update under way.
    updatePercent(0);
    emit acceptUpdate();
}

void UpdateDialog::on_btnCancel_clicked()
{
    // reject() sets the result and ends a modal loop, but does not hide a child dialog. The hide
    // below does that, unless a rejectUpdate slot has done it already.
    reject();
    emit rejectUpdate();
    if (isVisible())
        setVisible(false);
}

QString UpdateDialog::copyUpdateFileToTempDir(QString &path)
{
    const QFileInfo source(path);
    if (!source.exists() || !source.isFile())
        return QString();

    FileSystemService::CheckPath(QStringLiteral("/tmp/flashwright/"));
    // The name comes from a removable disk: it only ever names a file here,
    // nothing of it reaches a shell.
    const QString target = ZovPath(QStringLiteral("/tmp/flashwright/")) + source.fileName();
    // QFile::copy does not overwrite, so an older copy has to go first. exists() follows links and
    // is false for a dangling one, hence the separate isSymLink test.
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
        QFile::remove(target);

    if (!QFile::copy(path, target))
        return QString();
    qDebug() << "copy mcu update file " << path << " to " << target;
    return target;
}
