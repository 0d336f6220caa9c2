#include "ZovPlugin.h"

ZovPlugin::ZovPlugin() = default;

ZovPlugin::~ZovPlugin() = default;

void ZovPlugin::customEvent(QEvent *event)
{
    Q_UNUSED(event)
}
