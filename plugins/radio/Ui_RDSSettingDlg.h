#pragma once

class QDialog;
class QHBoxLayout;
class QLabel;
class QListView;
class QPushButton;
class QVBoxLayout;
class QWidget;

// Form of the programme-type dialog, 300 x 400. Object names are also the
// style-sheet selectors and bind the dialog's on_<name>_<signal> slots.
class Ui_RDSSettingDlg
{
public:
    QWidget *verticalLayoutWidget = nullptr;
    QVBoxLayout *verticalLayout = nullptr;
    QLabel *labTitle = nullptr;
    QListView *listView = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;

    void setupUi(QDialog *RDSSettingDlg);
    void retranslateUi(QDialog *RDSSettingDlg);
};
