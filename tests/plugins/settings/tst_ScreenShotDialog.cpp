#include "FileSizeLimit.h"
#include "FileSystemService.h"
#include "SettingTestRoot.h"
#include "StatusBar.h"
#include "TestHostApp.h"
#include "ZovTestSupport.h"
#include "factory/ScreenShotDialog.h"

#include <QDateTime>
#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QPushButton>
#include <QTest>

// The screenshot bar on the status bar, on the screen of the run
// (ZOV_TEST_SCREEN): where it sits, the folder it picks among the mounted
// disks, the JPEG of the screen it writes, the tip on a nearly full disk and
// without a disk, Close and Back, and the raise timer.

namespace {

// A mounted disk in slot (1, 2 SD; 3.. USB) with one partition folder.
QString mount(int slot)
{
    const QString partition = ZovTest::rootPath(QStringLiteral("/mnt/disk%1/part1/").arg(slot));
    QDir().mkpath(partition);
    FileSystemService::BindDiskMountedDiskPath(DiskDeviceType(slot), partition);
    FileSystemService::BindDiskPartitionPaths(DiskDeviceType(slot), { partition });
    return partition;
}

void unmountAll()
{
    for (int slot = DISK_TYPE_SDISK; slot <= DISK_TYPE_UDISK8; ++slot) {
        FileSystemService::UnBindDiskMountedDiskPath(DiskDeviceType(slot));
        FileSystemService::BindDiskPartitionPaths(DiskDeviceType(slot), {});
    }
    QDir(ZovTest::rootPath(QStringLiteral("/mnt"))).removeRecursively();
}

} // namespace

class tst_ScreenShotDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void geometry();
    void savePath_data();
    void savePath();
    void picture();
    void fullDisk_data();
    void fullDisk();
    void noDisk();
    void closeAndBack();
    void raiseTimer();
    void screenshot();

private:
    QPushButton *button(const char *name) const { return m_bar->findChild<QPushButton *>(QLatin1String(name)); }

    ScreenShotDialog *m_bar = nullptr;
};

void tst_ScreenShotDialog::initTestCase()
{
    QVERIFY(SettingTestRoot::setUpWithStubs());
    QVERIFY(ZovWindowManager::getStatusBar());
    m_bar = new ScreenShotDialog(ZovWindowManager::getStatusBar());
}

void tst_ScreenShotDialog::init()
{
    unmountAll();
    DialogTestScreen::hideTip();
    m_bar->setVisible(true);
}

void tst_ScreenShotDialog::cleanupTestCase()
{
    unmountAll();
}

// The middle 60 % of the status bar.
void tst_ScreenShotDialog::geometry()
{
    const int width = DialogTestScreen::size().width();
    const int barWidth = int(float(width) * 0.6f);
    QCOMPARE(m_bar->geometry(), QRect((width - barWidth) / 2, 0, barWidth, ZovWindowManager::getStatusBarHeight()));
    QCOMPARE(button("btnScreenshot")->text(), QStringLiteral("Screenshot"));
    QCOMPARE(button("btnClose")->text(), QStringLiteral("Close"));
}

void tst_ScreenShotDialog::savePath_data()
{
    QTest::addColumn<QList<int>>("disks");
    QTest::addColumn<int>("blocked");   // slot whose folder is a plain file, 0: none
    QTest::addColumn<int>("chosen");    // 0: none
    QTest::newRow("SD before USB") << QList<int>{ 3, 1 } << 0 << 1;
    QTest::newRow("second SD before USB") << QList<int>{ 4, 2 } << 0 << 2;
    QTest::newRow("USB alone") << QList<int>{ 5 } << 0 << 5;
    QTest::newRow("SD unusable, USB") << QList<int>{ 1, 3 } << 1 << 3;
    QTest::newRow("only an unusable disk") << QList<int>{ 3 } << 3 << 0;
    QTest::newRow("no disk") << QList<int>() << 0 << 0;
}

