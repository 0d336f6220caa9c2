#include "CarSettingBox.h"

#include "SystemHelpers.h"
#include "ZovRoot.h"

#include <QDebug>
#include <QDir>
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

namespace {

// logName is what the log line shows for the file.
VyrdataSwitch switchTo(const QFileInfo &file, const QString &logName, const QWidget *updateDialog)
{
    const QString current = GetVyrdataChangeName();
    qDebug() << "Recv change vyrdata name:" << logName << current;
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

} // namespace

VyrdataSwitch switchVyrdata(const QString &path, const QWidget *updateDialog)
{
    return switchTo(QFileInfo(ZovPath(path)), path, updateDialog);
}

VyrdataSwitch switchVyrdataByPrefix(const QString &namePrefix, const QWidget *updateDialog)
{
    const QDir folder(ZovPath(QStringLiteral("/zovprofile/") + QStringLiteral("vyrdata/")));
    const QFileInfoList files = folder.entryInfoList(QDir::Files | QDir::NoSymLinks | QDir::Hidden, QDir::Unsorted);
    for (const QFileInfo &file : files) {
        if (file.suffix() == QLatin1String("ini") && file.fileName().startsWith(namePrefix))
            return switchTo(file, file.fileName(), updateDialog);
    }
    return VyrdataSwitch::NoFile;
}
