#pragma once

#include "ZovMainWindow.h"

class Kanvio_Raise_Volkswagen;
class Ui_VolkswagenWindow;

// The vehicle-information window of the CAN plug-in's sub-app 769: driving
// data of one of three trip memories and the tyre-pressure state, asked of
// the box with request frames and decoded from the adapter's recvCanDatas.
// Created on the first show and kept for the life of the process.
class VolkswagenWindow : public ZovMainWindow
{
    Q_OBJECT

public:
    enum { AppId = 769 };

    VolkswagenWindow();
    ~VolkswagenWindow() override;

    void onLoadUiSkin() override;
    void onHomeEvent() override;
    void onBackEvent() override;
    void onVisibleChange(bool visible) override;

    void changeRangeIndex(int index);
    void syncDrivingData(int index);
    int rangeIndex() const { return m_rangeIndex; }
    Ui_VolkswagenWindow *form() const { return m_form; }

public slots:
    void on_btnSetting_clicked();
    void on_btnTPMS_clicked();
    void on_btnRange_clicked();
    void on_btnRight_clicked();
    void on_btnLeft_clicked();
    void on_btnCarStatus_clicked();
    void onRecvCanDatas(quint8 type, const quint8 *datas, quint8 len);

private:
    void showDrivingData(const quint8 *d);
    void showTyreStates(const quint8 *d);
    void showTyreWarnings(const quint8 *d);

    Ui_VolkswagenWindow *m_form = nullptr;
    int m_rangeIndex = 0;
    Kanvio_Raise_Volkswagen *m_adapter = nullptr;

    Q_DISABLE_COPY(VolkswagenWindow)
};
