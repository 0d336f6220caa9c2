#pragma once

#include <QObject>

class QEvent;
class ZovMainWindow;

// Base of every plugin object. A plugin library exports
//   extern "C" ZovPlugin *create();          one object per library
//   extern "C" void destroy(ZovPlugin *);    deletes it (never called by the loader)
// The application object calls customEvent() directly to deliver events; the
// base turns the framework's events into calls on the plugin's main window,
// which it creates on the first of them.
class ZovPlugin : public QObject
{
    Q_OBJECT

public:
    ZovPlugin();
    ~ZovPlugin() override;

    void showMainWindow();
    ZovMainWindow *getMainWindow() const { return m_mainWindow; }

    // A new main window for this plugin; the plugin picks its class and parent.
    virtual ZovMainWindow *createMainWindow() = 0;

    void customEvent(QEvent *event) override;

private:
    ZovMainWindow *m_mainWindow = nullptr;

    Q_DISABLE_COPY(ZovPlugin)
};

// The two entry points every plugin library defines, with plain names.
#define ZOV_PLUGIN_EXPORT extern "C" Q_DECL_EXPORT
