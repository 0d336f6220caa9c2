/*
 * Starts the hub with the car already in reverse and checks that a media key sent to another
 * window does not reach the launcher. The root is prepared first, then initTestCase() starts the
 * hub and waits for the reversing bit, and each data row sends one press and one release. State
 * goes in through the driver's FIFO and is read back from the application's state tag.
 */
#include "BacksightTestRoot.h"
#include "KeyTestHelpers.h"

#include <QTest>

#include <fcntl.h>
#include <unistd.h>

// The camera plugin in the main program's own process, the car in reverse
// from start-up: the camera view swallows the media keys from the first
// reversing on, as in every later one.
using namespace HubTest;
using namespace KeyTest;

namespace {

bool prepareRoot()
{
    qputenv("VYR_CARBACK_STATUS", "1");
    bool ok = ZovTest::writeFile(QStringLiteral("/data/zovcfg/ZovProductInfo.ini"),
                                 "LauncherName=Launcher\nProductType=1\n")
            && BacksightTestRoot::setUp();
    for (const char *name : { "Launcher", "Setting", "Pelmora" })
        ok = ok && ZovTest::installPlugin(QLatin1String(name));
    return ok && ZovTest::installBuiltPlugin(QStringLiteral("Backsight"));
}

// Opening a FIFO for writing with O_NONBLOCK fails when nobody reads it, so the first check also
// proves that the plugin is listening. The byte may still be unread on return; callers wait on
// reversing().
void driverSays(char state)
{
    const QByteArray fifo = QFile::encodeName(ZovTest::rootPath(QStringLiteral("/dev/carback")));
    const int fd = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK);
    QVERIFY(fd >= 0);
    QCOMPARE(::write(fd, &state, 1), ssize_t(1));
    ::close(fd);
}

// Tests one bit of the state word: 7 counts as reversing, 3 does not.
bool reversing()
{
    return ZovApplication::instance()->getTag(APP_TAG_APP_STATE, 0).toULongLong() & 0x4;
}

} // namespace

class tst_BacksightInHub : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void mediaKeySwallowed_data();
    void mediaKeySwallowed();

private:
    QWidget m_window;
};

void tst_BacksightInHub::initTestCase()
{
    QVERIFY(startHub());
    QVERIFY(QTest::qWaitFor(reversing, 5000));
    QVERIFY(showKeyWindow(&m_window));
}

void tst_BacksightInHub::mediaKeySwallowed_data()
{
    QTest::addColumn<bool>("reverseAgain");
    QTest::newRow("reversing since start-up") << false;
    QTest::newRow("reversing again") << true;
}

void tst_BacksightInHub::mediaKeySwallowed()
{
    QFETCH(bool, reverseAgain);
    if (reverseAgain) {
        driverSays(0);
        // Leaving must have taken effect before the next byte, or the second entry would not be a
        // new one.
        QVERIFY(QTest::qWaitFor([] { return !reversing(); }, 5000));
        driverSays(1);
        QVERIFY(QTest::qWaitFor(reversing, 5000));
    }
    // Events still waiting are delivered before the log is cleared, so they cannot add lines to it
    // afterwards.
    deliverPosted();
    ZovTest::clearStubLog();
    sendKey(&m_window, Qt::Key_MediaNext, true);
    sendKey(&m_window, Qt::Key_MediaNext, false);
    deliverPosted();
    QCOMPARE(stubLines(QStringLiteral("Launcher event 51006")), QStringList());
}

int main(int argc, char **argv)
{
    return HubTest::runHubTests<tst_BacksightInHub>(argc, argv, prepareRoot);
}

#include "tst_BacksightInHub.moc"
