#include "DialogTestScreen.h"
#include "HubTestHelpers.h"

#include "ZovChooseDialog.h"
#include "ZovFramebuffer.h"
#include "ZovWindowManager.h"

#include <QImage>
#include <QLabel>
#include <QPushButton>

#include <cstdlib>

// The question dialog in the colours of the style sheet the demo writes, as
// the main program applies it: its question and button texts stand out from
// what lies right behind them.
using namespace HubTest;

namespace {

bool prepareRoot()
{
    return ZovTest::writeFile(QStringLiteral("/data/zovcfg/ZovProductInfo.ini"),
                              "LauncherName=Launcher\nProductId=ZX-800\nProductType=1\n")
            && ZovTest::writeFile(QStringLiteral("/dev/fb0"), QByteArray());
}

int luminance(QRgb pixel)
{
    return (qRed(pixel) * 2126 + qGreen(pixel) * 7152 + qBlue(pixel) * 722) / 10000;
}

// The largest luminance difference inside rect from the rect's most common
// luminance, the background behind the text.
int contrast(const QImage &image, const QRect &rect)
{
    int counts[256] = {};
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x)
            ++counts[luminance(image.pixel(x, y))];
    }
    int background = 0;
    for (int value = 1; value < 256; ++value) {
        if (counts[value] > counts[background])
            background = value;
    }
    int most = 0;
    for (int value = 0; value < 256; ++value) {
        if (counts[value])
            most = qMax(most, std::abs(value - background));
    }
    return most;
}

} // namespace

class tst_DemoDialogStyle : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void textsStandOut_data();
    void textsStandOut();
};

void tst_DemoDialogStyle::initTestCase()
{
    const QString demo = ZovTest::rootPath(QStringLiteral("/demo-root"));
    int exitCode = -1;
    QByteArray output;
    QByteArray errors;
    QVERIFY(ZovTest::prepareDemoRoot(demo, {}, &exitCode, &output, &errors));
    QVERIFY2(exitCode == 0, errors.constData());
    hub()->loadStyleSheetConfig(demo + QStringLiteral("/zovprofile/DefaultStyleSheet.xml"));
    hub()->setApplicationStyleSheet(false);

    ZovWindowManager *manager = ZovWindowManager::instance();
    manager->show();
    QVERIFY(QTest::qWaitForWindowExposed(manager));
}

void tst_DemoDialogStyle::textsStandOut_data()
{
    QTest::addColumn<QString>("widget");

    QTest::newRow("question") << "labTips";
    QTest::newRow("ok") << "btnOk";
    QTest::newRow("cancel") << "btnCancel";
}

void tst_DemoDialogStyle::textsStandOut()
{
    QFETCH(QString, widget);

    ZovWindowManager *screen = ZovWindowManager::instance();
    ZovChooseDialog dialog(screen);
    dialog.setTipsText(QStringLiteral("Copy the update on this disk into the system?"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The screen, with whatever lies behind the dialog.
    const QImage image = screen->grab().toImage();
    DialogTestScreen::shot(screen, QStringLiteral("demo-choose-dialog"));

    QWidget *child = dialog.findChild<QWidget *>(widget);
    QVERIFY(child);
    QRect area(child->mapTo(screen, QPoint()), child->size());
    // A button's text sits in its middle, away from its edges.
    if (qobject_cast<QPushButton *>(child))
        area.adjust(area.width() / 5, area.height() / 4, -area.width() / 5, -area.height() / 4);
    const int measured = contrast(image, area);
    QVERIFY2(measured >= 100, qPrintable(QStringLiteral("contrast %1").arg(measured)));
}

int main(int argc, char **argv)
{
    SetFramebufferSizeQuery(DialogTestScreen::query);
    return HubTest::runHubTests<tst_DemoDialogStyle>(argc, argv, prepareRoot);
}

#include "tst_DemoDialogStyle.moc"
