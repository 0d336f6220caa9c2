/*
 * Checks the music player's window against names, sizes, style sheets, pictures and texts worked
 * out from the screen size and product. initTestCase builds what the tests share: a test root, a
 * database listing two songs on a USB disk, and a window playing the first song. Playback is
 * steered through two files: say() appends player replies to one, and commands() reads back what
 * the player was told from the other. The tests run in declaration order on the same window, so
 * those that change the song, play mode or play list visibility put it back before they end.
 */
#include "MediaDatabase.h"
#include "MusicFixtures.h"
#include "PlayListDlg.h"
#include "PlayListItemDelegate.h"
#include "TestHostApp.h"
#include "ZovEvent.h"
#include "ZovFramebuffer.h"
#include "ZovMainWindow.h"
#include "ZovPlugin.h"
#include "ZovRoot.h"
#include "ZovTestSupport.h"
#include "ZovThread.h"
#include "ZovWindowManager.h"

#include <QBoxLayout>
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QToolButton>

#include <functional>

// The real plugin library in both layouts. Runs once per screen and product
// (ctest): ZOV_TEST_SCREEN ("1024x600", 800x480 when unset) is the
// framebuffer's size, ZOV_TEST_RESOURCE the product value "ResourceName".
// With ZOV_SHOT_DIR set, screenshots of the window are written there.

using namespace MusicFixtures;

namespace {

// Has to be final before screenQuery() is first used, since that function reports whatever is
// stored here.
QSize s_screen(800, 480);

// Each rule is written for both object names, because the window is named after its layout and a
// descendant selector matches only below the name it gives.
const char kProductStyle[] =
        "#MelodeckWindow QPushButton,#MelodeckWindow_CarT909 QPushButton,"
        "#MelodeckWindow QToolButton,#MelodeckWindow_CarT909 QToolButton"
        "{border:none;background-color:transparent;color:#f0f0f0;}"
        "#MelodeckWindow QLabel,#MelodeckWindow_CarT909 QLabel{color:#f0f0f0;}";

bool screenQuery(int, int *width, int *height)
{
    *width = s_screen.width();
    *height = s_screen.height();
    return true;
}

// Wraps a callable in a slot, because ZovThread is given its work as an object and a slot name.
// work must be set before the thread starts: calling an empty std::function throws.
class Job : public QObject
{
    Q_OBJECT

public:
    std::function<void()> work;

public slots:
    void run() { work(); }
};

TestHostApp *host()
{
    // The cast is unchecked and relies on the application object being a TestHostApp.
    return static_cast<TestHostApp *>(QCoreApplication::instance());
}

QString rootFile(const QString &name)
{
    return ZovTest::root() + QLatin1Char('/') + name;
}

// Reads the log afresh on each call, so it can be polled by the QTRY macros. A log that does not
// exist yet gives an empty list, which simply keeps them waiting. Empty pieces are dropped because
// text ending in a newline splits into one piece too many: "a\nb\n" gives "a", "b" and "".
QStringList commands()
{
    QFile file(rootFile(QStringLiteral("mplayer-stdin.log")));
    if (!file.open(QIODevice::ReadOnly))
        return QStringList();
    QStringList lines = QString::fromLocal8Bit(file.readAll()).split(QLatin1Char('\n'));
    lines.removeAll(QString());
    return lines;
}

// Appends, so earlier replies stay in place for a reader that is partway through the file. The
// file is closed on return, which flushes the line. A failed QVERIFY leaves only this helper; the
// calling test carries on.
void say(const QByteArray &line)
{
    QFile file(rootFile(QStringLiteral("mplayer-out")));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Append));
    file.write(line + '\n');
}

QByteArray coverPicture()
{
    // A QImage of this kind starts with undefined pixels; the gradient fill covers all of them.
    QImage image(120, 120, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient ground(0, 0, 120, 120);
    ground.setColorAt(0, QColor(0xff, 0x7a, 0x45));
    ground.setColorAt(1, QColor(0x6a, 0x1b, 0x9a));
    p.fillRect(image.rect(), ground);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(255, 255, 255, 70));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(60, 60), 40, 40);
    // Painting has to end before the image is encoded.
    p.end();
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return data;
}

