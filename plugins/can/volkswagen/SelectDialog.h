#pragma once

#include "ZovDialog.h"

#include <QLabel>
#include <QString>
#include <QStringList>

class QButtonGroup;
class QLayout;
class QPushButton;
class Ui_SelectDialog;

// The modal chooser of the vehicle-function pages: a title, one content
// area set up once as an exclusive check-box list, a slider stepping
// between two bounds, or a message, and Cancel and Ok. Run it with
// showModel() and read the choice when that returns 1.
class SelectDialog : public ZovDialog
{
    Q_OBJECT

public:
    explicit SelectDialog(QWidget *parent);
    ~SelectDialog() override;

    // Shown in the title line; the dialog's own window title stays empty.
    void setWindowTitle(const QString &title);
    void setContentLayout(QLayout *layout);

    // The first of these three fixes the mode; later calls do nothing.
    void setContentText(QString text);
    void setCheckBoxListMode(QStringList items, QString current, bool exclusive);
    void setSliderMode(int min, int max, int step, int value, QString unit);

    // The checked option's index; -1 when none is checked or there is no list.
    int getCheckedIndex();
    // The slider's value; -1 without a slider.
    int getSliderValue();
    QString getSliderValueText();
    void hideButtons();

private slots:
    void on_btnCancel_clicked();
    void on_btnOk_clicked();
    void onSliderIncButtonClicked();
    void onSliderDecButtonClicked();

private:
    void showSliderValue();

    int value = -1;
    int minimum = 0;
    int maximum = 0;
    int step = 0;
    QString unit;
    QLabel m_message;
    QLayout *m_contentLayout = nullptr;
    QButtonGroup *m_optionGroup = nullptr;
    QPushButton *m_valueDisplay = nullptr;
    Ui_SelectDialog *ui;

    Q_DISABLE_COPY(SelectDialog)
};
