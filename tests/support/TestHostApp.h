#pragma once

#include "ZovApplication.h"

#include <QList>
#include <QStringList>

class ZovKeyFilter;

// Stands in for the main program in framework tests: implements the
// operations the framework asks of it and records each call.
class TestHostApp : public ZovApplication
{
    Q_OBJECT

public:
    TestHostApp(int &argc, char **argv);

    QStringList calls;                 // "onRecvMessage fa01...", "powerOff", ...
    struct Received { int type; unsigned source; unsigned target; quint64 p1; quint64 p2; QString text; QVariant variant; };
    QList<Received> received;          // events handled as the main program
    // Window requests (51004) received, as "<app> 0x<request>".
    QStringList windowRequests() const;
    // The mode app that getCurModeApp() answers (the main program's 1 until set).
    unsigned modeApp = 1;
    unsigned getCurModeApp() override { return modeApp; }
    QList<ZovKeyFilter *> swcFilters;
    QList<ZovKeyFilter *> panelFilters;

    void onRecvMessage(const QByteArray &frame) override;
    void beep_zov() override;
    bool registerZovKeyFilterForSWC(ZovKeyFilter *filter) override;
    bool unRegisterZovKeyFilterForSWC(ZovKeyFilter *filter) override;
    bool registerZovKeyFilterForPanel(ZovKeyFilter *filter) override;
    bool unRegisterZovKeyFilterForPanel(ZovKeyFilter *filter) override;
    // Tests may give the dialogs a button style (ZOV_TEST_BUTTON_STYLE).
    QString getDefaultButtonStyleSheet() override { return qEnvironmentVariable("ZOV_TEST_BUTTON_STYLE"); }
    QString getDefaultSliderStyleSheet() override { return QString(); }
    QString getDefaultScrollBarStyleSheet() override { return QString(); }
    QString getDefaultCheckBoxStyleSheet() override { return QString(); }
    QString getDefaultRadioBoxStyleSheet() override { return QString(); }
    QString getDefaultZovDialogStyleSheet() override { return QString(); }
    QColor getFocusBorderColor() override { return QColor(255, 136, 0); }
    // The mode-app list a test wants the launchers to see.
    QList<unsigned> modeAppList;
    QList<unsigned> getModeAppList() override { return modeAppList; }

public slots:
    void onPowerOn() override;
    void onPowerOff() override;

protected:
    void customEvent(QEvent *event) override;
};

// QTEST_MAIN with the test host as the application object.
#define ZOV_TEST_MAIN(TestClass)                                   \
    int main(int argc, char **argv)                                \
    {                                                              \
        TestHostApp app(argc, argv);                               \
        app.setAttribute(Qt::AA_Use96Dpi, true);                   \
        TestClass tc;                                              \
        QTEST_SET_MAIN_SOURCE_PATH                                 \
        return QTest::qExec(&tc, argc, argv);                      \
    }
