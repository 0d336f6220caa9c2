#pragma once

#include <QString>
#include <QWidget>

class Ui_ConnectFaileForm;

// Why the connection failed and what to try, with Reconnect and Cancel.
class ConnectFaileForm : public QWidget
{
    Q_OBJECT

public:
    enum ConnectTipsType { ConnectFailed = 1, InitFailed = 2 };

    explicit ConnectFaileForm(QWidget *parent);
    ~ConnectFaileForm() override;

    // Types 1 and 2 fill the texts (the name replaces %1 in the headline);
    // any other type is only stored.
    void setConnectTipsType(int type, const QString &name);
    int connectTipsType() const { return m_tipsType; }
    QString deviceName() const { return m_deviceName; }
    void retranslateUi();

    Ui_ConnectFaileForm *form() const { return m_ui; }

private slots:
    void on_btnReconnect_clicked();
    void on_btnCancel_clicked();

private:
    Ui_ConnectFaileForm *m_ui;
    int m_tipsType = ConnectFailed;
    QString m_deviceName;

    Q_DISABLE_COPY(ConnectFaileForm)
};
