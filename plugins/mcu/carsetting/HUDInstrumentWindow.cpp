/*
 * Shows engine speed, vehicle speed, temperatures, fuel and range as gauges, fed by frames of a
 * box. onRecvProtocol hands a frame to applyHUDInstrumentFrame, which decodes it into m_values,
 * and asks for a repaint if it was taken; paintEvent then draws from m_values and the loaded
 * pictures. The two frame types fill separate members, so the screen combines the latest of each.
 * loadImages has to run before the gauges can appear, because paintEvent leaves out a gauge whose
 * dial picture is null.
 */
#include "HUDInstrumentWindow.h"

#include "RaiseFrame.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace {

enum : quint8 { TypeBody = 0x21, TypeDrive = 0x22 };
// Least lengths, not exact ones: a longer frame is taken and its extra bytes are ignored. Each
// must stay above the highest index its case reads, which is 2 and 18.
enum { DriveLength = 3, BodyLength = 19 };

const char kSkinFolder[] = ":/launcher/";

// Gauge layout in window pixels: dial corners, ring radii.
const int kGaugeLeft = 30;
const int kGaugeTop = 28;
const int kLevelX = 6;
const int kLevelY = 108;
const int kRingOuter = 70;
const int kRingInner = 40;
// Full scale of the two rings. The printed number is not clamped: 9000 rpm fills the ring and
// reads 9.0.
const unsigned kEngineMaximum = 8000;
const unsigned kSpeedMaximum = 240;

// A temperature byte is the temperature plus 40 degrees; 0xFF: unknown.
void applyTemperature(quint8 raw, QString &text, quint8 &level)
{
    if (raw == 0xFF) {
        text = QStringLiteral("--");
        // Any level above 6 makes levelShown false, which drops the whole row: level picture, icon
        // and text.
        level = 255;
        return;
    }
    text = QStringLiteral("%1℃").arg(int(raw) - 40);
    // A raw 130 reads 90℃, and 130 / 215 * 6 = 3.6 is cut to level 3. Level 6 covers 215 to 250;
    // 251 to 254 come out as 7 and get no row.
    level = quint8(float(raw) / 215.0f * 6.0f);
}

// Both limits belong to the lower band: with 2000 and 4000, 2000 is still green, 4000 still amber
// and 4001 red.
QColor bandColor(unsigned value, unsigned green, unsigned amber)
{
    if (value <= green)
        return QColor(0, 250, 0);
    if (value <= amber)
        return QColor(255, 190, 0);
    return QColor(250, 0, 0);
}

// Changes the painter's current font, which then stays for later text, so the drawing code sets
// its size before each text.
void setBoldPixelFont(QPainter &painter, int pixelSize)
{
    QFont font = painter.font();
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Bold);
    painter.setFont(font);
}

// Levels 0..6 have a picture; above that (and before loading) no row.
bool levelShown(quint8 level, const QVector<QPixmap> &images)
{
    return level <= 6 && level < images.size();
}

} // namespace

// Gives 0 to 1: 120 of 240 is 0.5, and anything past the maximum is 1. The zero test keeps the
// division defined.
float get_speed_ratio(unsigned value, unsigned maximum)
{
    if (maximum == 0)
        return 0.0f;
    return float(qMin(value, maximum)) / float(maximum);
}

//   2E 22 N  rpmHi rpmLo kmh ...            sum   (N >= 3)
//   2E 21 N  d0 d1 coolant .. fuel(12) .. rangeHi(15) rangeLo(16) . oil(18) ... sum   (N >= 19)
bool applyHUDInstrumentFrame(const QByteArray &frame, HUDInstrumentValues &values)
{
    const int length = RaiseFrame::dataLength(frame);
    // This check and the length checks below come before any assignment, so a false answer means
    // values is unchanged.
    if (length < 0)
        return false;
    // Index 0 is the first byte after 2E, type and length. The cast matters where char is signed:
    // 0xFF would otherwise read as -1 and miss the comparisons below.
    const auto data = [&frame](int i) { return quint8(frame.at(3 + i)); };
    switch (quint8(frame.at(1))) {
    case TypeDrive: {
        if (length < DriveLength)
            return false;
        // Bytes 0B B8 give 11 * 256 + 184 = 3000. A reading with all bits set is stored as 0, so
        // the gauge rests at its start.
        const unsigned rpm = data(0) * 256u + data(1);
        values.engineSpeed = rpm == 0xFFFF ? 0 : rpm;
        values.vehicleSpeed = data(2) == 0xFF ? 0 : data(2);
        return true;
    }
    case TypeBody: {
        if (length < BodyLength)
            return false;
        applyTemperature(data(2), values.coolantText, values.coolantLevel);
        // Stored as it comes; paintEvent checks it against 100 before using it as a picture index.
        values.fuel = data(12);
        const unsigned range = data(15) * 256u + data(16);
        values.rangeText = range == 0xFFFF ? QStringLiteral("--") : QStringLiteral("%1km").arg(range);
        applyTemperature(data(18), values.oilText, values.oilLevel);
        return true;
    }
    default:
        return false;
    }
}

