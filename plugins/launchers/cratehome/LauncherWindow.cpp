/*
 * Builds a single row of app tiles and turns a click on a tile into an app start or a switch
 * between the main and the media row. onLoadUiSkin creates the view, model and delegate once;
 * until then order and icon messages and clicks are dropped. While the media row is on screen,
 * m_mediaRowShown sends order and icon changes to the saved m_mainRow instead of the model's list,
 * so that they appear when the main row returns. setRealVisible puts the window's event filter on
 * the application object while it is shown and takes it off when hidden.
 */
#include "LauncherWindow.h"

#include "FlickCharm.h"
#include "LauncherPlugin.h"
#include "MainItemDelegate.h"
#include "MainItemsModel.h"
#include "StatusBar.h"
#include "ZovApplication.h"
#include "ZovEvent.h"
#include "ZovListView.h"
#include "ZovWindowManager.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>

namespace {

// The same number is a literal key in the icon table of MainItemsModel.cpp, so the two must change
// together or the back tile loses its picture. onItemClicked catches it before startApp, so it is
// never sent as an app id.
constexpr unsigned kBackToMainRow = 205;

const char kTransparentStatusBar[] =
    "StatusBar{background:rgba(0, 0, 0, 0);border-bottom:2px solid rgba(0,0,0,0);}"
    "QWidget{color:rgba(0,0,0,0)}";
const char kPlainStatusBar[] =
    "StatusBar{background:rgba(0, 0, 0, 100);"
    "border-bottom:2px solid qlineargradient(x1:0, y1:0, x2:1, y2:0, "
    "stop:0 rgba(50, 50, 50, 50), stop:0.5 rgba(100, 100, 100, 180), stop:1 rgba(50, 50, 50, 50));}"
    "QPushButton,QPushButton:pressed{border-image:none;}";

bool isFocusKey(int key)
{
    // Qt numbers Left, Up, Right and Down consecutively, so the range covers exactly the four
    // arrow keys.
    return (key >= Qt::Key_Left && key <= Qt::Key_Down) || key == Qt::Key_Launch5
        || key == Qt::Key_Launch6;
}

} // namespace

LauncherWindow::LauncherWindow()
    : ZovMainWindow(APP_ID_LAUNCHER),
      m_app(QCoreApplication::instance())
{
    setStatusBaBtnFocusPolicy(Qt::NoFocus);
}

LauncherWindow::~LauncherWindow() = default;

unsigned int LauncherWindow::phoneLink()
{
    // The order of the tests is the priority: a list with both Android Auto and HiCar gives
    // Android Auto. Without an application object the list stays empty and the result is CarLife.
    QList<unsigned> modeApps;
    if (ZovApplication *app = ZovApplication::instance())
        modeApps = app->getModeAppList();
    if (modeApps.contains(APP_ID_ANDROID_AUTO))
        return APP_ID_ANDROID_AUTO;
    if (modeApps.contains(APP_ID_HICAR))
        return APP_ID_HICAR;
    return APP_ID_CARLIFE;
}

QList<unsigned int> LauncherWindow::mainRow()
{
    return { APP_ID_CARPLAY, phoneLink(), APP_ID_MIRRORING, APP_ID_MEDIA, APP_ID_SETTING };
}

QList<unsigned int> LauncherWindow::mediaRow()
{
    return { APP_ID_MUSIC, APP_ID_VIDEO, APP_ID_BLUETOOTH, APP_ID_VIDEO_IN, kBackToMainRow };
}