// Searches all descendants by type and name and returns null when nothing matches. The layout
// tests use that null to prove a widget absent; elsewhere the result is dereferenced directly, so
// the name must exist in the layout under test.
template <class T> T *part(QWidget *window, const char *name)
{
    return window->findChild<T *>(QLatin1String(name));
}

} // namespace

class tst_MelodeckLayout : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void formFollowsResourceName();
    void scaledSizes();
    void tabOrder();
    void picturesDrawn();
    void untaggedName();
    void screenshots();
    void retranslate();

private:
    QString shot(const QString &what) const;

    // Taken from the plugin and not owned here; null until initTestCase has shown the app.
    ZovMainWindow *m_window = nullptr;
    bool m_carT909 = false;
    // Factor from the 800x480 base design to the current screen.
    float m_scale = 1.0f;
    // Index 0 is the tagged song and index 1 the untagged one. The play list uses the same order,
    // so these indexes also serve as row numbers.
    QStringList m_songs;
};

void tst_MelodeckLayout::initTestCase()
{
    const QByteArray screen = qgetenv("ZOV_TEST_SCREEN");
    if (!screen.isEmpty()) {
        const QList<QByteArray> wh = screen.split('x');
        QCOMPARE(wh.size(), 2);
        s_screen = QSize(wh[0].toInt(), wh[1].toInt());
    }
    QVERIFY(ZovTest::writeFile(QStringLiteral("/dev/fb0"), QByteArray()));
    // Registered before the first size is asked for; the comparison that follows proves the
    // program sees the test's screen.
    SetFramebufferSizeQuery(screenQuery);
    QCOMPARE(ZovApplication::getScreenSize(), s_screen);
    // The smaller ratio wins, so the scaled design fits both ways: 1024x600 gives min(1.28, 1.25)
    // = 1.25, and 800x480 gives 1.
    m_scale = qMin(s_screen.width() / 800.0f, s_screen.height() / 480.0f);

    QVERIFY(ZovTest::writeFactoryConfigFromEnv());
    const QByteArray resource = qgetenv("ZOV_TEST_RESOURCE");
    // Only this exact value selects the second layout; an unset or different product is expected
    // to show the default one.
    m_carT909 = resource == "Car-T909";
    if (!resource.isEmpty())
        QVERIFY(ZovTest::writeFile(QStringLiteral("/zovprofile/ZovProductInfo.ini"),
                                   "ProductId=" + resource + "\nResourceName=" + resource + "\n"));
    QFile skin(ZovTest::buildPath(ZOV_TEST_STATUSBAR_RCC));
    // QFile::copy needs the target directory to exist.
    QVERIFY(QDir().mkpath(ZovTest::rootPath(QStringLiteral("/zovprofile/resources"))));
    QVERIFY(skin.copy(ZovTest::rootPath(QStringLiteral("/zovprofile/resources/StatusBar.rcc"))));
    QVERIFY(ZovTest::installBuiltPlugin(QStringLiteral("Melodeck")));
    // The product's application style sheet flattens the buttons, so that
    // the window's pictures are all that shows (as in the demo's profile).
    host()->setStyleSheet(QString::fromLatin1(kProductStyle));
    QVERIFY(ZovTest::installPlugin(QStringLiteral("Launcher")));
    host()->setTag(APP_TAG_SOUND_TYPE, 1);
    // PATH is searched from left to right, so the fake player is found before an installed one.
    // This has to happen before the plugin starts its player.
    qputenv("PATH", ZovTest::buildPath(ZOV_FAKE_MPLAYER_DIR).toLocal8Bit() + ':' + qgetenv("PATH"));
    // Opening for writing truncates the file, so replies left by an earlier run cannot reach this
    // one.
    QFile out(rootFile(QStringLiteral("mplayer-out")));
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.close();

    // A USB disk with a tagged song with a cover and an untagged one.
    const QString dir = rootFile(QStringLiteral("media/udisk"));
    QVERIFY(QDir().mkpath(dir));
    m_songs << dir + QStringLiteral("/Moonlight Drive.mp3") << dir + QStringLiteral("/plain tone.wav");
    // The real lengths hardly matter: the times the window shows come from say(), not from the
    // audio.
    QVERIFY(makeAudio(m_songs.at(0), 3));
    QVERIFY(setTexts(m_songs.at(0), QStringLiteral("Moonlight Drive"), QStringLiteral("The Night Riders"),
                     QStringLiteral("Coastal Roads")));
    QVERIFY(addId3Picture(m_songs.at(0), coverPicture()));
    QVERIFY(makeAudio(m_songs.at(1), 1));
    QVERIFY(QDir().mkpath(ZovPath(QStringLiteral("/data/zovcfg"))));
    {
        // The inner block destroys the writing database object, the thread and the job before the
        // plugin is loaded.
        MediaDatabase db(MEDIA_FILE_MUSIC, MediaDatabase::DB_WRITE);
        QStringList names { QStringLiteral("Moonlight Drive.mp3"), QStringLiteral("plain tone.wav") };
        QStringList paths = m_songs;
        ZovThread thread;
        Job job;
        // The lambda refers to locals of this block, so the thread must have finished before they
        // go out of scope; hence the wait.
        job.work = [&] { db.appendMediaList(names, paths, DISK_TYPE_UDISK); };
        thread.connectRunMeoth(&job, SLOT(run()));
        thread.start();
        QVERIFY(thread.wait(30000));
    }
    FileSystemService::Inited();
    // The disk is bound to its path first and then reported as scanned, both before the window
    // exists, so the player finds the disk ready when it starts.
    FileSystemService::BindDiskMountedDiskPath(DISK_TYPE_UDISK, dir);
    FileSystemService::UpdateDiskDeviceScanerStatus(DISK_TYPE_UDISK, DISK_STATUS_SCANNED);

    ZovWindowManager *manager = ZovWindowManager::instance();
    manager->show();
    QVERIFY(QTest::qWaitForWindowExposed(manager));

    // The main program's show request for app 2 loads the library.
    ZovEvent show(APP_ID_LAUNCHER, APP_ID_MUSIC, ZOV_EVENT_SHOW_APP);
    show.setParams(1, 0);
    QVERIFY(host()->dispatchZovEvent(&show));
    QVERIFY(host()->getPlugin(APP_ID_MUSIC));
    m_window = host()->getPlugin(APP_ID_MUSIC)->getMainWindow();
    QVERIFY(m_window);
    QCOMPARE(m_window->metaObject()->className(), "MelodeckWindow");
    QTRY_COMPARE(m_window->getAppRunningState(), int(ZovMainWindow::Foreground));
    // value(0) yields an empty string while the log is empty, so the retry can go on. Nothing has
    // asked for a song, so this also proves that the player starts the first one by itself. The
    // wait is longer than the 5 s default.
    QTRY_COMPARE_WITH_TIMEOUT(commands().value(0), QStringLiteral("loadfile \"%1\"").arg(m_songs.at(0)), 10000);
    say("ANS_LENGTH=215");
    say("ANS_TIME_POSITION=83.0");
    // 83 seconds are 1 minute 23. Waiting for the text proves that both replies were read, and
    // gives the later tests a known position.
    QTRY_COMPARE(part<QLabel>(m_window, "txtPlayedTime")->text(), QStringLiteral("01:23"));
}

