/*
 * Keeps the open dialogs in a stack ordered by last push, and one alert tip that every call
 * shares. The newest dialog sits at the end, where backAllDialog and the focus code start looking.
 * The stack holds plain pointers and owns none of them.
 */
#include "ZovWindowManager.h"

#include "TipsDialog.h"
#include "ZovDialog.h"

#include <QPointer>

QList<ZovDialog *> ZovWindowManager::mZovDialogStack;
TipsDialog *ZovWindowManager::sAlertTips = nullptr;

// Dialogs under the window manager, windows of their own and modal dialogs
// are stacked; every dialog shown is raised.
void ZovWindowManager::pushZovDialog(ZovDialog *dialog)
{
    if (!dialog)
        return;
    QWidget *parent = dialog->parentWidget();
    // A non-modal child of some other widget, without Qt::Window, is only raised, so backAllDialog
    // never reaches it.
    const bool stacked = !parent || parent == sInstance
            || (sInstance && parent == &sInstance->mCentralWidget)
            || dialog->windowFlags().testFlag(Qt::Window)
            || dialog->windowModality() != Qt::NonModal;
    if (stacked) {
        // Keeps one entry per dialog: pushing A onto A, B gives B, A.
        mZovDialogStack.removeAll(dialog);
        mZovDialogStack.append(dialog);
    }
    dialog->raise();
}

void ZovWindowManager::popZovDialog(ZovDialog *dialog)
{
    if (dialog)
        mZovDialogStack.removeAll(dialog);
}

void ZovWindowManager::backAllDialog()
{
    // Guarded: closing one dialog may destroy others.
    QList<QPointer<ZovDialog>> dialogs;
    // Copied newest first, because back() may change the stack during the loop.
    for (int i = mZovDialogStack.size() - 1; i >= 0; --i)
        dialogs.append(mZovDialogStack.at(i));
    for (const QPointer<ZovDialog> &dialog : qAsConst(dialogs)) {
        if (dialog && dialog->isEnableBackEvent())
            dialog->back();
    }
}

void ZovWindowManager::showAlertTips(const QString &text, unsigned long msec)
{
    if (!sAlertTips) {
        sAlertTips = new TipsDialog(instance());
        sAlertTips->setWindowFlags(Qt::FramelessWindowHint);
        sAlertTips->setHideOnClickOutside(true);
    }
    // A call while the tip is up replaces its time and text.
    sAlertTips->setAutoHideTime(msec, false);
    sAlertTips->setTips(text);
    sAlertTips->setVisible(true);
    sAlertTips->raise();
}
