#pragma once

#include "ZovPlugin.h"

class KanvioAdapter;
class KeyRedefAdapter;

// The CAN plugin (app 400): picks the CAN-box adapter the product's CAN type
// names and, when the product asks for one, a key remapper, then routes the
// framework's events to them. It has no window of its own.
class KanvioPlugin : public ZovPlugin
{
    Q_OBJECT

public:
    KanvioPlugin();
    ~KanvioPlugin() override;

    ZovMainWindow *createMainWindow() override;
    void customEvent(QEvent *event) override;

private:
    KanvioAdapter *m_adapter = nullptr;        // owned by its factory
    KeyRedefAdapter *m_keyRedefine = nullptr;  // owned by its factory

    Q_DISABLE_COPY(KanvioPlugin)
};
