#pragma once

#include <QObject>

class QEvent;

// Base of every plugin object. A plugin library exports
//   extern "C" ZovPlugin *create();          one object per library
//   extern "C" void destroy(ZovPlugin *);    deletes it (never called by the loader)
// The application object calls customEvent() directly to deliver events.
class ZovPlugin : public QObject
{
    Q_OBJECT

public:
    ZovPlugin();
    ~ZovPlugin() override;

    void customEvent(QEvent *event) override;

private:
    Q_DISABLE_COPY(ZovPlugin)
};

// The two entry points every plugin library defines, with plain names.
#define ZOV_PLUGIN_EXPORT extern "C" Q_DECL_EXPORT
