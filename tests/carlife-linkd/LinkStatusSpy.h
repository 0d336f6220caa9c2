#pragma once

#include <QList>
#include <QPair>
#include <QSignalSpy>
#include <QVariant>

// The (type, status) pairs a spy on the link status signal took in.
typedef QPair<int, int> Status;

inline QList<Status> statuses(const QSignalSpy &spy)
{
    QList<Status> list;
    for (const QList<QVariant> &args : spy)
        list.append(qMakePair(args.at(0).toInt(), args.at(1).toInt()));
    return list;
}
