#pragma once

#include "ZovMainWindow.h"

class Kanvio_Ulvenka;
class QButtonGroup;
class Ui_DashboardSetWindow;

// Sub-app 770 of the electric vehicle: the instrument cluster's style and
// backlight, stored and sent to the box by the adapter on every click or
// slider move. One instance, created by the first showWindow() and kept.
class DashboardSetWindow : public ZovMainWindow
{
    Q_OBJECT

public:
    enum { AppId = 770 };

    static void showWindow();
    static DashboardSetWindow *instance() { return s_instance; }

    ~DashboardSetWindow() override;

    void onLoadUiSkin() override;
    void onHomeEvent() override;
    void onBackEvent() override;

    Ui_DashboardSetWindow *form() const { return m_form; }

public slots:
    void onDashBoardStyle_checked(int id);
    void on_btnStyle_clicked(bool checked);
    void on_btnLight_clicked(bool checked);
    void on_sliderBackLight_valueChanged(int step);

private:
    DashboardSetWindow();

    static DashboardSetWindow *s_instance;
    Ui_DashboardSetWindow *m_form = nullptr;
    Kanvio_Ulvenka *m_adapter = nullptr;
    QButtonGroup *m_pageGroup = nullptr;
    QButtonGroup *m_styleGroup = nullptr;

    Q_DISABLE_COPY(DashboardSetWindow)
};
