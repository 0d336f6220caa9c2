#pragma once

#include "ZovMainWindow.h"

class Kanvio_Ulvenka;
class Ui_CarStatusWindow;

// Sub-app 769 of the electric vehicle: remaining range, average
// consumption, total mileage and state of charge from the adapter's record,
// refreshed on every status frame while shown and at each show. One
// instance, created by the first showWindow() and kept.
class CarStatusWindow : public ZovMainWindow
{
    Q_OBJECT

public:
    enum { AppId = 769 };

    static void showWindow();
    static CarStatusWindow *instance() { return s_instance; }

    ~CarStatusWindow() override;

    void onLoadUiSkin() override;
    void onHomeEvent() override;
    void onBackEvent() override;
    void onVisibleChange(bool visible) override;

    Ui_CarStatusWindow *form() const { return m_form; }

public slots:
    void onRecvCarStatusDatas();

private:
    CarStatusWindow();

    static CarStatusWindow *s_instance;
    Ui_CarStatusWindow *m_form = nullptr;
    Kanvio_Ulvenka *m_adapter = nullptr;

    Q_DISABLE_COPY(CarStatusWindow)
};