void tst_ScreenShotDialog::savePath()
{
    QFETCH(QList<int>, disks);
    QFETCH(int, blocked);
    QFETCH(int, chosen);
    QString expected;
    for (int slot : disks) {
        const QString partition = mount(slot);
        if (slot == blocked) {
            QFile file(partition + QStringLiteral("zov_screenshot"));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        if (slot == chosen)
            expected = partition + QStringLiteral("zov_screenshot/");
    }
    QCOMPARE(m_bar->getSavePath(), expected);
    QCOMPARE(DialogTestScreen::tipText(), chosen ? QString() : QStringLiteral("SD card or USB device was not found!"));
    if (chosen)
        QVERIFY(QFileInfo(expected).isDir());
}

// "<ms>.jpg" in the folder, a JPEG of the whole screen, the tip, the bar
// shown again.
void tst_ScreenShotDialog::picture()
{
    const QString folder = mount(DISK_TYPE_UDISK) + QStringLiteral("zov_screenshot/");
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    QTest::mouseClick(button("btnScreenshot"), Qt::LeftButton);
    const qint64 after = QDateTime::currentMSecsSinceEpoch();
    const QStringList files = QDir(folder).entryList(QDir::Files);
    QCOMPARE(files.size(), 1);
    const QString name = files.first();
    QVERIFY2(QRegularExpression(QStringLiteral("^[1-9][0-9]*\\.jpg$")).match(name).hasMatch(), qPrintable(name));
    const qint64 stamp = name.chopped(4).toLongLong();
    QVERIFY(stamp >= before && stamp <= after);
    QImageReader reader(folder + name);
    QCOMPARE(reader.format(), QByteArray("jpeg"));
    const QImage image = reader.read();
    QCOMPARE(image.size(), ZovWindowManager::instance()->size());
    QCOMPARE(DialogTestScreen::tipText(), QStringLiteral("save screenshot successed!"));
    QVERIFY(m_bar->isVisible());
    QVERIFY(m_bar->raiseTimerId() != 0);
}

void tst_ScreenShotDialog::fullDisk_data()
{
    // Room on the disk: part of the picture's size plus extra bytes.
    QTest::addColumn<double>("part");
    QTest::addColumn<int>("extra");
    QTest::addColumn<bool>("saved");
    QTest::newRow("room to spare") << 1.0 << 4096 << true;
    QTest::newRow("just enough") << 1.0 << 0 << true;
    QTest::newRow("100 bytes short") << 1.0 << -100 << false;
    QTest::newRow("5000 bytes short") << 1.0 << -5000 << false;
    QTest::newRow("half the picture") << 0.5 << 0 << false;
}

// A disk that fills before the picture's end: the failure tip and nothing
// left in the folder; with room the whole picture and the success tip.
void tst_ScreenShotDialog::fullDisk()
{
    QFETCH(double, part);
    QFETCH(int, extra);
    QFETCH(bool, saved);
    const QString folder = mount(DISK_TYPE_UDISK) + QStringLiteral("zov_screenshot/");
    // The same screen once with no limit gives the picture's size.
    QTest::mouseClick(button("btnScreenshot"), Qt::LeftButton);
    const QFileInfoList first = QDir(folder).entryInfoList(QDir::Files);
    QCOMPARE(first.size(), 1);
    const qint64 size = first.first().size();
    QVERIFY(QFile::remove(first.first().filePath()));
    DialogTestScreen::hideTip();

    {
        FileSizeLimit limit(rlim_t(qint64(double(size) * part) + extra));
        QTest::mouseClick(button("btnScreenshot"), Qt::LeftButton);
    }
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden);
    QCOMPARE(DialogTestScreen::tipText(),
             saved ? QStringLiteral("save screenshot successed!") : QStringLiteral("save screenshot failed!"));
    if (saved) {
        QCOMPARE(files.size(), 1);
        QCOMPARE(files.first().size(), size);
        QCOMPARE(QImage(files.first().filePath()).size(), ZovWindowManager::instance()->size());
    } else {
        QCOMPARE(files, QFileInfoList());
    }
    QVERIFY(m_bar->isVisible());
}

void tst_ScreenShotDialog::noDisk()
{
    QTest::mouseClick(button("btnScreenshot"), Qt::LeftButton);
    QCOMPARE(DialogTestScreen::tipText(), QStringLiteral("SD card or USB device was not found!"));
    QVERIFY(m_bar->isVisible());
    QVERIFY(!QDir(ZovTest::rootPath(QStringLiteral("/mnt"))).exists());
}

// Close hides it; Back does not.
void tst_ScreenShotDialog::closeAndBack()
{
    QTest::keyClick(m_bar, Qt::Key_Escape);
    m_bar->back();
    QVERIFY(m_bar->isVisible());
    QTest::mouseClick(button("btnClose"), Qt::LeftButton);
    QVERIFY(!m_bar->isVisible());
    QCOMPARE(m_bar->raiseTimerId(), 0);
}

// Raised above a sibling laid over it within the next second; showing it
// again replaces the timer.
void tst_ScreenShotDialog::raiseTimer()
{
    const int first = m_bar->raiseTimerId();
    QVERIFY(first != 0);
    m_bar->setVisible(true);
    QVERIFY(m_bar->raiseTimerId() != 0);
    QWidget cover(m_bar->parentWidget());
    cover.setGeometry(m_bar->geometry());
    cover.show();
    QCOMPARE(m_bar->parentWidget()->children().last(), &cover);
    QTRY_COMPARE_WITH_TIMEOUT(m_bar->parentWidget()->children().last(), static_cast<QObject *>(m_bar), 3000);
}

void tst_ScreenShotDialog::screenshot()
{
    DialogTestScreen::shot(ZovWindowManager::getStatusBar(), QStringLiteral("screenshot-bar"));
}

ZOV_TEST_MAIN(tst_ScreenShotDialog)
#include "tst_ScreenShotDialog.moc"
