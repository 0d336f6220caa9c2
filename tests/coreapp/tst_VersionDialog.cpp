#include "HubTestHelpers.h"

#include "SystemHelpers.h"
#include "ZovFramebuffer.h"
#include "ZovWindowManager.h"

#include <QAbstractItemModel>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <functional>

// The version dialog, opened by the show request for app 202 as any app
// sends it, running in the main program's own modal loop.
using namespace HubTest;

namespace {

bool prepareRoot()
{
    bool ok = ZovTest::writeFile(QStringLiteral("/data/zovcfg/ZovProductInfo.ini"),
                                 "LauncherName=Launcher\nProductId=ZX-800\nProductType=1\n"
                                 "McuType=3\nBlueToothType=5\nRadioType=1\nCanType=2\n"
                                 "SoundType=0\nTVType=0\nDVDType=0\n");
    // The product's colours for dialogs, as a unit's style sheet gives them.
    ok = ok && ZovTest::writeFile(QStringLiteral("/zovprofile/DefaultStyleSheet.xml"),
            "<StyleSheets><Screen_800x480 fontsize=\"28\"><WidgetStyleSheet>"
            "#VersionDialog QLabel,#VersionDialog QListView{color:#f0f0f0;}"
            "#VersionDialog QListView{background-color:#1d3557;border:none;}"
            "</WidgetStyleSheet>"
            "<ZovDialogStyleSheet>ZovDialog{background:#1d3557;}</ZovDialogStyleSheet>"
            "</Screen_800x480></StyleSheets>");
    // The 800x480 screen the form is drawn for.
    ok = ok && ZovTest::writeFile(QStringLiteral("/dev/fb0"), QByteArray());
    for (const char *name : { "Launcher", "Setting" })
        ok = ok && ZovTest::installPlugin(QLatin1String(name));
    return ok;
}

bool screenQuery(int, int *width, int *height)
{
    *width = 800;
    *height = 480;
    return true;
}

// What the test saw of one showing of the dialog.
struct Showing {
    QPointer<QWidget> dialog;
    bool visibleAtFirstPaint = false;
    int linesAtFirstPaint = -1;
    QStringList lines;
    bool closedByTest = true;   // false: the fallback had to end the loop
};

QAbstractItemModel *linesModel(QWidget *dialog)
{
    QListView *list = dialog ? dialog->findChild<QListView *>(QStringLiteral("listView")) : nullptr;
    return list ? list->model() : nullptr;
}

QStringList modelLines(QWidget *dialog)
{
    QStringList lines;
    if (QAbstractItemModel *model = linesModel(dialog)) {
        for (int row = 0; row < model->rowCount(); ++row)
            lines << model->index(row, 0).data().toString();
    }
    return lines;
}

// Watches the application for the version dialog: notes its first paint and,
// once its lines are there, hands it to the closing step.
class DialogWatcher : public QObject
{
public:
    DialogWatcher(Showing &showing, std::function<void(QWidget *)> close)
        : m_showing(showing), m_close(std::move(close))
    {
        qApp->installEventFilter(this);
    }
    ~DialogWatcher() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!watched->isWidgetType() || !watched->inherits("VersionDialog"))
            return false;
        QWidget *dialog = static_cast<QWidget *>(watched);
        if (event->type() == QEvent::Show && !m_showing.dialog) {
            m_showing.dialog = dialog;
            QTimer::singleShot(0, dialog, [this, dialog] { drive(dialog); });
        } else if (event->type() == QEvent::Paint && m_showing.linesAtFirstPaint < 0) {
            m_showing.visibleAtFirstPaint = dialog->isVisible();
            QAbstractItemModel *model = linesModel(dialog);
            m_showing.linesAtFirstPaint = model ? model->rowCount() : -1;
        }
        return false;
    }

private:
    void drive(QWidget *dialog)
    {
        QPointer<QWidget> guard(dialog);
        const bool filled =
                QTest::qWaitFor([&] { return guard && modelLines(guard).size() == 4; }, 30000);
        if (!guard)
            return;
        if (!filled)
            qWarning("the version lines did not come");
        m_showing.lines = modelLines(guard);
        m_close(guard);
        // The loop ends once this step returns; never leave the test stuck
        // in it when the closing did not work.
        QTimer::singleShot(30000, guard, [this, guard] {
            if (guard && guard->isVisible()) {
                m_showing.closedByTest = false;
                QMetaObject::invokeMethod(guard, "reject");
            }
        });
    }

    Showing &m_showing;
    std::function<void(QWidget *)> m_close;
};

