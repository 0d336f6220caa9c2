#pragma once

#include <QPushButton>
#include <QTimer>

class QLabel;

// A preset button of the radio window: shows a rich text (the frequency with
// its unit), carries the preset's frequency and position, and tells a short
// click (tune it) from a 1750 ms long press (store the current frequency).
class StationLabel : public QPushButton
{
    Q_OBJECT

public:
    explicit StationLabel(QWidget *parent = nullptr);
    ~StationLabel() override;

    void setText(const QString &text);
    QString text() const;
    void setAlignment(Qt::AlignmentFlag alignment);
    void setStationFrequency(quint16 frequency) { m_frequency = frequency; }
    quint16 stationFrequncy() const { return m_frequency; }
    void setStaionIndex(int index) { m_index = index; }
    int getStationIndex() const { return m_index; }

signals:
    void clicked();
    void longPressed();

public slots:
    void onPressTimeout();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QLabel *m_label = nullptr;
    QTimer m_pressTimer;
    bool m_longPressed = false;   // this press has long-pressed: it clicks no more
    int m_index = -1;
    quint16 m_frequency = 0;

    Q_DISABLE_COPY(StationLabel)
};
