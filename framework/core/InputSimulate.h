#pragma once

#include <QObject>
#include <QTimer>

// Injects keys into the window system and touches into the touch input
// device, so that both take the road of real input.
class InputSimulate : public QObject
{
    Q_OBJECT

public:
    // simulateMouse types
    enum { TouchPress = 2, TouchRelease = 3, TouchMove = 5 };

    explicit InputSimulate(QObject *parent = nullptr);
    ~InputSimulate() override;

    void simulateKey(int key, bool pressed, bool autoRepeat);
    void simulateMouse(int type, int x, int y);

    // Writes one input record to fd; the result of the write, or 0 without
    // writing when fd is -1.
    static int input_report(int fd, int type, int code, int value);

public slots:
    void onMouseTimerOut();
    void onKeyBoradTimerOut();

private:
    int m_inputFd = -1;
    int m_lastX = 0;
    int m_lastY = 0;
    QTimer m_releaseTimer;

    Q_DISABLE_COPY(InputSimulate)
};
