#pragma once

#include "ZovMainWindow.h"
#include "ZovPlugin.h"

class QLabel;

// The smallest plugin with a window, written as the README's "Adding a
// plugin" tells: it shows the group and command of every protocol frame it
// is sent, and the text of notify events addressed to it.
class ExampleWindow : public ZovMainWindow
{
    Q_OBJECT

public:
    explicit ExampleWindow(unsigned appId);

    void onRecvProtocol(const QByteArray &bytes) override;
    void zovAppNotify(ZovEvent *event) override;
    void onLoadUiSkin() override {}
    void onHomeEvent() override {}
    void onBackEvent() override {}

private:
    QLabel *m_label;
};

class ExamplePlugin : public ZovPlugin
{
    Q_OBJECT

public:
    ZovMainWindow *createMainWindow() override;
    void customEvent(QEvent *event) override;

private:
    unsigned m_appId = 0;
};
