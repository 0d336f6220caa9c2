/*
 * Lists the pictures of the boot logo folder and hands the clicked one to the external changelogo
 * program, which writes it as the boot picture. A click goes through onSelected, which checks the
 * picture and may scale it, to runTool, which starts the process behind the busy overlay. Success,
 * failure to start, a bad exit and a timeout all end in toolDone. m_toolPending is true from start
 * to outcome: it blocks a second run and makes leaveWindow wait. The one open window is kept in a
 * static pointer.
 */
#include "BootlogoWindow.h"

#include "../SettingLogging.h"
#include "../SettingWindow.h"
#include "../pages/WallpaperItemDelegate.h"
#include "../pages/WallpaperListModel.h"
#include "Ui_BootlogoWindow.h"

#include "AppIdDefine.h"
#include "FlickCharm.h"
#include "ImageFileWriter.h"
#include "LoadingDlg.h"
#include "SystemHelpers.h"
#include "ZovApplication.h"
#include "ZovRoot.h"
#include "ZovUIScale.h"
#include "ZovWindowManager.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QRegularExpression>

namespace {

BootlogoWindow *s_bootlogoWindow = nullptr;
// Limits for the two phases of a run, in milliseconds: from start() until the process is up, then
// from there until it ends.
int s_toolStartMs = 30000;
int s_toolFinishMs = 30000;

const AppIdDefine kBootlogoAppId = AppIdDefine(302);
const char kBootlogoTool[] = "changelogo";
const char kScaledCopy[] = "/tmp/bootlogo.jpg";

QString bootlogoFolder()
{
    return ZovPath(QStringLiteral("/zovprofile/") + QStringLiteral("%1/").arg(QStringLiteral("bootlogo")));
}

// The tool writes the boot picture to flash: cutting it off may leave the
// unit without a boot logo. One past its time limit, or whose window goes,
// is left to end on its own, holding off a reboot until then, and deleted
// at its end (by the framework, so nothing of this library is called once
// it ends).
void letToolFinish(QProcess *tool, QObject *window)
{
    qCWarning(lcSetting) << "BootlogoWindow:" << kBootlogoTool << "left running until it ends, pid" << tool->processId();
    // From here on the tool may outlive the window, so its signals must no longer reach it. The
    // caller has to drop its pointer as well, as toolDone does.
    tool->disconnect(window);
    LeaveProcessRunning(tool);
}

} // namespace

BootlogoWindow::BootlogoWindow(QObject *parent)
    : ZovMainWindow(kBootlogoAppId)
{
    Q_UNUSED(parent)
    m_toolTimer.setSingleShot(true);
    // One timer serves both phases of a run; the process state tells which of them ran out. It is
    // started in runTool, after m_tool has been created.
    connect(&m_toolTimer, &QTimer::timeout, this, [this] {
        qCWarning(lcSetting) << "BootlogoWindow:" << kBootlogoTool << "did not"
                             << (m_tool->state() == QProcess::Starting ? "start" : "end") << "in time";
        toolDone(false);
    });
}

BootlogoWindow::~BootlogoWindow()
{
    // leaveWindow has already cleared the pointer before the deferred deletion, and a new window
    // may have been opened since. That one must stay registered.
    if (s_bootlogoWindow == this)
        s_bootlogoWindow = nullptr;
    // The process is a child of this window, and a QProcess destroyed while running kills its
    // program. A running tool is therefore handed over first, and its signals are cut so that none
    // calls into a window being destroyed.
    if (m_tool) {
        m_tool->disconnect(this);
        if (m_tool->state() != QProcess::NotRunning)
            letToolFinish(m_tool, this);
    }
    delete m_ui;
}

BootlogoWindow *BootlogoWindow::instance()
{
    return s_bootlogoWindow;
}

void BootlogoWindow::showBootlogoWindow()
{
    qCInfo(lcSetting) << "BootlogoWindow::showBootlogoWindow";
    if (!s_bootlogoWindow)
        s_bootlogoWindow = new BootlogoWindow;
    // Opened again while the tool still runs: the user is back; it stays.
    s_bootlogoWindow->m_leaveAfterTool = false;
    s_bootlogoWindow->setVisible(true);
}

void BootlogoWindow::setToolTimeouts(int startMs, int finishMs)
{
    s_toolStartMs = startMs;
    s_toolFinishMs = finishMs;
}

