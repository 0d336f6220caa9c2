// demo-touch: the demo's touch screen. Reads the touch input records the
// unit writes to its touch device (a FIFO in the demo root) and plays them
// on the X display as pointer presses, moves and releases (XTest), so that
// a touch from the MCU simulator or a plugin reaches the unit's windows.
//
//   demo-touch FIFO        the display is $DISPLAY
//
// Prints every action it plays ("press 740 180"). The FIFO is opened for
// reading and writing: the open never waits for a writer and the end of
// one writer is no end of input. It reads until SIGINT or SIGTERM, also
// when the display cannot be used, so that a writer never fills the FIFO.

#include "TouchRecordDecoder.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t s_stop = 0;

void onStop(int)
{
    s_stop = 1;
}

class Pointer
{
public:
    bool open()
    {
        m_display = XOpenDisplay(nullptr);
        if (!m_display) {
            std::fprintf(stderr, "demo-touch: cannot open the display \"%s\"\n", XDisplayName(nullptr));
            return false;
        }
        int event, error, major, minor;
        if (!XTestQueryExtension(m_display, &event, &error, &major, &minor)) {
            std::fprintf(stderr, "demo-touch: the display has no XTEST extension\n");
            XCloseDisplay(m_display);
            m_display = nullptr;
            return false;
        }
        m_width = DisplayWidth(m_display, DefaultScreen(m_display));
        m_height = DisplayHeight(m_display, DefaultScreen(m_display));
        return true;
    }

    ~Pointer()
    {
        if (m_display) {
            if (m_pressed)
                XTestFakeButtonEvent(m_display, 1, False, CurrentTime);
            XCloseDisplay(m_display);
        }
    }

    int width() const { return m_width; }
    int height() const { return m_height; }

    void play(const TouchRecordDecoder::Action &action)
    {
        if (!m_display)
            return;
        const int x = action.x < 0 ? 0 : action.x >= m_width ? m_width - 1 : action.x;
        const int y = action.y < 0 ? 0 : action.y >= m_height ? m_height - 1 : action.y;
        XTestFakeMotionEvent(m_display, DefaultScreen(m_display), x, y, CurrentTime);
        if (action.kind != TouchRecordDecoder::Action::Move) {
            m_pressed = action.kind == TouchRecordDecoder::Action::Press;
            XTestFakeButtonEvent(m_display, 1, m_pressed ? True : False, CurrentTime);
        }
        XSync(m_display, False);
    }

private:
    Display *m_display = nullptr;
    int m_width = 0;
    int m_height = 0;
    bool m_pressed = false;
};

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: demo-touch FIFO\n");
        return 2;
    }
    struct sigaction stop = {};
    stop.sa_handler = onStop;   // no SA_RESTART: a signal ends the blocking read
    sigaction(SIGINT, &stop, nullptr);
    sigaction(SIGTERM, &stop, nullptr);

    const int fd = ::open(argv[1], O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        std::fprintf(stderr, "demo-touch: cannot open %s: %s\n", argv[1], std::strerror(errno));
        return 1;
    }
    Pointer pointer;
    if (pointer.open())
        std::printf("demo-touch: reading %s, playing on %s (%dx%d)\n", argv[1], XDisplayName(nullptr),
                    pointer.width(), pointer.height());
    else
        std::printf("demo-touch: reading %s, dropping every touch\n", argv[1]);
    std::fflush(stdout);

    TouchRecordDecoder decoder;
    char buffer[4096];
    while (!s_stop) {
        const ssize_t got = ::read(fd, buffer, sizeof(buffer));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            std::fprintf(stderr, "demo-touch: read %s: %s\n", argv[1], std::strerror(errno));
            break;
        }
        for (const TouchRecordDecoder::Action &action : decoder.feed(buffer, std::size_t(got))) {
            pointer.play(action);
            std::printf("%s\n", TouchRecordDecoder::describe(action).c_str());
        }
        std::fflush(stdout);
    }
    ::close(fd);
    return 0;
}
