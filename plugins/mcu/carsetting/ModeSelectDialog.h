#pragma once

#include "ZovDialog.h"

#include <QList>
#include <QModelIndex>
#include <QStandardItemModel>
#include <QTimer>

class Ui_ModeSelectDialog;

// A one-row strip of mode-app icons (the radio window 612 and the product's
// mode apps). While shown, each modeAppSwitch moves the selection one icon
// on; 2 s after the last move the selected app is chosen (modeSelectChange)
// and the strip hides. A click outside hides it without a choice.
class ModeSelectDialog : public ZovDialog
{
    Q_OBJECT

public:
    explicit ModeSelectDialog(QWidget *parent = nullptr);
    ~ModeSelectDialog() override;

    void setVisible(bool visible) override;
    // The apps in row order; apps without an icon are left out.
    void setModeAppList(QList<unsigned int> ids);
    // The next row (wrapping) while shown.
    void modeAppSwitch();
    // ":/resources/xbs_honda/mode/..._h.png"; empty for an app without one.
    static QString getModeIconPath(unsigned appId);

    QList<unsigned int> modeAppIds() const { return m_ids; }
    int currentRow() const;

    // The time without a move after which the selection is chosen (2000
    // ms); tests shorten it. Dialogs made afterwards use it.
    static void setSelectTimeout(int milliseconds);

signals:
    void modeSelectChange(uint appId);

private slots:
    void on_listView_indexesMoved(const QModelIndexList &indexes);
    void on_listView_activated(const QModelIndex &index);
    void on_listView_entered(const QModelIndex &index);
    void on_listView_onSelectChanged(const QModelIndex &current, const QModelIndex &previous);
    void onSelectTimeout();

private:
    void selectRow(int row);

    Ui_ModeSelectDialog *ui;
    QList<unsigned int> m_ids;
    QStandardItemModel m_model;
    QTimer m_selectTimer;

    Q_DISABLE_COPY(ModeSelectDialog)
};