// Screen size and layout are part of the name, so runs with other settings do not overwrite each
// other's pictures: "melodeck-1024x600-CarT909-list.png".
QString tst_MelodeckLayout::shot(const QString &what) const
{
    return QStringLiteral("melodeck-%1x%2-%3-%4.png")
            .arg(s_screen.width()).arg(s_screen.height())
            .arg(m_carT909 ? QStringLiteral("CarT909") : QStringLiteral("default"), what);
}

void tst_MelodeckLayout::formFollowsResourceName()
{
    QCOMPARE(m_window->objectName(), m_carT909 ? QStringLiteral("MelodeckWindow_CarT909") : QStringLiteral("MelodeckWindow"));
    // Comparing presence with the layout flag tests both directions: the widget must exist in one
    // layout and be absent from the other.
    QCOMPARE(part<QLabel>(m_window, "txtMusicName") != nullptr, !m_carT909);
    QCOMPARE(part<QPushButton>(m_window, "btnVideo") != nullptr, !m_carT909);
    QCOMPARE(part<QPushButton>(m_window, "btnBtMusic") != nullptr, m_carT909);
    QCOMPARE(part<QWidget>(m_window, "widget1") != nullptr, !m_carT909);
    // The default layout always contains this button, but shows it only when media mode is
    // enabled.
    if (!m_carT909)
        QCOMPARE(part<QPushButton>(m_window, "btnVideo")->isVisible(), ZovTest::factoryConfigHas("EnableMediaMode=1"));
    QCOMPARE(m_window->size(), s_screen);

    const QString sheet = m_window->styleSheet();
    QVERIFY(sheet.startsWith(m_carT909
            ? QStringLiteral("#controlPanel{background:rgba(0, 0, 0, 100);border-top:2px solid rgb(25, 27, 39);}\n")
            : QStringLiteral("#controlPanel{background:rgba(0, 0, 0, 100);border-top:2px solid rgb(100, 156, 215);}\n")));
    QCOMPARE(sheet.contains(QStringLiteral("#btnUSBMusic:checked{border-image:url(:/melodeck/button_h.png)}")), m_carT909);
    QCOMPARE(sheet.contains(QStringLiteral("}\n\n#sliderPlayed{")), !m_carT909);
    QVERIFY(sheet.endsWith(QStringLiteral("#sliderPlayed::handle:horizontal {border-image:none;}")));
    // The counts catch a rule that was added or dropped where the partial comparisons would miss
    // it. They have to be changed together with the style sheet.
    QCOMPARE(sheet.count(QLatin1Char('\n')), m_carT909 ? 26 : 24);
    QCOMPARE(part<QPushButton>(m_window, "btnPause")->styleSheet().split(QLatin1Char('\n')).size(), 6);
    if (m_carT909) {
        auto *usb = part<QPushButton>(m_window, "btnUSBMusic");
        // The current source is shown as checked and cannot be pressed.
        QVERIFY(usb->isChecked() && !usb->isEnabled());
        QCOMPARE(usb->text(), QStringLiteral("多媒体音乐"));
        QCOMPARE(part<QPushButton>(m_window, "btnBtMusic")->text(), QStringLiteral("蓝牙音乐"));
    }
}

