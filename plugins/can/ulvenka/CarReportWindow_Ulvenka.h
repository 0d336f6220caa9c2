#pragma once

#include "ZovMainWindow.h"

#include <QStringList>

class OptionListDelegate;
class QListView;
class QPushButton;
class QStringListModel;

// Sub-app 771 of the electric vehicle: the fault codes the box reports for
// ten control units, each unit's distinct codes in the order first seen,
// until the user clears them. Collects from its creation on, shown or not.
// One instance, created by the first getInstance() and kept.
class CarReportWindow_Ulvenka : public ZovMainWindow
{
    Q_OBJECT

public:
    enum { AppId = 771, UnitCount = 10 };

    static CarReportWindow_Ulvenka *getInstance();
    static bool exists() { return s_instance != nullptr; }
    static void showWindow();

    ~CarReportWindow_Ulvenka() override;

    void onLoadUiSkin() override;
    void onHomeEvent() override;
    void onBackEvent() override;

    // One code per control unit, UnitCount bytes.
    void onRecvReportDatas(const char *data, int len);
    QStringList displayList() const { return m_displayList; }
    QStringListModel *model() const { return m_model; }

public slots:
    void on_btnClearReport_clicked();

private:
    CarReportWindow_Ulvenka();

    static CarReportWindow_Ulvenka *s_instance;
    QStringList m_displayList;
    QStringList m_codes[UnitCount];
    QStringListModel *m_model = nullptr;
    OptionListDelegate *m_delegate = nullptr;
    QListView *m_listView = nullptr;
    QPushButton *m_btnClearReport = nullptr;

    Q_DISABLE_COPY(CarReportWindow_Ulvenka)
};
