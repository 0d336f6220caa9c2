#pragma once

#include <QLabel>

// A label that shows its full text elided to its width.
class QElideLabel : public QLabel
{
    Q_OBJECT

public:
    explicit QElideLabel(QWidget *parent = nullptr);

    void setFullText(const QString &text);
    QString fullText() const { return m_fullText; }
    void setElideMode(Qt::TextElideMode mode);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateShownText(int width);

    QString m_fullText;
    Qt::TextElideMode m_elideMode = Qt::ElideRight;

    Q_DISABLE_COPY(QElideLabel)
};
