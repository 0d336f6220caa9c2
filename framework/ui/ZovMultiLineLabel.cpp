/*
 * Draws a label's text with its own layout instead of QLabel's painting. A paint event turns the
 * label's alignment and word wrap into flags; the text is then cleaned of control characters,
 * broken into lines by QTextLayout and drawn line by line at a fixed pitch. The vertical alignment
 * decides which line is drawn first and how far down it starts. Nothing is kept between paints, so
 * the layout is built again for each one.
 */
#include "ZovMultiLineLabel.h"

#include <QFontInfo>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

ZovMultiLineLabel::ZovMultiLineLabel(QWidget *parent, Qt::WindowFlags flags)
    : QLabel(parent, flags)
{
}

ZovMultiLineLabel::ZovMultiLineLabel(const QString &text, QWidget *parent, Qt::WindowFlags flags)
    : QLabel(text, parent, flags)
{
}

void ZovMultiLineLabel::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    int flags = int(alignment());
    if (wordWrap())
        flags |= Qt::TextWordWrap;
    qt_format_text(font(), QRectF(contentsRect()), flags, text(), &painter);
}

namespace {

QString prepareText(const QString &text, int flags, bool rightToLeft)
{
    // Tabs stay only when asked for and when the text is aligned to the side its reading direction
    // starts from; otherwise each becomes one space.
    const bool expandTabs = (flags & Qt::TextExpandTabs)
            && (((flags & Qt::AlignLeft) && !rightToLeft) || ((flags & Qt::AlignRight) && rightToLeft));
    const bool mnemonics = flags & (Qt::TextShowMnemonic | Qt::TextHideMnemonic);
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        QChar c = text.at(i);
        // U+009C ends the text: it and whatever follows are not drawn.
        if (c == QChar(0x9C))
            break;
        if (c == QLatin1Char('\r')) {
            c = QLatin1Char(' ');
        } else if (c == QLatin1Char('\n')) {
            // QTextLayout breaks lines at U+2028, not at '\n', so without this swap the text would
            // run on in one line.
            c = (flags & Qt::TextSingleLine) ? QChar(QLatin1Char(' ')) : QChar(QChar::LineSeparator);
        } else if (c == QLatin1Char('\t') && !expandTabs) {
            c = QLatin1Char(' ');
        } else if (mnemonics && c == QLatin1Char('&')) {
            // A single ampersand is dropped and the letter after it kept: "A&&B &C" becomes "A&B
            // C".
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('&'))
                ++i;   // "&&" stands for one ampersand
            else
                continue;
        }
        out.append(c);
    }
    return out;
}

} // namespace

void qt_format_text(const QFont &font, const QRectF &rect, int flags, const QString &text,
                    QPainter *painter)
{
    const bool rightToLeft = painter && painter->layoutDirection() == Qt::RightToLeft;
    const QString prepared = prepareText(text, flags, rightToLeft);
    // The pixel size the font really has: a font sized in points reports -1.
    const qreal lh = QFontInfo(font).pixelSize() + 4;
    if (prepared.isEmpty() || !painter)
        return;

    QTextLayout layout(prepared, font);
    layout.setCacheEnabled(true);
    const bool wrap = flags & (Qt::TextWordWrap | Qt::TextWrapAnywhere | Qt::TextJustificationForced);
    QTextOption option;
    if (flags & Qt::TextWrapAnywhere)
        option.setWrapMode(QTextOption::WrapAnywhere);
    else if (flags & Qt::TextWordWrap)
        option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    // Without wrapping the width is so large that in practice only line separators end a line.
    const qreal lineWidth = wrap ? qMax<qreal>(0, rect.width()) : 16777216.0;

    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(lineWidth);
        line.setPosition(QPointF(0, 0));
    }
    layout.endLayout();

    const int lines = layout.lineCount();
    const qreal total = lh * lines;
    const qreal H = rect.height();
    const qreal W = rect.width();
    int skip = 0;
    qreal y0 = 0;
    if (flags & Qt::AlignBottom) {
        if (H > total) {
            y0 = H - total;
        } else {
            // Skips the first lines that do not fit. With a pitch of 20, five lines and H 50, skip
            // is ceil(50 / 20) = 3 and y0 is (50 - 40) / 2 = 5, so the last two lines are drawn.
            skip = qMax(0, int(std::ceil((total - H) / lh)));
            y0 = (H - lh * (lines - skip)) * 0.5;
        }
        y0 = qMax(0, int(y0));
    } else if (flags & Qt::AlignVCenter) {
        if (H >= total) {
            y0 = (H - total) * 0.5;
        } else {
            // Skips only half of the excess. In the same case skip is ceil(25 / 20) = 2 and y0 is
            // -5, raised to 0 below; the third and fourth lines are drawn and the fifth no longer
            // fits.
            skip = qMax(0, int(std::ceil(0.5 * (total - H) / lh)));
            y0 = (H - lh * (lines - skip)) * 0.5;
        }
        y0 = qMax(0, int(y0));
    }

    painter->save();
    painter->setFont(font);
    qreal y = 0;
    for (int i = skip; i < lines; ++i) {
        QTextLine line = layout.lineAt(i);
        const qreal naturalWidth = line.naturalTextWidth();
        qreal x = 0;
        if (flags & Qt::AlignHCenter)
            x = qMax(0, int((W - naturalWidth) * 0.5));
        else if (flags & Qt::AlignRight)
            x = int(W - naturalWidth);
        const qreal nextY = int(y + lh);
        if (y0 + nextY > H)
            break;
        // QTextLine draws at its own position, which is 0,0 for every line.
        line.draw(painter, rect.topLeft() + QPointF(x, y0 + y - line.y()));
        y = nextY;
    }
    painter->restore();
}