void LauncherWindow::onLoadUiSkin()
{
    // m_form doubles as the mark that the skin is loaded. A second run would stack another view on
    // the window and connect its signals again.
    if (m_form)
        return;

    if (objectName().isEmpty())
        setObjectName(QStringLiteral("LauncherWindow"));
    resize(800, 480);
    setMouseTracking(true);
    setWindowTitle(QStringLiteral("Launcher"));
    setStyleSheet(QStringLiteral("QListView{color:#000;}\n"));

    m_form = new QWidget(this);
    m_form->setObjectName(QStringLiteral("centralWidget"));
    listviewMain = new ZovListView(m_form);
    listviewMain->setObjectName(QStringLiteral("listviewMain"));
    listviewMain->setGeometry(QRect(20, 120, 760, 300));
    listviewMain->setMouseTracking(false);
    listviewMain->setLineWidth(0);
    listviewMain->setFrameShape(QFrame::NoFrame);
    listviewMain->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    listviewMain->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    listviewMain->setAutoScroll(true);
    listviewMain->setAutoScrollMargin(16);
    listviewMain->setEditTriggers(QAbstractItemView::NoEditTriggers);
    listviewMain->setDropIndicatorShown(false);
    listviewMain->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    listviewMain->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    listviewMain->setMovement(QListView::Static);
    listviewMain->setFlow(QListView::LeftToRight);
    listviewMain->setResizeMode(QListView::Fixed);
    listviewMain->setLayoutMode(QListView::SinglePass);
    listviewMain->setSpacing(12);
    listviewMain->setViewMode(QListView::ListMode);
    listviewMain->setUniformItemSizes(true);
    listviewMain->setSelectionRectVisible(false);
    setCentralWidget(m_form);
    QMetaObject::connectSlotsByName(this);

    // From here the real screen size counts. The 800x480 geometry, the spacing of 12 and the
    // scroll margin of 16 set above are replaced by layoutRow.
    resize(ZovApplication::getAppWindowSize());
    const SResolutionCode code = ZovApplication::getMostSimilarSRCCode();

    // Model and delegate have to exist before layoutRow, which reads the row count from one and
    // the tile size from the other.
    m_model = new MainItemsModel(this);
    m_model->setMainItems(mainRow());
    listviewMain->setModel(m_model);
    m_delegate = new MainItemDelegate(code, this);
    listviewMain->setItemDelegate(m_delegate);

    layoutRow();

    // The press is remembered in the delegate so that paint picks the pressed picture; eventFilter
    // clears it again on mouse release.
    connect(listviewMain, &QAbstractItemView::pressed, m_delegate, &MainItemDelegate::setPressItem);
    connect(listviewMain, &QAbstractItemView::clicked, this, &LauncherWindow::onItemClicked);

    m_delegate->setTextPosition(Qt::AlignBottom, 60);
    // The screen background shows behind the tiles and their white titles.
    QPalette palette = listviewMain->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    listviewMain->setPalette(palette);
    listviewMain->setStyleSheet(QStringLiteral("QListView{color:#FFF;}"));
    listviewMain->setFocus();
}

// The row centred on the screen: a margin of 8 pixels per 800, as many whole
// tiles as fit (at least one), the spare width shared as spacing around each
// tile, and fewer columns while the margin is wider than that spacing.
void LauncherWindow::layoutRow()
{
    // With a window of 800x480 and a tile of 172x290 the margin is 8, 784 / 172 gives 4 columns,
    // and the spacing is (784 - 688) / 8 = 12. The view is then 290 + 24 = 314 high with its top
    // at (480 - 314) / 2 = 83.
    const QSize window = ZovApplication::getAppWindowSize();
    const int width = window.width();
    const int height = window.height();
    const QSize item = m_delegate->itemSize();
    const int margin = int(width / 800.0 * 8);

    int columns = qMin((width - 2 * margin) / item.width(), m_model->rowCount());
    // Keeps the divisor below above zero when the row is empty or the window is narrower than one
    // tile.
    columns = qMax(1, columns);
    int spacing = 0;
    for (int round = 0; round < 3; ++round) {
        // Each tile has the spacing on both sides, hence twice the columns. A window 720 wide with
        // tiles of 172 has a margin of 7 and starts with 4 columns and a spacing of 706 - 688 =
        // 18, divided by 8, so 2; that is below the margin, so 3 columns follow with 190 / 6 = 31.
        spacing = qMax(0, (width - 2 * margin - item.width() * columns) / (2 * columns));
        if (margin > spacing && columns > 1)
            --columns;
    }

    const int rowHeight = item.height() + 2 * spacing;
    listviewMain->setGeometry(margin, (height - rowHeight) / 2, width - 2 * margin, rowHeight);
    listviewMain->setSpacing(spacing);
    listviewMain->setAutoScrollMargin(item.width() + 2 * spacing);

    // One tile with the spacing on both its sides, 172 + 24 = 196 in the 800x480 case. The flick
    // and the list's item move get the same step, so they have to change together.
    const int pitch = item.width() + 2 * spacing;
    m_flickCharm = new FlickCharm(this);
    m_flickCharm->activateOn(listviewMain, 3, QPoint(pitch, 0));
    listviewMain->setItemMoveSize(pitch);
}

