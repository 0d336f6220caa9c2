/*
 * Shows the result of a trip: score and average consumption in two circles, a graph of the latest
 * consumption samples and a line of totals, all painted by hand. showWindow stores the data and
 * shows the window, and setRealVisible then takes over input, sets GPIO 34 and starts the
 * auto-close timer. The Back key, the time-out and hideWindow all close through back().
 * m_filtering marks the time between opening and closing, which goes on while another window
 * covers this one.
 */
#include "DrivingScoreWindow.h"

#include "GPIOOperater.h"
#include "ZovApplication.h"

#include <QApplication>
#include <QDebug>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

const QColor kScoreBlue(37, 85, 224);
// Eight steps of 5 fill the axis: 230 / 8 = 28.75. A change to kScoreAxisY or to the maximum of 40
// needs a new value here.
const qreal kScorePxPer5 = 28.75;   // graph: 0 at y = 230, 40 at y = 0
const qreal kScoreStepX = 28.5;
const int kScoreAxisY = 230;
const float kScoreMaxAverage = 40.0f;

// Turns a consumption value into a y in the graph, where y grows downwards: 20 gives 230 - 4 *
// 28.75 = 115. Values outside 0 to 40 are held at the edges, so the curve cannot leave the graph.
qreal scoreGraphY(float value)
{
    if (value <= 0)
        return kScoreAxisY;
    if (value > kScoreMaxAverage)
        return 0;
    return kScoreAxisY - (value / 5.0) * kScorePxPer5;
}

void scorePixelSize(QPainter &painter, int pixels)
{
    QFont font = painter.font();
    font.setPixelSize(pixels);
    painter.setFont(font);
}

} // namespace

DrivingScoreWindow *DrivingScoreWindow::s_instance = nullptr;
// Read whenever the timer is started, so a new value does not alter a time-out that is already
// running.
int DrivingScoreWindow::s_autoCloseMs = 30000;

void DrivingScoreWindow::showWindow(const char *data, int len)
{
    if (!s_instance)
        s_instance = new DrivingScoreWindow;
    s_instance->setDrivingScoreDatas(data, len);
    // While the window is open, setRealVisible does not start the timer again, so it is restarted
    // here. On a first show that is left to setRealVisible.
    if (s_instance->m_filtering)
        s_instance->m_autoClose.start(s_autoCloseMs);   // new data: a fresh time-out
    s_instance->setVisible(true);
    s_instance->update();
}

void DrivingScoreWindow::hideWindow()
{
    if (s_instance)
        s_instance->back();
}

void DrivingScoreWindow::setAutoCloseTimeout(int ms)
{
    s_autoCloseMs = ms;
}

int DrivingScoreWindow::autoCloseTimeout()
{
    return s_autoCloseMs;
}

DrivingScoreWindow::DrivingScoreWindow()
    : ZovMainWindow(AppId)
{
    m_autoClose.setSingleShot(true);
    connect(&m_autoClose, &QTimer::timeout, this, &DrivingScoreWindow::onAutoCloseTimeout);
}

DrivingScoreWindow::~DrivingScoreWindow()
{
    // The window may be destroyed while still open, with its filter installed on the application.
    if (m_filtering)
        qApp->removeEventFilter(this);
    if (s_instance == this)
        s_instance = nullptr;
}

//   D0 score, D1 hard accelerations, D2 hard brakings, D3-D4 distance,
//   D5-D6 average: a non-zero D3 or D5 adds 256; D7.. one sample each.
void DrivingScoreWindow::setDrivingScoreDatas(const char *data, int len)
{
    // At least one sample is required. A shorter frame changes nothing, and showWindow then shows
    // the previous values.
    if (!data || len < 8)
        return;
    // Read as unsigned, since a plain char may be signed and would turn 200 into -56.
    const auto *d = reinterpret_cast<const quint8 *>(data);
    m_score = d[0];
    m_hardAccelerations = d[1];
    m_hardBrakings = d[2];
    // With D3 = 1 and D4 = 44 the distance is 256 + 44 = 300.
    m_tripDistance = quint16(d[4] + (d[3] ? 256 : 0));
    m_avgConsumption = quint16(d[6] + (d[5] ? 256 : 0));
    m_samples.clear();
    for (int k = 7; k < len; ++k)
        m_samples << float(d[k]);
}

float DrivingScoreWindow::getAVGPowerConsumption() const
{
    // The cap holds for the figure in the circle as well as for the dashed line, which it keeps
    // inside the graph: 55 is shown as 40.0.
    return qMin(float(m_avgConsumption), kScoreMaxAverage);
}