void clickButton(QWidget *dialog)
{
    QPushButton *button = dialog->findChild<QPushButton *>(QStringLiteral("pushButton"));
    if (button)
        QTest::mouseClick(button, Qt::LeftButton);
}

// Opens the dialog the way apps do and returns once its loop has ended.
Showing showDialog(const std::function<void(QWidget *)> &close = clickButton)
{
    Showing showing;
    DialogWatcher watcher(showing, close);
    showApp(APP_ID_VERSION, APP_ID_SETTING);
    return showing;
}

QString line(const Showing &showing, int row)
{
    return showing.lines.value(row);
}

} // namespace

class tst_VersionDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void showsThenFillsLines();
    void systemVersion_data();
    void systemVersion();
    void mcuVersion_data();
    void mcuVersion();
    void productId_data();
    void productId();
    void closes_data();
    void closes();
};

void tst_VersionDialog::initTestCase()
{
    hub()->onFirstInit();
    hub()->onSecondInit();
    // Touches and keys reach widgets once the start-up input delay is over.
    QVERIFY(QTest::qWaitFor([] { return hub()->isInputEnabled(); }, 30000));
    ZovWindowManager *manager = ZovWindowManager::instance();
    if (!manager->isVisible())
        manager->show();
    QVERIFY(QTest::qWaitForWindowExposed(manager));
}

void tst_VersionDialog::init()
{
    QVERIFY(ZovTest::writeFile(QStringLiteral("/proc/sys/kernel/version"),
                               "#12 Mon Oct 17 10:20:30 CST 2022\n"));
    QVERIFY(ZovTest::writeFile(QStringLiteral("/tmp/mcu_version"), "MCU_V2.05\n"));
    hub()->setTag(APP_TAG_PRODUCT_ID, QStringLiteral("ZX-800"));
}

// The dialog is painted at once with an empty list; the four lines follow.
void tst_VersionDialog::showsThenFillsLines()
{
    const Showing showing = showDialog([](QWidget *dialog) {
        // For a person to look at: the dialog over the launcher.
        const QString dir = qEnvironmentVariable("ZOV_SHOT_DIR");
        if (!dir.isEmpty()) {
            QDir().mkpath(dir);
            const QSize screen = ZovApplication::getScreenSize();
            ZovWindowManager::instance()->grab().save(
                    QStringLiteral("%1/version-dialog-%2x%3.png")
                            .arg(dir).arg(screen.width()).arg(screen.height()));
        }
        clickButton(dialog);
    });

    QVERIFY(showing.visibleAtFirstPaint);
    QCOMPARE(showing.linesAtFirstPaint, 0);
    QCOMPARE(showing.lines,
             QStringList({ QStringLiteral("App Version : ZX-800 ") + GetAppVersionString(),
                           QStringLiteral("Hardware Info : 01-0003-05-01-02-00-00-00"),
                           QStringLiteral("System Version : 2022-10-17"),
                           QStringLiteral("MCU Version : MCU_V2.05") }));
    QVERIFY(showing.closedByTest);
    QVERIFY(showing.dialog.isNull());
}

void tst_VersionDialog::systemVersion_data()
{
    QTest::addColumn<QByteArray>("kernel");   // null: no file
    QTest::addColumn<QString>("shown");

    QTest::newRow("build number and CST") << QByteArray("#12 Mon Oct 17 10:20:30 CST 2022\n")
                                          << "2022-10-17";
    QTest::newRow("UTC, one-digit day") << QByteArray("#1 Tue Mar 5 08:00:00 UTC 2019\n")
                                        << "2019-03-05";
    // Qt 5's text-date parser skips the words before the weekday.
    QTest::newRow("SMP PREEMPT") << QByteArray("#12 SMP PREEMPT Mon Oct 17 10:20:30 CST 2022\n")
                                 << "2022-10-17";
    QTest::newRow("no build number") << QByteArray("Mon Oct 17 10:20:30 2022\n") << "2022-10-17";
    QTest::newRow("no date") << QByteArray("#12 SMP PREEMPT\n") << "";
    QTest::newRow("garbage") << QByteArray("\x01\xff garbage \x7f") << "";
    QTest::newRow("empty file") << QByteArray("") << "";
    QTest::newRow("no file") << QByteArray() << "";
}

