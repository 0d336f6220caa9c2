/*
 * Runs ts_calibrate as a child process and mirrors its progress on a full-screen dialog. Showing
 * the dialog starts the tool and then suspends this program's touch input; the tool's output lines
 * move the crosshair. A success line, or the end of the tool without one, restores touch, asks the
 * application to close the calibration screen and hides the dialog. Two flags keep this in step:
 * m_runActive lets a run end only once, and m_touchClosed pairs each closing of touch with one
 * opening.
 */
#include "CalibrateDialog.h"

#include "AppIdDefine.h"
#include "SystemHelpers.h"
#include "TiedProcess.h"
#include "ZovApplication.h"
#include "ZovEvent.h"
#include "ZovWindowManager.h"
#include "ZovWindowSystem.h"

#include <QDebug>
#include <QPainter>

namespace {

// A line longer than this without a line break is not the tool's: dropped.
constexpr qint64 kMaxLine = 4096;

// The decimal number after the prefix; false when there is none.
bool coordinate(const QString &line, int prefixLength, int &value)
{
    // For "cursor:x=120" the prefix is 9 characters long, which leaves "120". On a failed parse
    // the old value stays, so a damaged line does not move the cross.
    bool ok = false;
    const int number = line.mid(prefixLength).trimmed().toInt(&ok, 10);
    if (ok)
        value = number;
    return ok;
}

} // namespace

CalibrateDialog::CalibrateDialog(QWidget *parent)
    : ZovDialog(parent, false)
    , mScreenSize(ZovApplication::getScreenSize())
{
    // The whole screen, status bar included: the first target lies under it.
    if (parent && parent == ZovWindowManager::existingInstance())
        setParent(parent, windowFlags());
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("CalibrateDialog"));
    setWindowTitle(QStringLiteral("CalibrateDialog"));
    setStyleSheet(QStringLiteral("CalibrateDialog{background-color:#000;border:none;}"));
    resize(800, 480);
    QMetaObject::connectSlotsByName(this);
    resize(mScreenSize);
    move(0, 0);
}

CalibrateDialog::~CalibrateDialog()
{
    // The signals are cut first, so that killing the tool cannot call slots of a dialog being
    // destroyed. The process has no parent object and must be deleted here.
    if (mProcess) {
        disconnect(mProcess, nullptr, this, nullptr);
        if (mProcess->state() != QProcess::NotRunning) {
            mProcess->kill();
            mProcess->waitForFinished(1000);
        }
        delete mProcess;
    }
    openTouch();
}

void CalibrateDialog::setVisible(bool visible)
{
    // Only the change from hidden to shown starts a run; showing a visible dialog again leaves the
    // running tool alone.
    if (visible && !isVisible()) {
        if (!mProcess) {
            mProcess = new TiedProcess;
            // Error output is merged into standard output, so one slot reads both and the standard
            // error slot can stay empty.
            mProcess->setProcessChannelMode(QProcess::MergedChannels);
            connect(mProcess, &QProcess::started, this, &CalibrateDialog::onStarted);
            connect(mProcess, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
                    &CalibrateDialog::onFinished);
            connect(mProcess, &QProcess::errorOccurred, this, &CalibrateDialog::onError);
            connect(mProcess, &QProcess::stateChanged, this, &CalibrateDialog::onStateChanged);
            connect(mProcess, &QProcess::readyReadStandardOutput, this,
                    &CalibrateDialog::onReadyReadStandardOutput);
            connect(mProcess, &QProcess::readyReadStandardError, this,
                    &CalibrateDialog::onReadyReadStandardError);
        }
        qDebug() << "\n\nStart Touch Calibrate\n\n";
        // A tool left from an earlier run ends here; its end is expected and
        // touch comes back until the new run has the device.
        m_runActive = false;
        if (mProcess->state() != QProcess::NotRunning) {
            // With signals blocked, the old tool's end and its last output do not reach the slots.
            // The previous blocking state is restored before the new start.
            const bool blocked = mProcess->blockSignals(true);
            mProcess->terminate();
            if (!mProcess->waitForFinished(1000)) {
                mProcess->kill();
                mProcess->waitForFinished(1000);
            }
            mProcess->blockSignals(blocked);
        }
        openTouch();
        mCrossX = 50;
        mCrossY = 50;
        mProcess->start(QStringLiteral("ts_calibrate"), { QStringLiteral("hidegui") }, QIODevice::ReadWrite);
        // m_runActive is still false here, so an error signal from a failed start does nothing in
        // endRun. This branch sends the close request itself and returns before the dialog is
        // shown.
        if (!mProcess->waitForStarted(1000)) {
            // Still starting after the wait: never left to run with no screen.
            if (mProcess->state() != QProcess::NotRunning) {
                mProcess->kill();
                mProcess->waitForFinished(1000);
            }
            sendCloseRequest();
            return;
        }
        // Touch is given up only after the tool is known to have started, so a failed start leaves
        // it working.
        m_runActive = true;
        closeTouch();
    }
    ZovDialog::setVisible(visible);
}