void tst_MelodeckLayout::scaledSizes()
{
    const float s = m_scale;
    auto *slider = part<QSlider>(m_window, "sliderPlayed");
    // Pixel sizes are scaled and then cut to whole numbers, not rounded: at 1.25, 32 becomes 40,
    // 110 becomes 137 and 42 becomes 52. The expected values must use the same int() conversion or
    // they differ by one.
    QCOMPARE(slider->height(), int(32 * s));
    // The groove height is the exception: it is written as text and keeps its fraction.
    QCOMPARE(slider->styleSheet(), QStringLiteral("QSlider::groove:horizontal{background:transparent;height:%1px;}")
                                           .arg(s == 1.0f ? QStringLiteral("10") : QString::number(double(10 * s))));
    // A literal value checks the formula above independently.
    if (s_screen == QSize(1024, 600))
        QVERIFY(slider->styleSheet().contains(QStringLiteral("height:12.5px;")));

    auto *panel = part<QWidget>(m_window, "controlPanel");
    QCOMPARE(panel->minimumSize(), QSize(s_screen.width(), int(110 * s)));
    QCOMPARE(panel->layout()->objectName(), QStringLiteral("layoutBottom"));
    QCOMPARE(panel->layout()->spacing(), int(42 * s));
    QCOMPARE(panel->layout()->contentsMargins(), QMargins(int(35 * s), int(20 * s), int(35 * s), int(20 * s)));

    auto *central = m_window->findChild<QWidget *>(QStringLiteral("centralwidget"));
    QCOMPARE(central->layout()->objectName(), QStringLiteral("verticalLayout"));
    const int bar = ZovWindowManager::getStatusBarHeight();
    QVERIFY(bar > 0);
    // The status bar height is added after scaling and is not scaled itself. At 1.25 the default
    // layout has int(12.5) = 12 pixels plus the bar, the other layout just the bar.
    QCOMPARE(central->layout()->contentsMargins().top(), int((m_carT909 ? 0 : 10) * s) + bar);

    auto *cover = part<QLabel>(m_window, "imageCoverBk");
    auto *count = part<QLabel>(m_window, "musicCountAndCover");
    if (m_carT909) {
        // These two sizes are fixed in this layout and do not follow the scale.
        QCOMPARE(cover->size(), QSize(262, 190));
        QCOMPARE(count->size(), QSize(166, 164));
    } else {
        QCOMPARE(cover->size(), QSize(int(213 * s), int(146 * s)));
        QCOMPARE(count->size(), QSize(int(146 * s), int(146 * s)));
        QCOMPARE(cover->layout()->objectName(), QStringLiteral("layoutMusicCountCover"));
    }
    for (const char *name : { "btnInfoName", "btnInfoArt", "btnInfoAlbum" })
        QCOMPARE(part<QToolButton>(m_window, name)->iconSize(), QSize(int(42 * s), int(42 * s)));

    // The play list against the right edge, above the control panel.
    auto *list = m_window->findChild<PlayListDlg *>();
    // The area below the status bar. QRect::right() and bottom() name the last pixel inside, so on
    // 1024x600 they are 1023 and 599; the list, 501 wide, then ends at 599 - 137 = 462.
    const QRect content(0, bar, s_screen.width(), s_screen.height() - bar);
    QCOMPARE(list->geometry().width(), int(400 * s) + 1);
    QCOMPARE(list->geometry().right(), content.right());
    QCOMPARE(list->geometry().top(), content.top());
    QCOMPARE(list->geometry().bottom(), content.bottom() - int(110 * s));
    // Asked with an empty option and index, so the row size must not depend on a song. At 1.25 a
    // row is 501 by 75.
    QCOMPARE(list->itemDelegate()->sizeHint(QStyleOptionViewItem(), QModelIndex()),
             QSize(int(400 * s) + 1, int(60 * s)));
}