// Presses, releases, moves and keys stop here while the window is shown;
// the Back key closes it. A top window (the reversing camera) hides the
// window without closing it: the filter stays, but lets everything pass
// until the window is on screen again.
bool DrivingScoreWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (!isVisible())
        return ZovMainWindow::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Only the first press closes; the auto-repeats of a held key are swallowed without
        // calling back() again.
        if ((key == Qt::Key_Back || key == Qt::Key_Escape) && event->type() == QEvent::KeyPress
            && !static_cast<QKeyEvent *>(event)->isAutoRepeat())
            back();
        return true;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
        return true;
    // Everything else, such as paint and timer events, must go on, because the filter sees the
    // events of the whole application.
    default:
        return ZovMainWindow::eventFilter(watched, event);
    }
}

void DrivingScoreWindow::onLoadUiSkin()
{
    // Drawn light on a dark ground; the painter takes the window's pen.
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(0x0a, 0x0d, 0x14));
    colours.setColor(QPalette::WindowText, Qt::white);
    setPalette(colours);
    // Has the background filled before paintEvent, which draws none itself.
    setAutoFillBackground(true);
}

void DrivingScoreWindow::onHomeEvent()
{
}

void DrivingScoreWindow::onBackEvent()
{
}

void DrivingScoreWindow::setRealVisible(bool visible)
{
    // m_filtering lets the opening and closing steps run once each, however often the same state
    // is requested. The filter and the timer thus stay paired, and GPIO 34 is 0 while open and 1
    // after closing.
    if (visible && !m_filtering) {
        qApp->installEventFilter(this);
        m_filtering = true;
        setGpio34(0);
        m_autoClose.start(s_autoCloseMs);
    } else if (!visible && m_filtering) {
        qApp->removeEventFilter(this);
        m_filtering = false;
        setGpio34(1);
        m_autoClose.stop();
    }
    ZovMainWindow::setRealVisible(visible);
}

void DrivingScoreWindow::onAutoCloseTimeout()
{
    qDebug() << "driving score closed after" << s_autoCloseMs << "ms";
    back();
}

void DrivingScoreWindow::setGpio34(unsigned value)
{
    // The pin object is created at first use and kept. A failed write is only logged, and the
    // window opens or closes all the same.
    if (!m_gpio34)
        m_gpio34.reset(new GPIOOperater(34));
    if (m_gpio34->setValue(value) != 0)
        qDebug() << "gpio34: cannot set" << value;
}

void DrivingScoreWindow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    drawDrivingScore(painter);
    drawDrivingGraph(painter);
}

void DrivingScoreWindow::drawDrivingScore(QPainter &painter)
{
    // Both drawing methods save and restore the painter, so the second one starts from the
    // window's own pen and origin too.
    painter.save();
    const QPen windowPen = painter.pen();
    const QPen blue(kScoreBlue, 8);
    scorePixelSize(painter, 18);
    // Centres a block of 450: two circles of 150 with a gap of 150. In a window 800 wide they
    // start at x = 175 and 475.
    painter.translate((width() - 450) / 2, 90);
    const QTransform first = painter.transform();

    auto circle = [&](const QString &caption, const QString &value, const QString &unit) {
        painter.setPen(blue);
        painter.setBrush(Qt::NoBrush);
        // Corner radii are limited to half the side, so this square comes out as a circle.
        painter.drawRoundedRect(QRectF(0, 0, 150, 150), 150, 150, Qt::AbsoluteSize);
        painter.setPen(windowPen);
        scorePixelSize(painter, 18);
        painter.drawText(QRect(15, 35, 120, 24), Qt::AlignCenter, caption);
        scorePixelSize(painter, 42);
        painter.drawText(QRect(15, 59, 120, 42), Qt::AlignCenter, value);
        scorePixelSize(painter, 18);
        painter.drawText(QRect(15, 101, 120, 24), Qt::AlignCenter, unit);
    };
    circle(QStringLiteral("本次驾驶得分"), QString::number(m_score), QStringLiteral("分"));
    painter.setTransform(first);
    painter.translate(300, 0);
    circle(QStringLiteral("本次平均电耗"), QString::number(double(getAVGPowerConsumption()), 'f', 1),
           QStringLiteral("度/百公里"));
    painter.restore();
}

