#pragma once

#include "ZovDialog.h"

#include <QModelIndex>
#include <QStringList>

class OptionListDelegate;
class QStringListModel;
class Ui_OptionListDialog;

// Lets the user pick one entry of a list of strings; run it with showModel()
// and read getSelectedIndex() when it returns QDialog::Accepted.
class Q_DECL_EXPORT OptionListDialog : public ZovDialog
{
    Q_OBJECT

public:
    explicit OptionListDialog(QWidget *parent = nullptr);
    ~OptionListDialog() override;

    void setSelectTitle(const QString &title);
    void setSelectOptions(const QStringList &options, int index);
    // Replaces the strings only; the chosen row stays as it is.
    void updateDataList(const QStringList &options);
    // The row chosen last; -1 after Cancel.
    int getSelectedIndex() const { return m_selectedIndex; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private slots:
    void on_listView_clicked(const QModelIndex &index);
    void on_btnCancel_clicked();

private:
    Ui_OptionListDialog *m_ui;
    QStringListModel *m_model;
    OptionListDelegate *m_delegate;
    int m_selectedIndex = -1;

    Q_DISABLE_COPY(OptionListDialog)
};
