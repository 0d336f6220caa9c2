/*
 * Fills the wallpaper list from the profile folder when the first-paint notice arrives, and turns
 * a tap into a stored wallpaper path. onFirstEventShow picks the folder and sets m_stretch when it
 * has to borrow a neighbouring class; on_listView_clicked later reads that flag to decide on
 * scaling. The model carries the folder and the file names from one to the other, while setVisible
 * and resizeEvent look after the pixmaps and the tile geometry.
 */
#include "SetWallpaper.h"

#include "SettingLogging.h"
#include "SettingWindow.h"
#include "Ui_SetWallpaper.h"
#include "WallpaperItemDelegate.h"
#include "WallpaperListModel.h"

#include "FileSystemService.h"
#include "FirstPaintEventNotify.h"
#include "FlickCharm.h"
#include "ImageFileWriter.h"
#include "ZovApplication.h"
#include "ZovRoot.h"
#include "ZovUIScale.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QResizeEvent>

namespace {

const char kWallpaperCopyName[] = "wallpaper.jpg";

QString wallpaperFolder(SResolutionCode code)
{
    // The trailing slash matters, because callers append "thumb/" or a bare file name directly.
    return ZovPath(QStringLiteral("/zovprofile/") + QStringLiteral("%1/%2/")
                           .arg(QStringLiteral("wallpaper"), ZovApplication::getSResolutionName(code)));
}

bool isWallpaperPicture(const QFileInfo &info)
{
    if (!info.isFile() || info.isSymLink())
        return false;
    const QString name = info.fileName();
    // The last dot counts: "a.b.JPG" passes, while "a.jpeg" and a name without a dot are refused.
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return false;
    const QString suffix = name.mid(dot + 1);
    return suffix.endsWith(QLatin1String("png"), Qt::CaseInsensitive)
            || suffix.endsWith(QLatin1String("jpg"), Qt::CaseInsensitive);
}

} // namespace

SetWallpaper::SetWallpaper(QWidget *parent)
    : ZovPanel(parent)
    , ui(new Ui_SetWallpaper)
{
    ui->setupUi(this);
    m_model = new WallpaperListModel(this);
    ui->listView->setModel(m_model);
    auto *charm = new FlickCharm(this);
    charm->activateOn(ui->listView, 0, QPoint(0, 0));
    m_delegate = new WallpaperItemDelegate(this);
    ui->listView->setItemDelegate(m_delegate);
    FirstPaintEventNotify::getInstance()->addNotify(this, this, SLOT(onFirstEventShow()));
}

SetWallpaper::~SetWallpaper()
{
    delete ui;
}

void SetWallpaper::onFirstEventShow()
{
    SResolutionCode code = ZovApplication::getMostSimilarSRCCode();
    // Only these two classes have a substitute folder. The flag makes a tap scale the picture, so
    // 1024x600 on a 1280x720 window grows by 1.25 across and 1.2 down.
    if (code == SRC_400x240 && !ZovFileExists(QStringLiteral("/zovprofile/") + QStringLiteral("wallpaper/400x240"))) {
        m_stretch = true;
        code = SRC_800x480;
    } else if (code == SRC_1280x720
               && !ZovFileExists(QStringLiteral("/zovprofile/") + QStringLiteral("wallpaper/1280x720"))) {
        m_stretch = true;
        code = SRC_1024x600;
    }
    const QString folder = wallpaperFolder(code);
    QDir dir(folder);
    // Without the folder the model stays as it was built, without even the first tile.
    if (!dir.exists()) {
        qCDebug(lcSetting) << "no wallpaper folder" << folder;
        return;
    }
    // The entry without a file takes row 0, so pictures start at row 1, in whatever order the
    // directory yields them.
    QStringList names{ QString() };
    const QFileInfoList entries =
            dir.entryInfoList(QDir::Files | QDir::NoSymLinks | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Unsorted);
    for (const QFileInfo &info : entries) {
        if (isWallpaperPicture(info))
            names << info.fileName();
    }
    m_model->setPixmapPath(folder);
    m_model->setThumbPath(folder + QLatin1String("thumb/"));
    m_model->setStringList(names);
}

void SetWallpaper::on_listView_clicked(const QModelIndex &index)
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_model->rowCount())
        return;
    SettingWindow *window = SettingWindow::getInstance();
    if (!window)
        return;
    const QString current = window->getSettingValue(QStringLiteral("Wallpaper"), 0).toString();
    QString path = m_model->getPixmapPath() + m_model->data(index, Qt::DisplayRole).toString();
    if (path == current)
        return;

    const QSize windowSize = ZovApplication::getAppWindowSize();
    // A picture is used as it is only when the window matches its class exactly and the folder was
    // not borrowed.
    if (windowSize != ZovApplication::getSResolutionSize(ZovApplication::getMostSimilarSRCCode()) || m_stretch) {
        QImage picture;
        if (!picture.load(path)) {
            qCWarning(lcSetting) << "wallpaper: cannot load" << path;
        } else {
            const QImage scaled = picture.scaled(windowSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            const QString copy = FileSystemService::GetUserDataAbsolutePath(QLatin1String(kWallpaperCopyName));
            // A failed load, scale or write leaves path on the original picture, which is then
            // stored unscaled.
            if (!scaled.isNull() && ImageFileWriter::write(scaled, copy, "jpg"))
                path = copy;
        }
    }
    window->setWallpaper(path);
}

void SetWallpaper::setVisible(bool visible)
{
    if (visible)
        m_model->reloadPixmapList();
    else
        m_model->clearPixmapList();
    ZovPanel::setVisible(visible);
}

void SetWallpaper::resizeEvent(QResizeEvent *event)
{
    ZovPanel::resizeEvent(event);
    const float s = getUIScaleWith800x480();
    m_delegate->setItemSize(getUIScaleSize(QSize(210, 126), s));
    // The cast drops the fraction: a scale of 1.25 gives 31, not 31.25.
    ui->listView->setSpacing(int(25 * s));
    ui->listView->resize(event->size());
}