HUDInstrumentWindow::HUDInstrumentWindow()
    : ZovMainWindow(AppId)
{
    setStatusBarVisible(false);
}

HUDInstrumentWindow::~HUDInstrumentWindow() = default;

void HUDInstrumentWindow::onRecvProtocol(const QByteArray &frame)
{
    // Decoding stands first in the condition so that a hidden window still takes the values and
    // shows current ones at its next paint.
    if (applyHUDInstrumentFrame(frame, m_values) && isVisible())
        update();
}

void HUDInstrumentWindow::onLoadUiSkin()
{
    loadImages(QLatin1String(kSkinFolder));
}

void HUDInstrumentWindow::loadImages(const QString &folder)
{
    // The speed dial stands for the whole set: once it is loaded, later calls return at once. If
    // it failed to load, the next call loads everything again, which is why the lists are cleared
    // before they are filled.
    if (!m_speedDial.isNull())
        return;
    // A picture that cannot be loaded becomes a null pixmap of zero size, which the isNull tests
    // in paintEvent look for.
    const auto load = [&folder](const QString &name) { return QPixmap(folder + name); };
    m_topBackground = load(QStringLiteral("speed_bg_top.png"));
    m_bottomBackground = load(QStringLiteral("speed_bg_bottom.png"));
    m_speedDial = load(QStringLiteral("speed_bk.png"));
    m_engineDial = load(QStringLiteral("engine_speed_bk.png"));
    m_fuelLevels.clear();
    for (int i = 0; i <= 10; ++i)
        m_fuelLevels << load(QStringLiteral("fuel_levl%1.png").arg(i));
    m_fuelIcon = load(QStringLiteral("ic_oil_quantity.png"));
    m_coolantIcon = load(QStringLiteral("ic_water_temperature.png"));
    m_oilIcon = load(QStringLiteral("ic_oil_temperature.png"));
    m_coolantLevels.clear();
    m_oilLevels.clear();
    for (int i = 0; i <= 6; ++i) {
        m_coolantLevels << load(QStringLiteral("water_level%1.png").arg(i));
        m_oilLevels << load(QStringLiteral("oil_level%1.png").arg(i));
    }
}

// A ring sector from 210 degrees clockwise over ratio x 240 degrees, between
// radius 40 and 70 around the gauge centre, fading in towards the outside.
void HUDInstrumentWindow::paintGauge(QPainter &painter, const QRect &rect, float ratio,
                                     const QColor &color) const
{
    // The origin moves to the gauge centre and pen and brush change; restore() undoes this for the
    // drawing that follows.
    painter.save();
    painter.translate(rect.left() + rect.width() / 2, rect.top() + rect.height() / 2);
    QPainterPath arc;
    // Angles run counter-clockwise from three o'clock, so the negative sweep turns clockwise:
    // ratio 0.5 goes from 210 to 90 degrees, straight up, and ratio 1 ends at -30. The path starts
    // at the centre, which makes a pie slice; subtracting the hole leaves the ring.
    arc.arcTo(QRectF(-kRingOuter, -kRingOuter, 2 * kRingOuter, 2 * kRingOuter), 210.0, -240.0 * ratio);
    QPainterPath hole;
    hole.addEllipse(QRectF(-kRingInner, -kRingInner, 2 * kRingInner, 2 * kRingInner));
    QRadialGradient gradient(QPointF(0, 0), kRingOuter);
    QColor clear = color;
    clear.setAlpha(0);
    QColor full = color;
    full.setAlpha(255);
    // Stop 0.5 lies at radius 35, inside the hole, so the ring's inner edge at 40 already has
    // about a seventh of the full alpha.
    gradient.setColorAt(0.5, clear);
    gradient.setColorAt(1.0, full);
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawPath(arc.subtracted(hole));
    painter.restore();
}

void HUDInstrumentWindow::paintNumber(QPainter &painter, const QRect &rect, const QString &number,
                                      const QString &unit) const
{
    painter.setPen(QPen(QColor(255, 255, 255), 1));
    setBoldPixelFont(painter, 20);
    painter.drawText(rect, Qt::AlignCenter, number);
    setBoldPixelFont(painter, 12);
    // Moving the rectangle up by 24 pixels puts the unit's bottom edge that far above the gauge's,
    // under the centred number.
    painter.drawText(rect.translated(0, -24), Qt::AlignHCenter | Qt::AlignBottom, unit);
    // Clears any transform on the painter, so one set by a caller would not survive this call. Pen
    // and font stay changed too.
    painter.resetTransform();
}

