#pragma once

#include <QTimer>
#include <QWidget>

class Ui_ConnectingForm;

// A 36-frame spinner ("01.png" to "36.png", one every 83 ms while shown)
// over a line of text.
class ConnectingForm : public QWidget
{
    Q_OBJECT

public:
    explicit ConnectingForm(QWidget *parent);
    ~ConnectingForm() override;

    void setLoadingText(const QString &text);
    void setVisible(bool visible) override;

    Ui_ConnectingForm *form() const { return m_ui; }
    int frameNumber() const { return m_frame; }
    const QTimer &timer() const { return m_timer; }

public slots:
    void onLoaddingTimer();

private:
    Ui_ConnectingForm *m_ui;
    QTimer m_timer;
    quint8 m_frame = 1;   // the next frame to show

    Q_DISABLE_COPY(ConnectingForm)
};
