/*
 * Paints climate values into a strip 100 pixels high along the bottom of the screen. Two
 * overlapping rows fill the strip, one for the running state and one for off, and
 * setAirConditionEnable shows exactly one of them. The value setters only change labels and
 * background pictures; showing the strip goes through setVisible, which obeys the factory switch
 * read at construction. m_autoMode links the fan setters, and the temperature range applies to
 * numeric values set after it.
 */
#include "AirConditionDlg.h"

#include "Ui_AirConditionDlg.h"
#include "ZovApplication.h"
#include "ZovWindowManager.h"

#include <QFontMetrics>

namespace {

QString directionImage(unsigned char direction)
{
    return direction == 0 ? QStringLiteral("auto.png")
                          : QStringLiteral("dir%1.png").arg(unsigned(direction));
}

} // namespace

AirConditionDlg::AirConditionDlg(QWidget *)
    : ZovDialog(ZovWindowManager::instance(), false)
    , m_ui(new Ui_AirConditionDlg)
{
    m_ui->setupUi(this);
    // Style-sheet backgrounds tile: each image slot is kept to its
    // picture's height (and the off sign to its size) so it shows once.
    m_ui->imgCircMode->setMaximumHeight(52);
    m_ui->imgMode->setMaximumHeight(76);
    m_ui->imgModeRight->setMaximumHeight(76);
    m_ui->imgAirVolume->setMaximumHeight(69);
    m_ui->imgAirOff->setMinimumWidth(35);
    m_ui->imgAirOff->setMaximumSize(35, 35);
    m_autoMode = false;

    const QSize screen = ZovApplication::getAppWindowSize();
    setGeometry(0, screen.height() - 100, screen.width(), 100);

    setAirConditionEnable(false);
    setAutoHideTime(3000, false);
    setHideOnClickOutside(true);
    setPTCModeVisible(false);
    setTemperatureRange(17.0f, 31.0f);
    m_ui->imgModeRight->hide();
    m_ui->modeRightSpace->hide();

    m_ui->horizontalLayoutWidget->setGeometry(0, 0, screen.width(), 100);
    m_ui->horizontalLayoutWidget_2->setGeometry(0, 0, screen.width(), 100);
    m_ui->layoutAirOff->update();

    ZovApplication *app = ZovApplication::instance();
    const int fontSize = app ? app->getNormalFontSize() + 2 : 24;
    const QString tempStyle = QStringLiteral(
            "QLabel{background:rgba(0, 0, 0, 0);color:#FFF;font-size:%1;font-weight:500;}").arg(fontSize);
    m_ui->txtLeftTemp->setStyleSheet(tempStyle);
    m_ui->txtRightTemp->setStyleSheet(tempStyle);
    // A common minimum width helps keep the row from shifting when a short text such as LO
    // replaces a number.
    const int textWidth = QFontMetrics(m_ui->txtLeftTemp->font())
            .boundingRect(QString::fromUtf8("LOHI\u2103")).width();
    m_ui->txtLeftTemp->setMinimumWidth(textWidth);
    m_ui->txtRightTemp->setMinimumWidth(textWidth);

    // Read only here, so a later change of the setting needs a new dialog. With no application
    // object the strip stays enabled; otherwise only the value 1 enables it.
    m_enabled = !app
            || app->getFactorySetting(QStringLiteral("EnableAircondition"), 1).toUInt() == 1;
}

AirConditionDlg::~AirConditionDlg()
{
    delete m_ui;
}

void AirConditionDlg::setVisible(bool visible)
{
    if (m_enabled) {
        ZovDialog::setVisible(visible);
        return;
    }
    // When switched off, requests to show are dropped, yet a strip that is visible can still be
    // hidden.
    if (isVisible())
        ZovDialog::setVisible(false);
}

void AirConditionDlg::setAirConditionEnable(bool enable)
{
    m_ui->horizontalLayoutWidget->setVisible(enable);
    m_ui->horizontalLayoutWidget_2->setVisible(!enable);
}

void AirConditionDlg::setACEnable(bool enable)
{
    m_ui->txtACMode->setStyleSheet(enable ? QStringLiteral("color:#fff") : QString());
}

void AirConditionDlg::setPTCEnable(bool enable)
{
    m_ui->txtPTCMode->setStyleSheet(enable ? QStringLiteral("color:#fff") : QString());
}