QString BootlogoWindow::getResourceName()
{
    return SettingWindow::skinPath();
}

void BootlogoWindow::onLoadUiSkin()
{
    if (m_ui)
        return;
    m_ui = new Ui_BootlogoWindow;
    m_ui->setupUi(this);
    setCentralWidget(m_ui->centralwidget);
    resize(ZovApplication::getAppWindowSize());
    m_ui->centralwidget->setLayout(m_ui->verticalLayout);

    const float s = getUIScaleWith800x480();
    QMargins margins = getUIScaleMargins(m_ui->verticalLayout->contentsMargins(), s);
    margins.setTop(margins.top() + ZovWindowManager::getStatusBarHeight());
    m_ui->verticalLayout->setContentsMargins(margins);
    setUILayoutSpaceScale(m_ui->verticalLayout, s);
    m_ui->listView->setSpacing(int(10 * s));

    m_model = new WallpaperListModel(this);
    m_ui->listView->setModel(m_model);
    auto *charm = new FlickCharm(this);
    charm->activateOn(m_ui->listView, 0, QPoint(0, 0));
    m_delegate = new WallpaperItemDelegate(this);
    m_ui->listView->setItemDelegate(m_delegate);

    buildList();
    m_delegate->setItemSize(getUIScaleSize(QSize(166, 117), s));
}

void BootlogoWindow::buildList()
{
    const QString folder = bootlogoFolder();
    QDir dir(folder);
    if (!dir.exists()) {
        qCDebug(lcSetting) << "BootlogoWindow: no folder" << folder;
        return;
    }
    const QStringList suffixes{ QStringLiteral("png"), QStringLiteral("jpg") };
    // The pattern becomes png$|jpg$ and is matched against the text after the last dot, ignoring
    // case: logo.JPG is listed, logo.jpeg is not.
    const QRegularExpression pictures(suffixes.join(QLatin1String("$|")) + QLatin1Char('$'),
                                      QRegularExpression::CaseInsensitiveOption);
    QStringList names;
    const QFileInfoList entries =
            dir.entryInfoList(QDir::Files | QDir::NoSymLinks | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo &info : entries) {
        if (!info.isDir() && pictures.match(info.suffix()).hasMatch())
            names << info.fileName();
    }
    m_model->setPixmapPath(folder);
    m_model->setThumbPath(folder + QLatin1String("thumb/"));
    m_model->setStringList(names);
}

void BootlogoWindow::on_listView_clicked(const QModelIndex &index)
{
    if (!m_model || !index.isValid() || index.row() < 0 || index.column() < 0
        || index.row() >= m_model->stringList().size())
        return;
    // onSelected reads the selection, not the clicked index, so the selection has to be set first.
    m_ui->listView->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    onSelected();
}

void BootlogoWindow::onSelected()
{
    if (!m_model || m_model->stringList().isEmpty())
        return;
    const QModelIndexList selected = m_ui->listView->selectionModel()->selectedIndexes();
    if (selected.isEmpty() || !selected.first().isValid() || selected.first().row() >= m_model->stringList().size())
        return;
    if (m_toolPending) {
        qCInfo(lcSetting) << "BootlogoWindow:" << kBootlogoTool << "is still running";
        return;
    }
    QString path = m_model->getPixmapPath() + m_model->stringList().at(selected.first().row());
    if (!QFileInfo::exists(path))
        return;
    // One left running may still be writing the logo: none beside it.
    if (IsProgramLeftRunning(QLatin1String(kBootlogoTool))) {
        qCWarning(lcSetting) << "BootlogoWindow:" << kBootlogoTool << "left running earlier has not ended, not started again";
        ZovWindowManager::showAlertTips(tr("Set bootlogo Failed!"), 2000);
        return;
    }

    const float s = getUIScaleWith800x480();
    // On screens below scale 1 the tool gets a scaled copy, and the picture in the folder stays as
    // it is. A picture that cannot be loaded is passed on unscaled.
    if (s < 1.0f) {
        QImage picture;
        if (picture.load(path)) {
            const QSize target = getUIScaleSize(picture.size(), s);
            qCInfo(lcSetting) << "Reset boot logo size:" << picture.size() << target;
            const QString copy = ZovPath(QLatin1String(kScaledCopy));
            if (ImageFileWriter::write(picture.scaled(target, Qt::KeepAspectRatio, Qt::SmoothTransformation), copy))
                path = copy;
            else
                ZovWindowManager::showAlertTips(tr("Set bootlogo Failed!"), 2000);
        }
    }
    runTool(path);
}