void tst_MelodeckLayout::tabOrder()
{
    // The expected order, starting at the slider; the video button belongs to the default layout
    // only.
    QStringList chain { QStringLiteral("sliderPlayed"), QStringLiteral("btnPlayMode"), QStringLiteral("btnPre"),
                        QStringLiteral("btnPause"), QStringLiteral("btnNext"), QStringLiteral("btnEqSet") };
    if (!m_carT909)
        chain << QStringLiteral("btnVideo");
    chain << QStringLiteral("btnPlayList");
    QWidget *w = part<QWidget>(m_window, "sliderPlayed");
    for (int i = 1; i < chain.size(); ++i) {
        // The focus chain links all widgets of the window, including labels and containers, so
        // those that do not accept Tab are stepped over. The loop moves on before it tests, so it
        // cannot stop at the widget it started from.
        do
            w = w->nextInFocusChain();
        while (!(w->focusPolicy() & Qt::TabFocus));
        QString name = w->objectName();
        // This button is renamed with the play mode, so its current name is mapped back to the one
        // used in the list.
        if (name == QLatin1String("btnOrderMode"))
            name = QStringLiteral("btnPlayMode");
        QCOMPARE(name, chain.at(i));
    }
}

// The style sheets find their pictures: the play button's ring is drawn.
void tst_MelodeckLayout::picturesDrawn()
{
    // A path starting with ":/" is found only once the resources holding it are registered in this
    // process.
    QVERIFY(QFile::exists(QStringLiteral(":/melodeck/btn_zanting_n.png")));
    auto *pause = part<QPushButton>(m_window, "btnPause");
    const QImage image = pause->grab().toImage();
    // Counts light pixels in the top left 72x72 area, at most 5184, and asks for more than 100
    // with a grey value above 200. The application style sheet makes the button background
    // transparent, so a picture that was not found would leave no ring to count.
    int bright = 0;
    for (int y = 0; y < qMin(image.height(), 72); ++y) {
        for (int x = 0; x < qMin(image.width(), 72); ++x)
            bright += qGray(image.pixel(x, y)) > 200 ? 1 : 0;
    }
    QVERIFY2(bright > 100, qPrintable(QString::number(bright)));
    QVERIFY(!part<QLabel>(m_window, "imageCoverBk")->pixmap(Qt::ReturnByValue).isNull());

    // No control button is larger than its picture, which would be drawn again below or beside it.
    const QString sheet = m_window->styleSheet();
    for (QPushButton *button : part<QWidget>(m_window, "controlPanel")->findChildren<QPushButton *>()) {
        const QString rule = QStringLiteral("#%1{background-image:url(").arg(button->objectName());
        const int at = sheet.indexOf(rule);
        if (at < 0)
            continue;
        // Cuts the picture path out of the rule: it runs from just after "url(" to the next
        // closing bracket. A picture that cannot be loaded has size 0x0, so a button with any
        // extent then fails the check too.
        const int from = at + rule.size();
        const QSize picture = QImage(sheet.mid(from, sheet.indexOf(QLatin1Char(')'), from) - from)).size();
        QVERIFY2(button->width() <= picture.width() && button->height() <= picture.height(),
                 qPrintable(QStringLiteral("%1 %2x%3").arg(button->objectName()).arg(button->width())
                                    .arg(button->height())));
    }

    // A renamed button takes the picture of its new name.
    auto *mode = part<QPushButton>(m_window, "btnOrderMode");
    QVERIFY(mode);
    const QImage order = mode->grab().toImage();
    // Slots are called by name through the meta-object, since the window is known here only by its
    // base class. On the same thread the call is direct, so its result can be checked at once.
    QVERIFY(QMetaObject::invokeMethod(m_window, "onSwitchPlayMode"));
    QCOMPARE(mode->objectName(), QStringLiteral("btnShuffleMode"));
    QVERIFY(mode->grab().toImage() != order);
    // Two more switches complete the cycle of three modes and bring back order mode with an
    // identical picture.
    QVERIFY(QMetaObject::invokeMethod(m_window, "onSwitchPlayMode"));
    QVERIFY(QMetaObject::invokeMethod(m_window, "onSwitchPlayMode"));
    QCOMPARE(mode->objectName(), QStringLiteral("btnOrderMode"));
    QCOMPARE(mode->grab().toImage(), order);

    // Toggled twice, so the song is playing again for the tests that follow.
    const QImage pausePicture = pause->grab().toImage();
    QVERIFY(QMetaObject::invokeMethod(m_window, "onPlayOrPause"));
    QCOMPARE(pause->objectName(), QStringLiteral("btnPlay"));
    QVERIFY(pause->grab().toImage() != pausePicture);
    QVERIFY(QMetaObject::invokeMethod(m_window, "onPlayOrPause"));
    QCOMPARE(pause->objectName(), QStringLiteral("btnPause"));
    QCOMPARE(pause->grab().toImage(), pausePicture);
}

