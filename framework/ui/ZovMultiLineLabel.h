#pragma once

#include <QLabel>

class QPainter;

// A label that lays out its text itself with a fixed line pitch (the font's
// pixel size + 4) and draws only the lines that fit whole: bottom-aligned
// text keeps its last lines, centred text its middle ones.
class ZovMultiLineLabel : public QLabel
{
    Q_OBJECT

public:
    explicit ZovMultiLineLabel(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    explicit ZovMultiLineLabel(const QString &text, QWidget *parent = nullptr,
                               Qt::WindowFlags flags = Qt::WindowFlags());

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Q_DISABLE_COPY(ZovMultiLineLabel)
};

// Lays out and draws text into rect with the label's line rules.
void qt_format_text(const QFont &font, const QRectF &rect, int flags, const QString &text,
                    QPainter *painter);