void AirConditionDlg::setACVisible(bool visible)
{
    m_ui->txtACMode->setVisible(visible);
}

void AirConditionDlg::setPTCModeVisible(bool visible)
{
    m_ui->txtPTCMode->setVisible(visible);
}

void AirConditionDlg::setCirculationMode(unsigned char mode)
{
    QString name;
    switch (mode) {
    case 0:
        name = QStringLiteral("wai");
        break;
    case 1:
        name = QStringLiteral("nei");
        break;
    case 255:
        name = QStringLiteral("autoxunhuan");
        break;
    default:
        // An unknown mode hides the slot, and the next known mode shows it again.
        m_ui->imgCircMode->hide();
        return;
    }
    m_ui->imgCircMode->setStyleSheet(
            QStringLiteral("#imgCircMode{background-image:url(:/canimages/%1.png)}").arg(name));
    m_ui->imgCircMode->show();
}

void AirConditionDlg::setWindDirectEx(unsigned char direction)
{
    m_ui->imgMode->setStyleSheet(QStringLiteral("#imgMode{background-image:url(:/canimages/%1)}")
                                         .arg(directionImage(direction)));
}

// Translates 0..5 to the picture numbers of setWindDirectEx: 1 becomes 3 and so dir3.png, 3
// becomes 0 and so auto.png. Values above 5 also give auto.png.
void AirConditionDlg::setWindDirect(unsigned char direction)
{
    static const unsigned char map[6] = { 2, 3, 1, 0, 5, 4 };
    setWindDirectEx(direction <= 5 ? map[direction] : 0);
}

void AirConditionDlg::setWindDirectEx_right(unsigned char direction)
{
    m_ui->imgModeRight->setStyleSheet(
            QStringLiteral("#imgModeRight{background-image:url(:/canimages/%1)}")
                    .arg(directionImage(direction)));
    // isHidden reports the picture's own state; isVisible would also be false while the whole
    // strip is hidden. The first call reveals the slot, which stays shown from then on.
    if (m_ui->imgModeRight->isHidden()) {
        m_ui->imgModeRight->show();
        m_ui->modeRightSpace->show();
        m_ui->layoutAirOn->update();
    }
}

void AirConditionDlg::setTemperatureRange(float minimum, float maximum)
{
    m_minTemperature = minimum;
    m_maxTemperature = maximum;
}

// Both limits count as inside the range: with 17 to 31, 16.5 gives LO, 17 and 31 still show as
// numbers, and 31.5 gives HI.
QString AirConditionDlg::temperatureText(float value) const
{
    if (value < m_minTemperature)
        return QStringLiteral("LO");
    if (value > m_maxTemperature)
        return QStringLiteral("HI");
    return QString::number(double(value), 'f', 1) + QString::fromUtf8("\u00b0C");
}

void AirConditionDlg::setTemperature(float left, float right)
{
    m_ui->txtLeftTemp->setText(temperatureText(left));
    m_ui->txtRightTemp->setText(temperatureText(right));
}

// Shows the texts as given; the temperature range is not applied.
void AirConditionDlg::setTemperature(const QString &left, const QString &right)
{
    m_ui->txtLeftTemp->setText(left);
    m_ui->txtRightTemp->setText(right);
}

void AirConditionDlg::setAirVolume(unsigned char level)
{
    QString name;
    // In auto mode the level is ignored, so even 0 sets the auto picture. An accepted call also
    // brings back the picture that setDefrostingMode hid.
    if (m_autoMode || level == 255)
        name = QStringLiteral("fengliangauto.png");
    else if (level >= 1 && level <= 8)
        name = QStringLiteral("fengliang%1.png").arg(unsigned(level));
    else
        return;
    m_ui->imgAirVolume->setStyleSheet(
            QStringLiteral("#imgAirVolume{background-image:url(:/canimages/%1)}").arg(name));
    if (m_ui->imgAirVolume->isHidden())
        m_ui->imgAirVolume->show();
}

void AirConditionDlg::setAutoModeEnable(bool enable)
{
    m_autoMode = enable;
    // Turning auto off leaves the auto picture in place until setAirVolume gets a level from 1 to
    // 8.
    if (enable)
        setAirVolume(255);
}

void AirConditionDlg::setDefrostingMode()
{
    m_ui->imgMode->setStyleSheet(
            QStringLiteral("#imgMode{background-image:url(:/canimages/defrosting.png)}"));
    m_ui->imgAirVolume->hide();
}
