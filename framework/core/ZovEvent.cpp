/*
 * Both constructors end in the three-argument one; the shorter form addresses the event to app 1.
 */
#include "ZovEvent.h"

ZovEvent::ZovEvent(unsigned sourceApp, ZovEventType type)
    : ZovEvent(sourceApp, 1, type)
{
}

ZovEvent::ZovEvent(unsigned sourceApp, unsigned targetApp, ZovEventType type)
    : QEvent(QEvent::Type(type))
    , m_variant(int(0))
    , m_string(QLatin1String(""))
    , m_targetApp(targetApp)
    , m_sourceApp(sourceApp)
{
}

ZovEvent::~ZovEvent() = default;