void HUDInstrumentWindow::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    const int w = width();
    const int h = height();
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    painter.setPen(QPen(QColor(255, 255, 255), 1));

    // Backgrounds.
    if (!m_topBackground.isNull())
        painter.drawPixmap(0, 0, m_topBackground);
    if (!m_bottomBackground.isNull())
        painter.drawPixmap(0, h - m_bottomBackground.height(), m_bottomBackground);

    // Both gauges take their size from the speed dial picture; the engine dial is scaled into a
    // rectangle of that size.
    const int dw = m_speedDial.width();
    const int dh = m_speedDial.height();

    // Engine speed, with the coolant row on its left.
    if (!m_engineDial.isNull()) {
        const QRect gauge(kGaugeLeft, kGaugeTop, dw, dh);
        if (levelShown(m_values.coolantLevel, m_coolantLevels)) {
            painter.drawPixmap(kLevelX, kLevelY, m_coolantLevels.at(m_values.coolantLevel));
            // Measured on picture 0 whatever level is shown, so the icon keeps its place as the
            // temperature changes.
            const QPoint icon(m_coolantLevels.at(0).width() + kLevelX, dh + kGaugeTop);
            painter.drawPixmap(icon, m_coolantIcon);
            setBoldPixelFont(painter, 16);
            painter.setPen(QPen(QColor(255, 255, 255), 1));
            painter.drawText(QRect(icon.x() + m_coolantIcon.width() + 10, icon.y(), 100, m_coolantIcon.height()),
                             Qt::AlignLeft | Qt::AlignVCenter, m_values.coolantText);
        }
        paintGauge(painter, gauge, get_speed_ratio(m_values.engineSpeed, kEngineMaximum),
                   bandColor(m_values.engineSpeed, 2000, 4000));
        // The dial picture goes over the ring and the number over both, so these three calls have
        // to keep their order.
        painter.drawPixmap(gauge, m_engineDial);
        paintNumber(painter, gauge, QString::number(m_values.engineSpeed / 1000.0, 'f', 1),
                    QStringLiteral("x1000rpm"));
    }

    // Vehicle speed, with the oil row on its right.
    if (!m_speedDial.isNull()) {
        // Mirrors the engine gauge: a window 1024 wide with a dial 200 wide puts the left edge at
        // 1024 - 30 - 200 = 794.
        const QRect gauge(w - kGaugeLeft - dw, kGaugeTop, dw, dh);
        if (levelShown(m_values.oilLevel, m_oilLevels)) {
            const int w0 = m_oilLevels.at(0).width();
            painter.drawPixmap(w - kLevelX - w0, kLevelY, m_oilLevels.at(m_values.oilLevel));
            const QPoint icon(w - kLevelX - w0 - m_oilIcon.width(), dh + kGaugeTop);
            painter.drawPixmap(icon, m_oilIcon);
            setBoldPixelFont(painter, 16);
            painter.setPen(QPen(QColor(255, 255, 255), 1));
            // Right-aligned in a 100-pixel box that ends 10 pixels before the icon, so a longer
            // text grows to the left.
            painter.drawText(QRect(icon.x() - 10 - 100, icon.y(), 100, m_oilIcon.height()),
                             Qt::AlignRight | Qt::AlignVCenter, m_values.oilText);
        }
        paintGauge(painter, gauge, get_speed_ratio(m_values.vehicleSpeed, kSpeedMaximum),
                   bandColor(m_values.vehicleSpeed, 80, 160));
        painter.drawPixmap(gauge, m_speedDial);
        paintNumber(painter, gauge, QString::number(m_values.vehicleSpeed), QStringLiteral("km/h"));
    }

    // Fuel and range in the middle.
    if (m_values.fuel <= 100 && m_fuelLevels.size() == 11 && !m_fuelLevels.at(0).isNull()
        && !m_fuelLevels.at(10).isNull() && !m_speedDial.isNull()) {
        const int fw = m_fuelLevels.at(0).width();
        const int fh = m_fuelLevels.at(0).height();
        const int x = (w - fw) / 2;
        const int y = (dh - fh) / 2 + 30;
        // The condition above limits fuel to 100, which keeps the index within the eleven
        // pictures: 57 picks picture 5, and only 100 picks picture 10.
        painter.drawPixmap(QRect(x, y, fw, fh), m_fuelLevels.at(m_values.fuel / 10));
        // The range text belongs to this block, so it is left out when the icon is null or the
        // fuel value is above 100.
        if (!m_fuelIcon.isNull()) {
            painter.drawPixmap(x - m_fuelIcon.width(), y + fh + 9, m_fuelIcon);
            setBoldPixelFont(painter, 12);
            painter.setPen(QPen(QColor(255, 255, 255), 1));
            painter.drawText(QRect(x, y + fh + 9, fw + m_fuelIcon.width(), m_fuelIcon.height()),
                             Qt::AlignCenter, m_values.rangeText);
        }
    }
}
