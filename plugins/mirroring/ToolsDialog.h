#pragma once

#include "ZovDialog.h"

#include <QTimer>

namespace Ui {
class ToolsDialog;
}

// The mirroring window's tool bar: menu, back, home, minimise and exit
// buttons. It closes itself 5 s after it was shown or last used.
class ToolsDialog : public ZovDialog
{
    Q_OBJECT

public:
    explicit ToolsDialog(QWidget *parent = nullptr);
    ~ToolsDialog() override;

    Ui::ToolsDialog *form() const { return m_ui; }
    bool isAutoHideActive() const { return m_hideTimer.isActive(); }
    int autoHideRemaining() const { return m_hideTimer.remainingTime(); }

    void setVisible(bool visible) override;

signals:
    void minimized();
    void keyPressed(int keyCode);   // 1 menu, 2 home, 3 back, 4 exit

private slots:
    void on_btnMenu_clicked();
    void on_btnHome_clicked();
    void on_btnBack_clicked();
    void on_btnExit_clicked();
    void on_btnMini_clicked();
    void onHideTimeout();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buttonUsed(int keyCode);

    Ui::ToolsDialog *m_ui;
    QTimer m_hideTimer;

    Q_DISABLE_COPY(ToolsDialog)
};
