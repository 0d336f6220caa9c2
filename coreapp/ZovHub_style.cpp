/*
 * Fills the product tags from the product information, and turns an XML configuration into the
 * application's style sheet, font sizes and focus colour. loadStyleSheetConfig() parses the file
 * and keeps the element for one screen resolution in m_screenElement. The style, font and colour
 * getters read from that element and give their fallbacks while it is null.
 * setApplicationStyleSheet() joins the texts and applies them; loading alone applies nothing.
 */
#include "ZovHub.h"

#include "ZovRoot.h"
#include "ZovWindowManager.h"

#include <QDebug>
#include <QDomNodeList>
#include <QFile>

namespace {

// Hexadecimal pair of a colour text; 0 when it is not hexadecimal.
int hexPair(const QString &text, int from)
{
    bool ok = false;
    // For "#FF8800", from 1 takes "FF" and gives 255, from 3 takes "88" and gives 136.
    const int value = text.mid(from, 2).toInt(&ok, 16);
    return ok ? value : 0;
}

} // namespace

void ZovHub::copyZovProductValues()
{
    // Pairs each product information key with the tag that receives its value. The tags cannot be
    // counted up from the first: APP_TAG_WLAN_TYPE is 0x11021, far from the run 0x10002 to
    // 0x1000F. The product type test below has to follow the loop, which overwrites that tag; a
    // value that is not a number also converts to 0 there and becomes 2.
    QMap<QString, AppTagId> productTags;
    productTags.insert(QStringLiteral("ProductId"), APP_TAG_PRODUCT_ID);
    productTags.insert(QStringLiteral("LauncherName"), APP_TAG_LAUNCHER_NAME);
    productTags.insert(QStringLiteral("ScreenType"), APP_TAG_SCREEN_TYPE);
    productTags.insert(QStringLiteral("McuType"), APP_TAG_MCU_TYPE);
    productTags.insert(QStringLiteral("BlueToothType"), APP_TAG_BLUETOOTH_TYPE);
    productTags.insert(QStringLiteral("RadioType"), APP_TAG_RADIO_TYPE);
    productTags.insert(QStringLiteral("CanType"), APP_TAG_CAN_TYPE);
    productTags.insert(QStringLiteral("SoundType"), APP_TAG_SOUND_TYPE);
    productTags.insert(QStringLiteral("TVType"), APP_TAG_TV_TYPE);
    productTags.insert(QStringLiteral("DVDType"), APP_TAG_DVD_TYPE);
    productTags.insert(QStringLiteral("KeyRedefine"), APP_TAG_KEY_REDEFINE);
    productTags.insert(QStringLiteral("DVRType"), APP_TAG_DVR_TYPE);
    productTags.insert(QStringLiteral("ProductType"), APP_TAG_PRODUCT_TYPE);
    productTags.insert(QStringLiteral("AirluteType"), APP_TAG_AIRLUTE_TYPE);
    productTags.insert(QStringLiteral("WLANType"), APP_TAG_WLAN_TYPE);

    // A key the product information lacks is stored as an empty value.
    for (auto it = productTags.cbegin(); it != productTags.cend(); ++it)
        setTag(it.value(), getZovProductValue(it.key(), QVariant()));

    // No product type counts as a box product.
    if (getTag(APP_TAG_PRODUCT_TYPE).toUInt() == 0)
        setTag(APP_TAG_PRODUCT_TYPE, 2);
}

// Prefers the file of the named resource: "abc" gives DefaultStyleSheet-abc.xml if it exists. The
// general file is returned without a check, as loadStyleSheetConfig() handles a file that does not
// open.
QString ZovHub::styleSheetFilePath(const QString &resourceName)
{
    const QString profile = ZovPath(QStringLiteral("/zovprofile/"));
    // The resource name becomes part of a file name: no folders in it.
    const bool usable = !resourceName.isEmpty() && !resourceName.contains(QLatin1Char('/'));
    if (usable) {
        const QString path = profile + QStringLiteral("DefaultStyleSheet-") + resourceName
                + QStringLiteral(".xml");
        if (QFile::exists(path))
            return path;
    }
    return profile + QStringLiteral("DefaultStyleSheet.xml");
}

void ZovHub::loadStyleSheetConfig(const QString &path)
{
    // Cleared before anything can fail, so a failed load leaves the getters on their fallbacks and
    // not on the previous file.
    m_screenElement = QDomElement();
    m_styleSheetDoc = QDomDocument();

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qDebug("\nopen stylesheet config failed!\n");
        return;
    }
    QString errorMessage;
    int errorLine = 0;
    if (!m_styleSheetDoc.setContent(&file, &errorMessage, &errorLine)) {
        qDebug() << "\nParse stylesheet config failed:" << errorMessage << errorLine << "\n";
        // A parse error can leave a partly built document behind, so it is replaced by an empty
        // one.
        m_styleSheetDoc = QDomDocument();
        return;
    }

    const QString screenName = QStringLiteral("Screen_%1")
            .arg(getSResolutionName(getMostSimilarSRCCode()));
    // The first match is used. Without one m_screenElement stays null even though the file was
    // parsed.
    const QDomNodeList screens = m_styleSheetDoc.elementsByTagName(screenName);
    if (!screens.isEmpty())
        m_screenElement = screens.at(0).toElement();
}

