#pragma once

#include "AppIdDefine.h"
#include "ZovApplication.h"
#include "ZovMainWindow.h"
#include "ZovPlugin.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QIcon>
#include <QListView>
#include <QStringList>

// The settings app's page list and the car-setting list, as a test reads
// them on the screen.
namespace SettingPages {

// The titles of the settings app's pages; none before its window exists.
inline QStringList titles()
{
    ZovPlugin *plugin = ZovApplication::instance()->getPlugin(APP_ID_SETTING);
    ZovMainWindow *window = plugin ? plugin->getMainWindow() : nullptr;
    auto *list = window ? window->findChild<QListView *>(QStringLiteral("setItemListView")) : nullptr;
    QStringList texts;
    for (int row = 0; list && row < list->model()->rowCount(); ++row)
        texts << list->model()->index(row, 0).data().toString();
    return texts;
}

// The car-setting list, wherever it is shown.
inline QListView *carSettingView()
{
    for (QWidget *widget : QApplication::allWidgets()) {
        if (widget->objectName() == QLatin1String("carSettingListView"))
            return qobject_cast<QListView *>(widget);
    }
    return nullptr;
}

enum class Icons { Ignored, Checked };

// The car-setting rows as "name | value"; with Icons::Checked a row whose
// picture is missing ends in " | no icon".
inline QStringList carSettingRows(Icons icons = Icons::Ignored)
{
    QListView *view = carSettingView();
    if (!view)
        return { QStringLiteral("no list view") };
    QStringList texts;
    QAbstractItemModel *model = view->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        QString text = QStringLiteral("%1 | %2").arg(model->index(row, 0).data().toString(),
                                                      model->index(row, 1).data().toString());
        if (icons == Icons::Checked) {
            const QIcon icon = model->index(row, 2).data().value<QIcon>();
            if (icon.isNull() || icon.availableSizes().isEmpty())
                text += QStringLiteral(" | no icon");
        }
        texts << text;
    }
    return texts;
}

} // namespace SettingPages