void LauncherWindow::showRow(const QList<unsigned int> &row)
{
    m_model->setMainItems(row);
    // Replacing the items resets the model, and a reset drops the view's current index, so the
    // first tile is made current again for key input. For an empty row this index is invalid.
    const QModelIndex first = m_model->index(0);
    listviewMain->setCurrentIndex(first);
    listviewMain->scrollTo(first);
}

void LauncherWindow::showMediaRow()
{
    // Saved only on the way in: a second call with the media row already up would otherwise store
    // the media row as the main one. It must also come before showRow, which overwrites the
    // model's list.
    if (!m_mediaRowShown)
        m_mainRow = m_model->getMainItems();
    m_mediaRowShown = true;
    showRow(mediaRow());
}

// The main row as it was, with the box's tiles and order; only its phone
// link follows the mode-app list of now.
void LauncherWindow::showMainRowAgain()
{
    // Without the media row there is no saved row to return to, so the default row is built anew.
    if (!m_mediaRowShown) {
        showRow(mainRow());
        return;
    }
    // Worked on as a copy because m_mainRow is emptied before the row is shown. If the row was
    // saved with CarLife second and the mode-app list now holds HiCar, the second tile becomes
    // HiCar in the same place. The loop stops at the first phone link, so a further one keeps its
    // id.
    QList<unsigned int> row = m_mainRow;
    for (unsigned int &id : row) {
        if (id == APP_ID_CARLIFE || id == APP_ID_ANDROID_AUTO || id == APP_ID_HICAR) {
            id = phoneLink();
            break;
        }
    }
    m_mediaRowShown = false;
    m_mainRow.clear();
    showRow(row);
}

void LauncherWindow::onItemClicked(const QModelIndex &index)
{
    if (!m_model)
        return;
    // The model stores the id as an int, hence the cast back. The media and back ids only change
    // the row and stay out of startApp.
    const unsigned id = unsigned(index.data(MainItemsModel::AppIdRole).toInt());
    if (id == APP_ID_MEDIA)
        showMediaRow();
    else if (id == kBackToMainRow)
        showMainRowAgain();
    else
        startApp(id);
}

void LauncherWindow::startApp(AppIdDefine id)
{
    launcherShowApp(m_app, id);
}

void LauncherWindow::sortAppList(const QList<unsigned int> &wanted)
{
    if (!m_model)
        return;
    // For a row of CarPlay, CarLife, mirroring, media, settings and a wanted list of media,
    // CarPlay, media, radio, the loop takes media and CarPlay; the second media and the radio find
    // nothing to remove. CarLife, mirroring and settings follow in their old order.
    QList<unsigned int> rest = m_mediaRowShown ? m_mainRow : m_model->getMainItems();
    QList<unsigned int> sorted;
    for (unsigned int id : wanted) {
        // removeOne: a tile the row has once is placed once, however often
        // the box names it.
        if (rest.removeOne(id))
            sorted.append(id);
    }
    sorted += rest;
    if (m_mediaRowShown)
        m_mainRow = sorted;
    else
        m_model->setMainItems(sorted);
}

void LauncherWindow::zovAppNotify(ZovEvent *event)
{
    if (!event || !ZovEvent::isSameType(event->type(), ZOV_EVENT_NOTIFY)
        || event->getParam() != APP_NOTIFY_LAUNCHER_APP_ORDER)
        return;
    QList<unsigned int> wanted;
    // A parameter that is not a list converts to an empty one, and sorting by an empty list keeps
    // the order as it is. Entries that do not convert to a number are skipped, the others still
    // count.
    const QVariantList list = event->getVariantParam().toList();
    for (const QVariant &value : list) {
        bool ok = false;
        const unsigned int id = value.toUInt(&ok);
        if (ok)
            wanted.append(id);
    }
    sortAppList(wanted);
}

