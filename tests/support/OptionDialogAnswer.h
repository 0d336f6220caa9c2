#pragma once

#include "ZovDialog.h"
#include "ZovWindowManager.h"

#include <QListView>
#include <QPushButton>
#include <QString>
#include <QTest>
#include <QTimer>

#include <functional>

namespace ZovTest {

// Answers an option dialog of the car-setting list (a ZovDialog named
// dialogName under the window manager) once it shows: runs whileOpen, then
// picks row `pick`, or presses Cancel for a pick below 0. Call it before the
// click that opens the dialog; it warns when none shows within 5 s.
inline void answerOptionDialog(QObject *context, const QString &dialogName, int pick,
                               std::function<void()> whileOpen = {})
{
    QTimer::singleShot(0, context, [dialogName, pick, whileOpen] {
        ZovDialog *dialog = nullptr;
        const bool shown = QTest::qWaitFor([&] {
            dialog = ZovWindowManager::instance()->findChild<ZovDialog *>(dialogName);
            return dialog && dialog->isVisible();
        }, 5000);
        if (!shown) {
            qWarning("option dialog not shown");
            return;
        }
        if (whileOpen)
            whileOpen();
        if (pick < 0) {
            dialog->findChild<QPushButton *>(QStringLiteral("btnCancel"))->click();
        } else {
            auto *list = dialog->findChild<QListView *>();
            emit list->clicked(list->model()->index(pick, 0));
        }
    });
}

} // namespace ZovTest
