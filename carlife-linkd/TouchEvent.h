#pragma once

#include <QList>
#include <QString>

// One point of a touch-point document ("TouchEvent" / "TouchPoint" /
// one element per point holding "State", "X" and "Y").
struct TouchPoint {
    int state = 0;
    int x = 0;
    int y = 0;
};

// The points of a document, in order; empty when it does not parse, its root
// is not "TouchEvent", or the values of a "TouchPoint" element did not convert
// (a point that lacks an element is skipped). Coordinates are clamped to
// +-32767.
QList<TouchPoint> parseTouchEvent(const QString &xml);
