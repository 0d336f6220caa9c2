#pragma once

#include <QBasicTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QParallelAnimationGroup>
#include <QPoint>
#include <QElapsedTimer>

class QAbstractScrollArea;
class QWidget;

// Gesture state of one scroll area under a FlickCharm.
struct FlickData {
    enum State { Steady = 0, Dragging = 1, Thrown = 2 };

    int state = Steady;
    QAbstractScrollArea *widget = nullptr;
    QAbstractScrollArea *parentArea = nullptr;
    QPoint pressPos;
    QPoint lastPos;
    QPoint speed;                 // pixels per 16 ms
    QElapsedTimer sampleClock;
    QPoint adjustPoint;           // snap steps; 0 or less: no snapping
    QParallelAnimationGroup animations;
    QList<long> sampleTimes;
    QList<QPoint> samplePoints;

    bool scrollTo(const QPoint &pos);
    void addPoint(const QPoint &pos);
    void updateSpeed();
    void resetSpeed();
};

// Touch scrolling for scroll areas: drag to move, release to throw with a
// decelerating animation, optionally snapping to whole steps.
class FlickCharm : public QObject
{
    Q_OBJECT

public:
    explicit FlickCharm(QObject *parent = nullptr);
    ~FlickCharm() override;

    void activateOn(QAbstractScrollArea *area, int mode = 0, const QPoint &adjustPoint = QPoint());
    void activateChild(QAbstractScrollArea *parentArea, QAbstractScrollArea *child);
    void deactivateFrom(QAbstractScrollArea *area);
    void resetAutoScrollStates();
    void resetAutoScroolState(QAbstractScrollArea *area);

    bool eventFilter(QObject *object, QEvent *event) override;
    FlickData *flickData(QAbstractScrollArea *area) const;

signals:
    void autoScrollFinished(QAbstractScrollArea *widget);
    void flling(FlickData *data);

public slots:
    void onAnimationFinished();
    void onSliderPressed();
    void onFlling(FlickData *data);
    void onFllingEnd();

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    QHash<QWidget *, FlickData *> m_flickData;
    QBasicTimer m_timer;

    Q_DISABLE_COPY(FlickCharm)
};

// Snaps the area to its adjust point from where it stands; true when an
// animation was started.
bool checkScrollAdjustPoint(FlickData *data);

Q_DECLARE_METATYPE(FlickData *)