QString ZovHub::findStyleSheetText(const QString &elementName) const
{
    if (m_screenElement.isNull())
        return QString();
    // Searches all descendants, not just direct children. A missing element gives the same empty
    // text as an empty one, so callers can append the result untested.
    const QDomNodeList found = m_screenElement.elementsByTagName(elementName);
    if (found.isEmpty())
        return QString();
    return found.at(0).toElement().text();
}

int ZovHub::getNormalFontSize()
{
    unsigned size = 0;
    if (!m_screenElement.isNull()) {
        bool ok = false;
        size = m_screenElement.attribute(QStringLiteral("fontsize"), QStringLiteral("0")).toUInt(&ok);
        if (!ok)
            size = 0;
    }
    // 0 stands for no element, no attribute or a value that is not an unsigned number; the size
    // then follows the resolution.
    if (size == 0) {
        switch (getMostSimilarSRCCode()) {
        case SRC_1024x600: size = 26; break;
        case SRC_1280x720: size = 30; break;
        case SRC_400x240: size = 12; break;
        default: size = 22; break;
        }
    }
    // The fraction is cut off, not rounded: size 22 at scale 0.75 is 16.5 and gives 16.
    return int(getUIScale() * float(size));
}

int ZovHub::getSubFontSize()
{
    // Works on the already scaled and cut size: 30 gives 22, from 22.5.
    return int(float(getNormalFontSize()) * 0.75f);
}

// Not among the texts that setApplicationStyleSheet() joins, unlike those of the slider, scroll
// bar, check box, radio box and dialog.
QString ZovHub::getDefaultButtonStyleSheet()
{
    return findStyleSheetText(QStringLiteral("ButtonStyleSheet"));
}

QString ZovHub::getDefaultSliderStyleSheet()
{
    return findStyleSheetText(QStringLiteral("SliderStyleSheet"));
}

QString ZovHub::getDefaultScrollBarStyleSheet()
{
    return findStyleSheetText(QStringLiteral("ScrollBarStyleSheet"));
}

QString ZovHub::getDefaultCheckBoxStyleSheet()
{
    return findStyleSheetText(QStringLiteral("CheckBoxStyleSheet"));
}

QString ZovHub::getDefaultRadioBoxStyleSheet()
{
    return findStyleSheetText(QStringLiteral("RadioBoxStyleSheet"));
}

QString ZovHub::getDefaultZovDialogStyleSheet()
{
    return findStyleSheetText(QStringLiteral("ZovDialogStyleSheet"));
}

QColor ZovHub::getFocusBorderColor()
{
    QColor color(255, 136, 0, 255);
    if (m_screenElement.isNull())
        return color;
    const QDomNodeList found = m_screenElement.elementsByTagName(QStringLiteral("FocusStyleSheet"));
    if (found.isEmpty())
        return color;
    // The colour is an attribute of the same element whose text holds the focus rules.
    const QString text = found.at(0).toElement().attribute(QStringLiteral("FocusColor"));
    if (!text.startsWith(QLatin1Char('#')) || text.length() < 7)
        return color;
    // Alpha comes last here, whereas Qt's own nine-character form puts it first: "#00FF0080" gives
    // green 255 and alpha 128. With seven or eight characters alpha stays 255. A pair that is not
    // hexadecimal counts as 0 and does not bring back the default colour.
    color.setRed(hexPair(text, 1));
    color.setGreen(hexPair(text, 3));
    color.setBlue(hexPair(text, 5));
    if (text.length() >= 9)
        color.setAlpha(hexPair(text, 7));
    return color;
}

void ZovHub::setApplicationStyleSheet(bool withFocus)
{
    m_focusHighlight = withFocus;

    QString styleSheet;
    if (!m_screenElement.isNull()
            && !m_screenElement.elementsByTagName(QStringLiteral("WidgetStyleSheet")).isEmpty()) {
        QString widget = findStyleSheetText(QStringLiteral("WidgetStyleSheet"));
        // Matches this exact spelling; "font-size: auto;" with a space would stay as it is.
        widget.replace(QLatin1String("font-size:auto;"),
                       QStringLiteral("font-size:%1px;").arg(getNormalFontSize()));
        styleSheet += widget;
    }
    styleSheet += getDefaultCheckBoxStyleSheet();
    styleSheet += getDefaultRadioBoxStyleSheet();
    styleSheet += getDefaultSliderStyleSheet();
    styleSheet += getDefaultScrollBarStyleSheet();
    styleSheet += getDefaultZovDialogStyleSheet();
    // Added last, because among rules of equal specificity the later one wins.
    if (withFocus) {
        // Only an existing element adds its text.
        styleSheet += findStyleSheetText(QStringLiteral("FocusStyleSheet"));
    }

    setStyleSheet(styleSheet);
    if (m_windowManager)
        m_windowManager->repaint();
}