void tst_VersionDialog::systemVersion()
{
    QFETCH(QByteArray, kernel);
    QFETCH(QString, shown);

    if (kernel.isNull())
        QFile::remove(ZovTest::rootPath(QStringLiteral("/proc/sys/kernel/version")));
    else
        QVERIFY(ZovTest::writeFile(QStringLiteral("/proc/sys/kernel/version"), kernel));

    const Showing showing = showDialog();
    QCOMPARE(line(showing, 2), QStringLiteral("System Version : ") + shown);
    QCOMPARE(line(showing, 3), QStringLiteral("MCU Version : MCU_V2.05"));
}

void tst_VersionDialog::mcuVersion_data()
{
    QTest::addColumn<QByteArray>("file");   // null: no file
    QTest::addColumn<QString>("shown");

    QTest::newRow("line end") << QByteArray("MCU_V2.05\n") << "MCU_V2.05";
    QTest::newRow("CR LF and blanks") << QByteArray("  ORV25-1.3\r\n") << "ORV25-1.3";
    QTest::newRow("no line end") << QByteArray("1.0") << "1.0";
    QTest::newRow("empty") << QByteArray("") << "";
    QTest::newRow("no file") << QByteArray() << "";
}

void tst_VersionDialog::mcuVersion()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, shown);

    if (file.isNull())
        QFile::remove(ZovTest::rootPath(QStringLiteral("/tmp/mcu_version")));
    else
        QVERIFY(ZovTest::writeFile(QStringLiteral("/tmp/mcu_version"), file));

    const Showing showing = showDialog();
    QCOMPARE(showing.lines.size(), 4);
    QCOMPARE(line(showing, 3), QStringLiteral("MCU Version : ") + shown);
}

void tst_VersionDialog::productId_data()
{
    QTest::addColumn<QVariant>("productId");
    QTest::addColumn<QString>("prefix");

    QTest::newRow("product id") << QVariant(QStringLiteral("ZX-800")) << "App Version : ZX-800 ";
    // A product without ProductId stores an empty value.
    QTest::newRow("no product id") << QVariant() << "App Version :  ";
}

void tst_VersionDialog::productId()
{
    QFETCH(QVariant, productId);
    QFETCH(QString, prefix);

    hub()->setTag(APP_TAG_PRODUCT_ID, productId);
    const Showing showing = showDialog();
    QCOMPARE(line(showing, 0), prefix + GetAppVersionString());
}

void tst_VersionDialog::closes_data()
{
    QTest::addColumn<QString>("how");

    QTest::newRow("close button") << "button";
    QTest::newRow("touch outside") << "outside";
    QTest::newRow("back key") << "back";
}

// However it closes, the loop ends and the main program destroys the dialog;
// a second request opens a new one.
void tst_VersionDialog::closes()
{
    QFETCH(QString, how);

    const auto close = [how](QWidget *dialog) {
        if (how == QLatin1String("button")) {
            clickButton(dialog);
        } else if (how == QLatin1String("outside")) {
            // A touch on the screen beside the centred dialog.
            QWindow *screen = ZovWindowManager::instance()->windowHandle();
            QTest::mousePress(screen, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
            QTest::mouseRelease(screen, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
        } else {
            QTest::keyClick(dialog, Qt::Key_Escape);
        }
    };
    const Showing first = showDialog(close);
    QVERIFY(first.closedByTest);
    QVERIFY(first.dialog.isNull());
    QCOMPARE(first.lines.size(), 4);

    // A touch inside does not close it.
    bool openAfterInsideTouch = false;
    const Showing second = showDialog([&openAfterInsideTouch](QWidget *dialog) {
        QTest::mouseClick(dialog, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
        openAfterInsideTouch = dialog->isVisible();
        clickButton(dialog);
    });
    QVERIFY(openAfterInsideTouch);
    QVERIFY(second.closedByTest);
    QVERIFY(second.dialog.isNull());
}

int main(int argc, char **argv)
{
    SetFramebufferSizeQuery(screenQuery);
    return HubTest::runHubTests<tst_VersionDialog>(argc, argv, prepareRoot);
}

#include "tst_VersionDialog.moc"