void LauncherWindow::appendAppIcon(quint32 appId, const QString &normalPath,
                                   const QString &pressedPath)
{
    if (!m_model)
        return;
    // The pictures go to the model in both cases, while the tile itself waits in the saved row.
    // When that row is shown again, setMainItems finds pictures for the id and leaves them alone.
    if (m_mediaRowShown) {
        m_model->setAppIcon(appId, normalPath, pressedPath);
        MainItemsModel::appendBeforeSettings(m_mainRow, appId);
    } else {
        m_model->appendAppIcon(appId, normalPath, pressedPath);
    }
}

void LauncherWindow::removeAppIcon(quint32 appId)
{
    if (!m_model)
        return;
    if (m_mediaRowShown)
        m_mainRow.removeAll(appId);
    else
        m_model->removeAppItem(appId);
}

bool LauncherWindow::isLauncherActive() const
{
    // The filter sits on the application object and so sees events of other windows too; both
    // tests must hold before it acts on one.
    return isActiveWindow() && ZovWindowManager::getCurMainWindow() == this;
}

// Installed on the application object while the launcher is really shown;
// consumes nothing.
bool LauncherWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event && isLauncherActive()) {
        if (event->type() == QEvent::MouseButtonRelease) {
            if (listviewMain && m_delegate) {
                // An invalid index has row -1, which matches no tile. The filter runs before the
                // release reaches the list view, and repaint draws at once, so the pressed look is
                // gone before a click handler starts.
                m_delegate->setPressItem(QModelIndex());
                listviewMain->viewport()->repaint();
            }
        } else if (event->type() == QEvent::KeyPress) {
            // m_model and m_delegate are created in the same call, so testing one covers both.
            // Focus type 2 gives the focused tile the pressed picture, and this class does not set
            // it back.
            if (m_model && isFocusKey(static_cast<QKeyEvent *>(event)->key()))
                m_delegate->setItemFocusType(2);
        }
    }
    return ZovMainWindow::eventFilter(watched, event);
}

void LauncherWindow::setRealVisible(bool visible)
{
    ZovMainWindow::setRealVisible(visible);
    StatusBar *statusBar = ZovWindowManager::getStatusBar();
    if (visible) {
        // Qt keeps an object only once in the filter list, so being shown twice in a row does not
        // make the filter run twice.
        if (m_app)
            m_app->installEventFilter(this);
        if (statusBar) {
            statusBar->setHomeBackButtonVisible(false);
            statusBar->setStyleSheet(QString::fromLatin1(kTransparentStatusBar));
        }
    } else {
        if (m_app)
            m_app->removeEventFilter(this);
        // Undoes what showing did, as the status bar is shared with the other windows and would
        // otherwise stay transparent without its button.
        if (statusBar) {
            statusBar->setHomeBackButtonVisible(true);
            statusBar->setStyleSheet(QString::fromLatin1(kPlainStatusBar));
        }
    }
}

// The launcher's own bundle when it exists, else the box launchers' skin.
// Only the file name changes, so a root prefix is never touched.
QString LauncherWindow::getResourceName()
{
    const QString path = ZovMainWindow::getResourceName();
    if (path.isEmpty() || QFile::exists(path))
        return path;
    // For "/res/Launcher.rcc" the file name is 12 of 17 characters, so the first 5, "/res/", are
    // kept and the result is "/res/Cratehome.rcc". A file name without "Launcher" comes back
    // unchanged, and the new path is not tested for existence.
    const QFileInfo info(path);
    QString fileName = info.fileName();
    fileName.replace(QLatin1String("Launcher"), QLatin1String("Cratehome"));
    return path.left(path.size() - info.fileName().size()) + fileName;
}

void LauncherWindow::retranslateUi()
{
    // Titles come from the model at paint time.
    if (listviewMain)
        listviewMain->viewport()->update();
}

void LauncherWindow::updateBackLightModeBtn()
{
}

void LauncherWindow::onVisibleChange(bool visible)
{
    Q_UNUSED(visible)
}

void LauncherWindow::onUpdatePlayState(int state)
{
    Q_UNUSED(state)
}

void LauncherWindow::onUpdatePlayMediaName(const QString &name)
{
    Q_UNUSED(name)
}

void LauncherWindow::onClickButton()
{
}

// Home and back leave the shown row as it is; the way out of the media row is its own back tile.
void LauncherWindow::home()
{
}

void LauncherWindow::back()
{
}

void LauncherWindow::onHomeEvent()
{
}

void LauncherWindow::onBackEvent()
{
}
