#pragma once

#include <QMap>
#include <QObject>

// Calls a slot, queued, once a watched widget has been painted while
// visible. One signal serves every request: the first watched paint calls
// every receiver connected at that moment, once, and cuts those connections.
class Q_DECL_EXPORT FirstPaintEventNotify : public QObject
{
    Q_OBJECT

public:
    static FirstPaintEventNotify *getInstance();

    void addNotify(QObject *watched, QObject *receiver, const char *slot);

    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void firstPaintEvent();

private:
    FirstPaintEventNotify() = default;

    QMap<QObject *, QObject *> m_watchMap;

    Q_DISABLE_COPY(FirstPaintEventNotify)
};
