#pragma once

#include <QWidget>

class Ui_ConnectTipsForm;

// How to connect: by USB cable (wired page) or wirelessly with the six-digit
// connect code (wireless page, tips type 16). The page is fixed at
// construction.
class ConnectTipsForm : public QWidget
{
    Q_OBJECT

public:
    ConnectTipsForm(QWidget *parent, unsigned tipsType);
    ~ConnectTipsForm() override;

    void setConnTipsType(unsigned type);
    // Characters 0 to 5 of a code of six or more characters, one per box.
    void setPinCode(const QString &code);
    void retranslateUi();

    Ui_ConnectTipsForm *form() const { return m_ui; }

private slots:
    void on_btnCancel_clicked();

private:
    Ui_ConnectTipsForm *m_ui;

    Q_DISABLE_COPY(ConnectTipsForm)
};
