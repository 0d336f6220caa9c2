#pragma once

#include "ZovPanel.h"

#include <QSize>

class FlowLayout;
struct Ui_SetSysInfoPanel;

// The settings page "SysInfo": the software, hardware, system, Bluetooth,
// MCU and CAN versions in a framed block, and the service buttons (factory
// reset, factory menu, vehicle information on Car-T909, steering-wheel key
// learning) flowing below it. Quick taps on the software version bring a
// hidden factory-menu button back.
class SetSysInfoPanel : public ZovPanel
{
    Q_OBJECT

public:
    explicit SetSysInfoPanel(QWidget *parent = nullptr);
    ~SetSysInfoPanel() override;

    bool eventFilter(QObject *watched, QEvent *event) override;
    void setVisible(bool visible) override;
    void retranslateUi() override;

    // Tests only: forgets what the process has kept (type tags, version
    // files, MCU version, tap sequence), as after a new start.
    static void resetProcessState();

public slots:
    void on_btnFkLearn_clicked();
    void onFirstPaintEvent();
    void on_btnFactoryReset_clicked();
    void on_btnFactoryMode_clicked();
    void on_btnGuZhangChaXun_clicked();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateFileRows();
    void countVersionTap();

    Ui_SetSysInfoPanel *ui = nullptr;
    FlowLayout *m_flowLayout = nullptr;

    Q_DISABLE_COPY(SetSysInfoPanel)
};