void DrivingScoreWindow::drawDrivingGraph(QPainter &painter)
{
    painter.save();
    const QPen windowPen = painter.pen();
    // The graph block is 650 wide, and its first 40 pixels are left of the origin for the value
    // labels. All coordinates up to the restore count from the top of the vertical axis.
    painter.translate((width() - 650) / 2 + 40, 260);
    scorePixelSize(painter, 16);

    // The average line.
    const qreal averageY = kScoreAxisY - (getAVGPowerConsumption() / 5.0) * kScorePxPer5;
    QPen dashed(Qt::gray);
    dashed.setStyle(Qt::DashLine);
    painter.setPen(dashed);
    // An average of 15 gives 230 - 3 * 28.75 = 143.75, drawn at 143.
    painter.drawLine(20, int(averageY), 570, int(averageY));
    painter.drawText(585, int(averageY + 5), QStringLiteral("平均"));

    // The last GraphSamples samples, the newest always at the right end.
    const int n = m_samples.size();
    if (n > 0) {
        const int from = n >= GraphSamples ? n - GraphSamples : 0;
        // With too few samples the curve starts further right: three short of GraphSamples means x
        // = 3 * 28.5 = 85.5. The last point therefore has the same x for any number of samples.
        qreal x = n >= GraphSamples ? 0 : (GraphSamples - n) * kScoreStepX;
        QPainterPath curve;
        curve.moveTo(x, scoreGraphY(m_samples.at(from)));
        for (int k = from + 1; k < n; ++k) {
            x += kScoreStepX;
            curve.lineTo(x, scoreGraphY(m_samples.at(k)));
        }
        painter.setPen(QPen(kScoreBlue, 4));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(curve);
    }

    // Axes and arrow heads.
    QPen axis = windowPen;
    axis.setColor(Qt::gray);
    painter.setPen(axis);
    painter.drawLine(0, 0, 0, kScoreAxisY);
    painter.drawLine(0, kScoreAxisY, 570, kScoreAxisY);
    painter.setBrush(Qt::gray);
    const QPointF up[] = { { 0, -2 }, { 5, 5 }, { -5, 5 } };
    painter.drawPolygon(up, 3);
    // The tip lies just past the axis end at 570. The 230 repeats kScoreAxisY and has to change
    // with it.
    const QPointF right[] = { { 572, 230 }, { 565, 235 }, { 565, 225 } };
    painter.drawPolygon(right, 3);
    painter.setBrush(Qt::NoBrush);
    painter.drawText(20, -5, QStringLiteral("能耗"));
    painter.drawText(20, 15, QStringLiteral("KW·h/100km"));

    // Ticks; labels 30, 20, 10 and 0 at the height of their values.
    for (int i = 1; i <= 7; ++i) {
        const int y = int(i * kScorePxPer5);
        painter.drawLine(0, y, i % 2 ? 5 : 10, y);
        // The label belongs to the next tick down, because its box of 57 pixels starts at this
        // tick and centres the text. For i = 1 the box runs from 28 to 85, so 30 is centred at
        // about 57, the height of tick 2.
        const int value = 35 - 5 * i;
        if (value > 29 || value % 10 == 0)
            painter.drawText(QRect(-50, y, 50, 57), Qt::AlignCenter, QString::number(value));
    }
    painter.drawText(QRect(0, kScoreAxisY, 520, 30), Qt::AlignRight | Qt::AlignVCenter,
                     QStringLiteral("近%1km行驶里程").arg(GraphSamples));
    painter.restore();

    // The summary line, in the window's own coordinates.
    painter.save();
    scorePixelSize(painter, 21);
    const QString s1 = QStringLiteral("本次行驶里程[km]: %1").arg(m_tripDistance);
    const QString s2 = QStringLiteral("急刹车[次]: %1").arg(m_hardBrakings);
    const QString s3 = QStringLiteral("急加速[次]: %1").arg(m_hardAccelerations);
    // Measured after the font is set, since the widths depend on it.
    const QFontMetrics metrics(painter.font());
    const int w1 = metrics.horizontalAdvance(s1);
    const int w2 = metrics.horizontalAdvance(s2);
    const int w3 = metrics.horizontalAdvance(s3);
    // 160 is the two gaps of 80 between the three texts, so the line as a whole is centred.
    painter.translate((width() - w1 - w2 - w3 - 160) / 2, 560);
    painter.drawText(0, 0, s1);
    painter.translate(w1 + 80, 0);
    painter.drawText(0, 0, s2);
    painter.translate(w2 + 80, 0);
    painter.drawText(0, 0, s3);
    painter.restore();
}
