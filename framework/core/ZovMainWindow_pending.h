#pragma once

// pending: the window base until it is in this tree.
#if __has_include("ZovMainWindow.h")
#include "ZovMainWindow.h"
#else
#include <QMainWindow>

class ZovMainWindow : public QMainWindow
{
public:
    explicit ZovMainWindow(unsigned int appId) : m_appId(appId) {}
    unsigned getAppId() const { return m_appId; }

private:
    unsigned m_appId;
};
#endif
