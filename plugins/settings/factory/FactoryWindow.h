#pragma once

#include "TiedProcess.h"
#include "ZovMainWindow.h"

#include <QProcess>
#include <QString>

struct Ui_FactoryWindow;

// The factory menu (app 300): a function page shown without a code, an
// advanced page after an access code typed on the password page, each a
// flow of service-tool buttons placed by "AdminSetItems". Home and Back
// delete it; the next opening starts on the function page again.
class FactoryWindow : public ZovMainWindow
{
    Q_OBJECT

public:
    explicit FactoryWindow(QWidget *parent = nullptr);
    ~FactoryWindow() override;

    // Creates the menu on first use and shows it.
    static void showFactoryWindow();
    // The menu, null when none is open.
    static FactoryWindow *getInstance();

    // ZovMainWindow
    void setVisible(bool visible) override;
    bool hasWinodwEffect() override { return false; }
    void onLoadUiSkin() override;
    void onHomeEvent() override;
    void onBackEvent() override;
    void onVisibleChange(bool visible) override;
    QString getResourceName() override;

    // Forgets the camera modes read on the first press (tests).
    static void resetCameraModeCache();
    // The LCD-test program, for the tests.
    const QProcess &lcdTestProcess() const { return m_lcdTest; }

public slots:
    void on_btnNum0_clicked() { onPressKey(QStringLiteral("0")); }
    void on_btnNum1_clicked() { onPressKey(QStringLiteral("1")); }
    void on_btnNum2_clicked() { onPressKey(QStringLiteral("2")); }
    void on_btnNum3_clicked() { onPressKey(QStringLiteral("3")); }
    void on_btnNum4_clicked() { onPressKey(QStringLiteral("4")); }
    void on_btnNum5_clicked() { onPressKey(QStringLiteral("5")); }
    void on_btnNum6_clicked() { onPressKey(QStringLiteral("6")); }
    void on_btnNum7_clicked() { onPressKey(QStringLiteral("7")); }
    void on_btnNum8_clicked() { onPressKey(QStringLiteral("8")); }
    void on_btnNum9_clicked() { onPressKey(QStringLiteral("9")); }
    void on_btnBackspace_clicked();
    void on_btnClear_clicked();
    void on_btnOk_clicked();
    void on_btnVirKeyLearn_clicked();
    void on_btnIRKeyLearn_clicked();
    void on_btnPanelKeyLearn_clicked();
    void on_btnBootLogo_clicked();
    void on_btnFuncSetting_clicked();
    void on_btnLCDTest_clicked();
    void on_btnCalibration_clicked();
    void on_btnAEC_clicked();
    void on_btnScreenShot_clicked();
    void on_btnAdminSetting_clicked();
    void on_btnPhoneLinkSetting_clicked();
    void on_btnReboot_clicked();
    void on_btnProtocolCapture_clicked();
    void on_btnCameraType_clicked();
    void on_btnMCUSetup_clicked();

    void onPressKey(const QString &key);
    void onLCDTestFinished();

private:
    void buildForm();
    void retranslateUi() override;
    void close();

    Ui_FactoryWindow *m_ui = nullptr;
    TiedProcess m_lcdTest;

    Q_DISABLE_COPY(FactoryWindow)
};
