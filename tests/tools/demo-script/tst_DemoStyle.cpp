/*
 * Checks by pixels that the prepared style sheets leave button labels legible and slider positions
 * visible. initTestCase() prepares a demo root once and keeps the two sheet texts in members,
 * which the tests then only read. Each test row has page() put its widget on a coloured ground
 * under the sheet, shows it and samples colours from a grab of the widget: text by contrast ratio,
 * the slider by image and colour difference.
 */
#include "ZovTestSupport.h"

#include <QApplication>
#include <QDomDocument>
#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QVBoxLayout>

#include <cmath>

// The style sheets scripts/demo.sh --prepare writes for the 800x480 screen,
// applied as the unit's windows apply them: what their buttons and sliders
// look like.
class tst_DemoStyle : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void buttonTextReads_data();
    void buttonTextReads();
    void sliderShowsItsValue_data();
    void sliderShowsItsValue();

private:
    QString m_buttons;
    QString m_sliders;
};

namespace {

// Relative luminance of a colour (sRGB).
double luminance(QRgb rgb)
{
    // Undoes the sRGB gamma of one channel: values up to 10 (10 / 255 = 0.0392) take the linear
    // branch, larger ones the power curve.
    auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) + 0.0722 * channel(qBlue(rgb));
}

double contrast(QRgb a, QRgb b)
{
    // The lighter colour goes on top, so argument order does not matter: black and white give 1.05
    // / 0.05 = 21, equal colours give 1.
    const double la = luminance(a);
    const double lb = luminance(b);
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

int distance(QRgb a, QRgb b)
{
    return qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b));
}

// A page of the given colour holding `child`, the window's style sheet on it.
QWidget *page(const QColor &color, const QString &styleSheet, QWidget *child)
{
    // The caller owns the returned ground; window and child are deleted with it. The child needs
    // its minimum size set beforehand, because the window is sized from it: the 40 extra pixels
    // are the two 20-pixel margins, so a 200x60 button gets a 240x100 window.
    auto *ground = new QWidget;
    ground->setAutoFillBackground(true);
    QPalette palette = ground->palette();
    palette.setColor(QPalette::Window, color);
    ground->setPalette(palette);
    auto *window = new QWidget(ground);
    window->setStyleSheet(styleSheet);
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(20, 20, 20, 20);
    child->setParent(window);
    layout->addWidget(child);
    window->resize(child->minimumSize() + QSize(40, 40));
    ground->resize(window->size());
    return ground;
}

} // namespace

void tst_DemoStyle::initTestCase()
{
    const QString root = ZovTest::rootPath(QStringLiteral("/demo-root"));
    int exitCode = -1;
    QByteArray output;
    QByteArray errors;
    QVERIFY(ZovTest::prepareDemoRoot(root, QStringList(), &exitCode, &output, &errors));
    QVERIFY2(exitCode == 0, errors.constData());

    QFile file(root + QStringLiteral("/zovprofile/DefaultStyleSheet.xml"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QDomDocument doc;
    QVERIFY(doc.setContent(&file));
    const QDomElement screen = doc.elementsByTagName(QStringLiteral("Screen_800x480")).at(0).toElement();
    QVERIFY(!screen.isNull());
    m_buttons = screen.elementsByTagName(QStringLiteral("ButtonStyleSheet")).at(0).toElement().text();
    m_sliders = screen.elementsByTagName(QStringLiteral("SliderStyleSheet")).at(0).toElement().text();
    QVERIFY(!m_buttons.isEmpty());
    QVERIFY(!m_sliders.isEmpty());
}

void tst_DemoStyle::buttonTextReads_data()
{
    QTest::addColumn<QColor>("pageColor");
    QTest::addColumn<QString>("state");

    const QList<QPair<const char *, QColor>> pages{ { "white page", QColor(Qt::white) },
                                                    { "settings page", QColor(0x0b, 0x10, 0x16) },
                                                    { "wallpaper", QColor(0xe0, 0x7a, 0x4a) } };
    for (const auto &p : pages) {
        for (const char *state : { "normal", "checked", "disabled" })
            QTest::addRow("%s, %s", p.first, state) << p.second << QString::fromLatin1(state);
    }
}

// The label stands out from the button's own ground: the text's colour
// against the ground beside it.
void tst_DemoStyle::buttonTextReads()
{
    QFETCH(QColor, pageColor);
    QFETCH(QString, state);

    auto *button = new QPushButton(QStringLiteral("Ok"));
    QFont font = button->font();
    font.setPixelSize(24);
    button->setFont(font);
    button->setMinimumSize(200, 60);
    // Checkable has to come first, because setChecked() does nothing on a button that is not
    // checkable.
    button->setCheckable(state == QLatin1String("checked"));
    button->setChecked(state == QLatin1String("checked"));
    button->setEnabled(state != QLatin1String("disabled"));
    QScopedPointer<QWidget> ground(page(pageColor, m_buttons, button));
    ground->show();
    QVERIFY(QTest::qWaitForWindowExposed(ground.data()));

    const QImage shot = button->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb face = shot.pixel(10, shot.height() / 2);
    QRgb text = face;
    const QRect middle = shot.rect().adjusted(shot.width() / 4, 10, -shot.width() / 4, -10);
    // Takes the pixel farthest from the ground as the text colour, since antialiased glyph edges
    // are blends of the two. A 200x60 grab is searched over x 50 to 149 and y 10 to 49. If no
    // label shows, text stays equal to face and the contrast of 1 fails.
    for (int y = middle.top(); y <= middle.bottom(); ++y) {
        for (int x = middle.left(); x <= middle.right(); ++x) {
            if (distance(shot.pixel(x, y), face) > distance(text, face))
                text = shot.pixel(x, y);
        }
    }
    QVERIFY2(contrast(text, face) >= 3.0,
             qPrintable(QStringLiteral("text %1 on %2").arg(QColor(text).name(), QColor(face).name())));
}

void tst_DemoStyle::sliderShowsItsValue_data()
{
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("value");

    // Each value stays below its maximum: the test also sets value + 1, and a slider clamps to its
    // range, so 40 of 40 would draw the same picture twice.
    QTest::newRow("volume 21 of 40") << 40 << 21;
    QTest::newRow("volume 1 of 32") << 32 << 1;
    QTest::newRow("balance 7 of 14") << 14 << 7;
}

// One step more looks different, and the part before the handle differs
// from the part after it.
void tst_DemoStyle::sliderShowsItsValue()
{
    QFETCH(int, maximum);
    QFETCH(int, value);

    auto *slider = new QSlider(Qt::Horizontal);
    slider->setRange(0, maximum);
    slider->setValue(value);
    slider->setMinimumSize(400, 40);
    QScopedPointer<QWidget> ground(page(QColor(0x0b, 0x10, 0x16), m_sliders, slider));
    ground->show();
    QVERIFY(QTest::qWaitForWindowExposed(ground.data()));

    const QImage at = slider->grab().toImage().convertToFormat(QImage::Format_RGB32);
    slider->setValue(value + 1);
    const QImage next = slider->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QVERIFY(at != next);

    // The maxima are even, so the handle sits exactly halfway. The samples at one fifth and four
    // fifths of the width, x 80 and 320 for 400 pixels, then fall on either side of it.
    slider->setValue(maximum / 2);
    const QImage half = slider->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const int y = half.height() / 2;
    QVERIFY(distance(half.pixel(half.width() / 5, y), half.pixel(half.width() * 4 / 5, y)) > 60);
}

QTEST_MAIN(tst_DemoStyle)

#include "tst_DemoStyle.moc"