void CalibrateDialog::onStarted()
{
    qDebug() << "onStarted";
}

void CalibrateDialog::onFinished(int exitCode, QProcess::ExitStatus exitStatus)
{
    qDebug() << "onFinished" << exitCode << exitStatus;
    endRun();
}

void CalibrateDialog::onError(QProcess::ProcessError error)
{
    qDebug() << "onError" << error;
    // A wait that timed out says nothing about the tool itself.
    if (error != QProcess::Timedout)
        endRun();
}

void CalibrateDialog::onStateChanged(QProcess::ProcessState state)
{
    Q_UNUSED(state)
}

void CalibrateDialog::onReadyReadStandardOutput()
{
    if (!mProcess)
        return;
    for (;;) {
        if (!mProcess->canReadLine()) {
            // A partial line stays buffered until its newline arrives: 4096 pending bytes are
            // kept, 4097 without a newline are thrown away.
            if (mProcess->bytesAvailable() > kMaxLine)
                mProcess->readAll();
            return;
        }
        QByteArray bytes = mProcess->readLine();
        // Cutting at a NUL byte keeps whatever follows it out of the prefix tests and the number.
        const int nul = bytes.indexOf('\0');
        if (nul >= 0)
            bytes.truncate(nul);
        const QString line = QString::fromLatin1(bytes);
        qDebug() << line;
        if (line.startsWith(QLatin1String("cursor:x="))) {
            // X is only stored. The repaint waits for y, so a pair sent as x then y moves the
            // cross once.
            coordinate(line, 9, mCrossX);
        } else if (line.startsWith(QLatin1String("cursor:y="))) {
            if (coordinate(line, 9, mCrossY))
                update();
        } else if (line.startsWith(QLatin1String("Calibration success."))) {
            qDebug() << "\n\nEnd Touch Calibrate\n\n";
            // Cleared before anything else, so the tool's exit after this line is not taken for a
            // failure by endRun.
            m_runActive = false;
            sendCloseRequest();
            RunProgram(QStringLiteral("sync"));
            openTouch();
            setVisible(false);
        }
    }
}

void CalibrateDialog::onReadyReadStandardError()
{
}

// The event is not passed to the base class, so a press does nothing to the dialog.
void CalibrateDialog::mousePressEvent(QMouseEvent *event)
{
    Q_UNUSED(event)
}

void CalibrateDialog::paintEvent(QPaintEvent *event)
{
    ZovDialog::paintEvent(event);
    const int w = mScreenSize.width();
    const int h = mScreenSize.height();

    QPainter painter(this);
    painter.setPen(QPen(QColor(100, 100, 100), 2, Qt::SolidLine));
    painter.drawText(QRect(0, h / 4, w, 30), Qt::AlignCenter, tr("Touch calibration utility"));
    painter.drawText(QRect(0, h / 4 + 30, w, 30), Qt::AlignCenter, tr("Touch crosshair to calibrate"));

    painter.setPen(QPen(Qt::white, 2, Qt::SolidLine));
    // The arms reach 20 pixels each way: a centre of 50,50 draws from 30 to 70 on both axes.
    painter.drawLine(mCrossX - 20, mCrossY, mCrossX + 20, mCrossY);
    painter.drawLine(mCrossX, mCrossY - 20, mCrossX, mCrossY + 20);
}

void CalibrateDialog::sendCloseRequest()
{
    // sendEvent delivers before it returns, which is why the event can live on the stack.
    ZovEvent close(APP_ID_MAIN, APP_ID_MAIN, ZOV_EVENT_NOTIFY);
    close.setParams(APP_NOTIFY_CALIBRATE_HIDE, 0);
    QCoreApplication::sendEvent(ZovApplication::instance(), &close);
}

void CalibrateDialog::closeTouch()
{
    if (m_touchClosed)
        return;
    m_touchClosed = true;
    ZovWindowSystem::closeMouse();
}

void CalibrateDialog::openTouch()
{
    // Touch is reopened only if this dialog closed it, so the calls from several exit paths and
    // the destructor do no harm when repeated.
    if (!m_touchClosed)
        return;
    m_touchClosed = false;
    ZovWindowSystem::openMouse();
}

// The tool ended or failed without reporting success: the screen would stay
// up with touch taken for good, so both are given back.
void CalibrateDialog::endRun()
{
    // A crash raises both an error and a finished signal; the first one ends the run and the
    // second stops here.
    if (!m_runActive)
        return;
    m_runActive = false;
    qDebug() << "touch calibration ended without success";
    openTouch();
    sendCloseRequest();
    setVisible(false);
}
