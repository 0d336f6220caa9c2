#pragma once

#include "ZovDialog.h"

#include <QTimer>

namespace Ui {
class LoadingDlg;
}

// The framework's busy dialog: an animated image, a text and an optional
// close button. The animation runs only while the dialog is shown.
class LoadingDlg : public ZovDialog
{
    Q_OBJECT

public:
    explicit LoadingDlg(QWidget *parent = nullptr);
    ~LoadingDlg() override;

    void setLoadingText(const QString &text);
    void setCloseButtonVisible(bool visible);
    void setVisible(bool visible) override;

public slots:
    void onTimer();
    void on_btnClose_clicked();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    Ui::LoadingDlg *ui;
    QTimer m_timer;
    int m_frame = 0;

    Q_DISABLE_COPY(LoadingDlg)
};
