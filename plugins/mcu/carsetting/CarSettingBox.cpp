#include "CarSettingBox.h"

#include "SystemHelpers.h"
#include "ZovRoot.h"

#include <QDebug>
#include <QFileInfo>
#include <QWidget>

unsigned char transRadarLevel(unsigned char distance)
{
    if (distance < 16)
        return 1;
    if (distance > 165)
        return 0;
    return (distance - 16) / 30 + 2;
}

VyrdataSwitch switchVyrdata(const QString &path, const QWidget *updateDialog)
{
    const QString current = GetVyrdataChangeName();
    qDebug() << "Recv change vyrdata name:" << path << current;
    const QFileInfo file(ZovPath(path));
    if (file.fileName() == current)
        return VyrdataSwitch::AlreadyInUse;
    if (!file.isFile())
        return VyrdataSwitch::NoFile;
    if (!ChangeVyrdata(file.filePath()))
        return VyrdataSwitch::ToolFailed;
    if (updateDialog && updateDialog->isVisible())
        return VyrdataSwitch::Installed;
    RequestRebootSystem();
    return VyrdataSwitch::Rebooting;
}
