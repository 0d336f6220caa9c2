#include "TouchEvent.h"

#include <QDomDocument>
#include <QDomElement>

namespace {
// Far beyond any screen, and small enough that the daemon's distance
// arithmetic on two of them never overflows.
const int kCoordinateLimit = 32767;

// Ten points take about a kilobyte. The XML reader recurses per level of
// nesting: a longer text could nest deep enough to end the daemon.
const int kLongestText = 16384;

int clampCoordinate(int value)
{
    return qBound(-kCoordinateLimit, value, kCoordinateLimit);
}
} // namespace

QList<TouchPoint> parseTouchEvent(const QString &xml)
{
    QList<TouchPoint> points;
    if (xml.size() > kLongestText)
        return points;
    QDomDocument document;
    if (!document.setContent(xml))
        return points;
    const QDomElement root = document.documentElement();
    if (root.isNull() || root.tagName() != QLatin1String("TouchEvent") || !root.hasChildNodes())
        return points;
    for (QDomNode child = root.firstChild(); !child.isNull(); child = child.nextSibling()) {
        const QDomElement group = child.toElement();
        if (group.isNull() || group.tagName() != QLatin1String("TouchPoint"))
            continue;
        for (QDomNode node = group.firstChild(); !node.isNull(); node = node.nextSibling()) {
            const QDomElement point = node.toElement();
            if (point.isNull())
                continue;
            const QDomElement state = point.firstChildElement(QStringLiteral("State"));
            const QDomElement x = point.firstChildElement(QStringLiteral("X"));
            const QDomElement y = point.firstChildElement(QStringLiteral("Y"));
            if (state.isNull() || x.isNull() || y.isNull())
                continue;
            bool okState = false, okX = false, okY = false;
            TouchPoint p;
            p.state = state.text().toInt(&okState);
            p.x = clampCoordinate(x.text().toInt(&okX));
            p.y = clampCoordinate(y.text().toInt(&okY));
            if (!okState || !okX || !okY) {
                points.clear();
                break;
            }
            points.append(p);
        }
    }
    return points;
}
