#pragma once

#include <QDialog>
#include <QEventLoop>
#include <QList>
#include <QTimer>

// Base of the framework's dialogs. Normally a frameless child widget laid
// over the screen (under the window manager's central widget when created
// without a parent), on the window manager's dialog stack while shown. It
// runs modally in a loop of its own (showModel), can hide itself after a
// time without user activity or on a press outside it, and turns the back,
// escape and home keys into back().
class Q_DECL_EXPORT ZovDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ZovDialog(QWidget *parent = nullptr, bool centred = true);
    ~ZovDialog() override;

    void setVisible(bool visible) override;
    // The result of the dialog; -1 when it already runs modally.
    int showModel();
    virtual void back();

    // msec 0: no auto-hide. keysKeepTimer: key presses do not restart the timer.
    void setAutoHideTime(unsigned long msec, bool keysKeepTimer);
    void setHideOnClickOutside(bool hide) { m_hideOnClickOutside = hide; }
    void setEnableBackEvent(bool enable) { m_backEvent = enable; }
    bool isEnableBackEvent() const { return m_backEvent; }

    bool eventFilter(QObject *watched, QEvent *event) override;

public slots:
    void done(int result) override;

protected:
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private slots:
    void onAutoHide();

private:
    void stepListRow(int direction);
    void restartTimerIfRunning();

    bool m_backEvent = true;
    bool m_centred;
    bool m_hideOnClickOutside = false;
    bool m_keysKeepTimer = false;
    bool m_listLoop;
    QTimer m_autoHideTimer;
    QEventLoop m_eventLoop;

    Q_DISABLE_COPY(ZovDialog)
};

// Every enabled descendant of widget that takes the focus, in child order.
Q_DECL_EXPORT QList<QWidget *> getFocusChildList(QWidget *widget);