// The tool's outcome arrives through its signals; the window answers
// meanwhile behind the busy overlay.
void BootlogoWindow::runTool(const QString &path)
{
    // The process object and its connections are made once and reused; connecting at each run
    // would handle one signal several times. After a timeout m_tool is null, and the next run
    // makes a new one.
    if (!m_tool) {
        m_tool = new QProcess(this);
        connect(m_tool, &QProcess::started, this, [this] { m_toolTimer.start(s_toolFinishMs); });
        // A program that fails to start gives no finished signal, so this error must end the run.
        // A crash does give one and is handled there.
        connect(m_tool, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart) {
                qCWarning(lcSetting) << "BootlogoWindow:" << kBootlogoTool << "did not start:" << m_tool->errorString();
                toolDone(false);
            }
        });
        connect(m_tool, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
                [this](int code, QProcess::ExitStatus status) {
                    if (!m_toolPending)
                        return;   // outcome already shown
                    if (status != QProcess::NormalExit || code != 0)
                        qCWarning(lcSetting) << "BootlogoWindow:" << kBootlogoTool << "ended with" << code
                                             << (status == QProcess::NormalExit ? "" : "(crashed)");
                    toolDone(status == QProcess::NormalExit && code == 0);
                });
    }
    // Set before start(), because toolDone ignores an outcome that arrives while nothing is
    // pending.
    m_toolPending = true;
    if (!m_busy)
        m_busy = new LoadingDlg(this);
    m_busy->setVisible(true);
    m_toolTimer.start(s_toolStartMs);
    m_tool->start(QLatin1String(kBootlogoTool), { path, QStringLiteral("bootlogo") }, QIODevice::ReadWrite);
}

void BootlogoWindow::toolDone(bool ok)
{
    if (!m_toolPending)
        return;
    m_toolPending = false;
    m_toolTimer.stop();
    // Still running means the time limit ended the run. The process is let go and the pointer
    // cleared, so that neither the next run nor the destructor touches it.
    if (m_tool->state() != QProcess::NotRunning) {
        letToolFinish(m_tool, this);
        m_tool = nullptr;
    }
    if (m_busy)
        m_busy->setVisible(false);
    ZovWindowManager::showAlertTips(ok ? tr("Set bootlogo successfully!") : tr("Set bootlogo Failed!"), 2000);
    if (m_leaveAfterTool)
        leaveWindow();
}

// Moves through the list and out of it at the ends. With three rows, next goes 0, 1, 2, then back
// to row 0 while the focus moves on; previous at row 0 moves the focus back. Keys other than the
// arrows are dropped.
void BootlogoWindow::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    const bool previous = key == Qt::Key_Left || key == Qt::Key_Up;
    const bool next = key == Qt::Key_Right || key == Qt::Key_Down;
    if (!previous && !next)
        return;
    auto *view = qobject_cast<QAbstractItemView *>(focusWidget());
    if (!view || !view->model()) {
        ZovMainWindow::keyPressEvent(event);
        return;
    }
    const int rows = view->model()->rowCount();
    const QModelIndex current = view->currentIndex();
    if (rows <= 0 || !current.isValid() || current.row() >= rows)
        return;
    const int row = current.row();
    if (previous) {
        if (row == 0) {
            focusNextPrevChild(false);
            return;
        }
        view->setCurrentIndex(view->model()->index(row - 1, 0));
    } else if (row + 1 < rows) {
        view->setCurrentIndex(view->model()->index(row + 1, 0));
    } else {
        view->setCurrentIndex(view->model()->index(0, 0));
        focusNextPrevChild(true);
    }
}

void BootlogoWindow::onHomeEvent()
{
    leaveWindow();
}

void BootlogoWindow::onBackEvent()
{
    leaveWindow();
}

// The tool writes the unit's boot picture: it is never cut off by leaving;
// the window goes once it has ended.
void BootlogoWindow::leaveWindow()
{
    if (m_toolPending) {
        m_leaveAfterTool = true;
        return;
    }
    // Deletion is deferred because toolDone can call this from inside a signal of m_tool, a child
    // of this window. The static pointer is cleared at once, so that showBootlogoWindow makes a
    // new window instead of showing one about to go.
    deleteLater();
    if (s_bootlogoWindow == this)
        s_bootlogoWindow = nullptr;
}
