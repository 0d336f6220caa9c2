// zovtesttouch: the unit's touch screen for a program under test on the
// offscreen platform. Qt 5's evdev touch handler needs a real input device;
// this one reads the same kernel input records from a FIFO under the test's
// root and hands them to the window system as pointer presses, moves and
// releases, the way Qt 4's window server played its touch driver. Loaded
// with
//   QT_PLUGIN_PATH=<build>/tests/qtplugins
//   QT_QPA_GENERIC_PLUGINS=zovtesttouch:<fifo>
// (TouchDevice.h sets both). Every action played is printed
// ("zovtesttouch: press 740 180").

#include "TouchRecordDecoder.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGenericPlugin>
#include <QGuiApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QWindow>

#include <fcntl.h>
#include <unistd.h>

// The window system's mouse entry (QtGui exports it for QtTest).
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow *window, const QPointF &local, const QPointF &global,
                                      Qt::MouseButtons state, Qt::MouseButton button, QEvent::Type type,
                                      Qt::KeyboardModifiers mods, int timestamp);

namespace {

class TestTouchScreen : public QObject
{
public:
    explicit TestTouchScreen(const QString &path)
    {
        // Read-write: the open never waits for a writer, and a writer's end
        // is no end of input.
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (m_fd < 0) {
            qWarning("zovtesttouch: cannot open %s", qPrintable(path));
            return;
        }
        m_clock.start();
        m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &TestTouchScreen::readRecords);
    }

    ~TestTouchScreen() override
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

private:
    void readRecords()
    {
        char buffer[1024];
        ssize_t got;
        while ((got = ::read(m_fd, buffer, sizeof buffer)) > 0) {
            for (const TouchRecordDecoder::Action &action : m_decoder.feed(buffer, std::size_t(got)))
                play(action);
        }
    }

    // The top window under the point; the list runs from the oldest.
    static QWindow *windowAt(const QPoint &global)
    {
        const QWindowList windows = QGuiApplication::topLevelWindows();
        for (int i = windows.size() - 1; i >= 0; --i) {
            QWindow *w = windows.at(i);
            if (w->isVisible() && w->type() != Qt::Desktop && w->geometry().contains(global))
                return w;
        }
        return nullptr;
    }

    void play(const TouchRecordDecoder::Action &action)
    {
        const QPoint global(action.x, action.y);
        // Moves and the release go where the press went.
        if (action.kind == TouchRecordDecoder::Action::Press || !m_pressed)
            m_pressed = windowAt(global);
        QWindow *window = m_pressed;
        qInfo("zovtesttouch: %s (%s)", TouchRecordDecoder::describe(action).c_str(),
              window ? qPrintable(window->objectName()) : "no window");
        if (!window)
            return;
        const QPointF local = window->mapFromGlobal(global);
        const int time = int(m_clock.elapsed());
        switch (action.kind) {
        case TouchRecordDecoder::Action::Press:
            qt_handleMouseEvent(window, local, global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress,
                                Qt::NoModifier, time);
            break;
        case TouchRecordDecoder::Action::Move:
            qt_handleMouseEvent(window, local, global, Qt::LeftButton, Qt::NoButton, QEvent::MouseMove,
                                Qt::NoModifier, time);
            break;
        case TouchRecordDecoder::Action::Release:
            qt_handleMouseEvent(window, local, global, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease,
                                Qt::NoModifier, time);
            m_pressed = nullptr;
            break;
        }
    }

    int m_fd = -1;
    QSocketNotifier *m_notifier = nullptr;
    TouchRecordDecoder m_decoder;
    QPointer<QWindow> m_pressed;
    QElapsedTimer m_clock;
};

} // namespace

class TestTouchScreenPlugin : public QGenericPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "zovtesttouch.json")

public:
    QObject *create(const QString &key, const QString &fifo) override
    {
        if (key.compare(QLatin1String("zovtesttouch"), Qt::CaseInsensitive) != 0 || fifo.isEmpty())
            return nullptr;
        return new TestTouchScreen(fifo);
    }
};

#include "TestTouchScreenPlugin.moc"
