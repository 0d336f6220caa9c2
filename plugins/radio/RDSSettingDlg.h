#pragma once

#include "ZovDialog.h"

#include <QModelIndex>

class PTYStringListModel;
class Ui_RDSSettingDlg;

// The programme-type dialog of the radio's RDS panel: one of the RDS
// programme types 0 to 29 is chosen from a list; the row is the code.
class RDSSettingDlg : public ZovDialog
{
    Q_OBJECT

public:
    explicit RDSSettingDlg(QWidget *parent = nullptr);
    ~RDSSettingDlg() override;

    // Makes the row current and scrolls it into view.
    void setSelectIndex(int index);

signals:
    void ptySelected(int index);

private slots:
    void on_btnOk_clicked();
    void on_btnCancel_clicked();
    void on_listView_clicked(const QModelIndex &index);
    void on_listView_entered(const QModelIndex &index);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    Ui_RDSSettingDlg *ui = nullptr;
    PTYStringListModel *model = nullptr;

    Q_DISABLE_COPY(RDSSettingDlg)
};