// The Car-T909 layout has no name label: the file name shows on the title
// button until a tag title replaces it.
void tst_MelodeckLayout::untaggedName()
{
    // Row 1 is the song without tags.
    QVERIFY(QMetaObject::invokeMethod(m_window, "onPlayListItemSelected", Q_ARG(int, 1)));
    // Looks at the latest command only. With an empty log the index is -1, for which value()
    // returns an empty string.
    QTRY_COMPARE_WITH_TIMEOUT(commands().value(commands().size() - 1),
                              QStringLiteral("loadfile \"%1\"").arg(m_songs.at(1)), 10000);
    auto *name = part<QToolButton>(m_window, "btnInfoName");
    QCOMPARE(name->text(), m_carT909 ? QStringLiteral(" plain tone") : QStringLiteral(" Unkown"));
    if (!m_carT909)
        QCOMPARE(part<QLabel>(m_window, "txtMusicName")->text(), QStringLiteral("plain tone"));
    // The slider's new maximum shows that this reply has been read. Switching songs earlier could
    // let the length of 1 be applied to the next one.
    say("ANS_LENGTH=1");
    QTRY_COMPARE(part<QSlider>(m_window, "sliderPlayed")->maximum(), 1);
    QVERIFY(QMetaObject::invokeMethod(m_window, "onPlayListItemSelected", Q_ARG(int, 0)));
    QTRY_COMPARE(commands().value(commands().size() - 1), QStringLiteral("loadfile \"%1\"").arg(m_songs.at(0)));
    // The artist can come only from the tags, so once it appears the title can be compared without
    // a retry.
    QTRY_COMPARE(part<QToolButton>(m_window, "btnInfoArt")->text(), QStringLiteral(" The Night Riders"));
    QCOMPARE(name->text(), QStringLiteral(" Moonlight Drive"));
    // Restores length and position as initTestCase left them, so the screenshots show the same
    // state.
    say("ANS_LENGTH=215");
    say("ANS_TIME_POSITION=83.0");
    QTRY_COMPARE(part<QLabel>(m_window, "txtPlayedTime")->text(), QStringLiteral("01:23"));
}

