#pragma once

#include "TableItemDelegate.h"
#include "TableViewModel.h"
#include "ZovMainWindow.h"

#include <QIcon>
#include <QModelIndex>
#include <QString>
#include <QStringList>

class Kanvio_Raise_Volkswagen;
class QVBoxLayout;
class ZovListView;

namespace VWSettings {
struct Row;
struct Field;
}

// One page of the Volkswagen vehicle-function settings (sub-apps 771 to
// 786, 782 the main menu): the page's rows from the catalogue, its data
// requested from the car when built, the box's answers taken from the
// adapter, and every change written back at once. Created when opened,
// deleted by Back and Home.
class VWFunctionSetting : public ZovMainWindow
{
    Q_OBJECT

public:
    // Bound data of a row.
    enum ItemBind : unsigned {
        ItemBindSubPage = 0x1000,   // app id of the page the row opens
        ItemBindOptions = 0x1001,   // the choices of a choice row
        ItemBindRange = 0x1002,     // slider minimum (width) and maximum (height)
        ItemBindValue = 0x1003,     // slider value, or the driving mode's index
        ItemBindStep = 0x1004,      // slider step; non-zero makes a slider row
        ItemBindUnit = 0x1005,      // unit after a slider value
    };

    explicit VWFunctionSetting(unsigned appId);
    ~VWFunctionSetting() override;

    void retranslateUi() override;
    void onLoadUiSkin() override;
    void onHomeEvent() override;
    void onBackEvent() override;
    void onVisibleChange(bool visible) override;

    static QString getAppTitleFromId(unsigned appId);
    static QString getStartStopInfo(int code);
    static QString getConvConsumerInfo(int code);
    static QString getItemSliderValueText(TableViewItemDatas &row);
    static QString getItemText(TableViewItemDatas &row, int index);
    QString getItemText(int row, int index);

    int showSelectCheckBoxModeDialog(QStringList options, int column, QModelIndex index);
    int showSelectSliderModeDialog(int min, int max, int step, QString unit, int column, QModelIndex index);

    TableViewModel *model() { return &m_model; }
    ZovListView *listView() const;

public slots:
    void onItemColumnClicked(QAbstractItemModel *model, const QModelIndex index);
    void onItemClicked(QModelIndex index);
    void onRecvCanDatas(quint8 dataType, const quint8 *data, quint8 length);

private:
    struct Form {
        QWidget *centralwidget;
        QWidget *verticalLayoutWidget;
        QVBoxLayout *verticalLayout;
        ZovListView *listView;
    };

    TableViewItemDatas makeRow(const VWSettings::Row &spec) const;
    void sendRequests();
    void applyField(const VWSettings::Field &field, const quint8 *data, quint8 length);
    void applyClickRule(const TableViewItemDatas &row, int chosenIndex, int sliderValue);
    bool confirm(const QString &title, const QString &text);
    void writeSetting(long command, int value);

    // The four row updates, by item id; a row not on the page is skipped.
    void setSwitch(long id, bool on);
    void setChoice(long id, int index);
    void setSlider(long id, int value);
    void setText(long id, const QString &text);
    void setNumber(long id, int value);
    void setSpeedUnit(bool miles);
    void setDrivingMode(int mode);
    void appendOffRoadRows();
    void removeRowsAfterDrivingMode();

    // The status pages: each accepted frame replaces the whole list.
    void showStartStop(const quint8 *data);
    void showReports(const quint8 *data, quint8 length);
    void showConsumers(const quint8 *data);
    void setStatusRows(const QStringList &texts);

    QIcon m_dropDownIcon;
    TableViewModel m_model;
    TableItemDelegate m_delegate;
    Form *m_form = nullptr;
    Kanvio_Raise_Volkswagen *m_adapter = nullptr;

    Q_DISABLE_COPY(VWFunctionSetting)
};