void tst_MelodeckLayout::screenshots()
{
    const QString dir = QString::fromLocal8Bit(qgetenv("ZOV_SHOT_DIR"));
    if (dir.isEmpty())
        QSKIP("ZOV_SHOT_DIR not set");
    QVERIFY(QDir().mkpath(dir));
    // The window manager is grabbed rather than the player window, so the picture shows the whole
    // screen.
    QWidget *screen = ZovWindowManager::instance();
    QVERIFY(screen->grab().save(dir + QLatin1Char('/') + shot(QStringLiteral("playing"))));
    QVERIFY(QMetaObject::invokeMethod(m_window, "on_btnPlayList_clicked"));
    auto *list = m_window->findChild<PlayListDlg *>();
    QVERIFY(list->isVisible());
    QVERIFY(screen->grab().save(dir + QLatin1Char('/') + shot(QStringLiteral("list"))));
    // Hidden again, so the list does not stay open for the next test.
    list->setVisible(false);
}

// Last: the Car-T909 layout renames app 2 for the whole process.
void tst_MelodeckLayout::retranslate()
{
    // Sends the notification through the host application, as the earlier show request was, and
    // not straight to the window.
    ZovEvent notify(APP_ID_MAIN, APP_ID_MUSIC, ZOV_EVENT_NOTIFY);
    notify.setParams(APP_NOTIFY_RETRANSLATE, 0);
    QVERIFY(host()->dispatchZovEvent(&notify));
    // In media mode the window carries the title of the media app (24).
    QString title = m_carT909 ? QStringLiteral("多媒体音乐") : QStringLiteral("Music");
    // Media mode overrides the title in both layouts.
    if (ZovTest::factoryConfigHas("EnableMediaMode=1"))
        title = AppTitleFromAppId(APP_ID_MEDIA);
    QCOMPARE(m_window->windowTitle(), title);
    // These buttons are drawn as pictures, and new translations must not put text on top of them.
    for (const char *name : { "btnPre", "btnNext", "btnPlayList", "btnEqSet" })
        QVERIFY(part<QPushButton>(m_window, name)->text().isEmpty());
}

ZOV_TEST_MAIN(tst_MelodeckLayout)
#include "tst_MelodeckLayout.moc"
