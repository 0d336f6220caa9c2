/*
 * Works out the factor between the 800 x 480 design and the app window and multiplies widget and
 * layout measures by it. The setters read the measure an object has now and write the product
 * back, so calling one twice scales twice. Two further helpers empty a layout and give a form its
 * style sheet again.
 */
#include "ZovUIScale.h"

#include "ZovApplication.h"

#include <QLayout>
#include <QWidget>

namespace {
int scaled(int value, float scale)
{
    // Cuts towards zero: 35 at 1.25 is 43.75 and gives 43, where rounded() gives 44.
    return int(float(value) * scale);
}

int rounded(int value, float scale)
{
    return qRound(double(float(value) * scale));
}
} // namespace

float getUIScaleWith800x480()
{
    return getUIScaleWith800x480FromSize(ZovApplication::getAppWindowSize());
}

float getUIScaleWith800x480FromSize(const QSize &size)
{
    const float sx = float(size.width()) / 800.0f;
    const float sy = float(size.height()) / 480.0f;
    // The smaller quotient makes the form fit both ways: 1024 x 600 gives 1.28 and 1.25, so 1.25
    // is used.
    return sx < sy ? sx : sy;
}

QSize getUIScaleSize(const QSize &size, float scale)
{
    return QSize(scaled(size.width(), scale), scaled(size.height(), scale));
}

QMargins getUIScaleMargins(const QMargins &margins, float scale)
{
    return QMargins(scaled(margins.left(), scale), scaled(margins.top(), scale),
                    scaled(margins.right(), scale), scaled(margins.bottom(), scale));
}

QRect getUIScaleRect(const QRect &rect, float scale)
{
    // QRect's right edge is left + width - 1. A rect 100 wide at x 0 has right 99, which at 1.25
    // becomes 124, so the new width is 125.
    return QRect(QPoint(rounded(rect.left(), scale), rounded(rect.top(), scale)),
                 QPoint(rounded(rect.right(), scale), rounded(rect.bottom(), scale)));
}

void setUIScaleSize(QWidget *widget, float scale)
{
    if (!widget)
        return;
    // The minimum serves as the design size, so a widget without one ends up fixed at 0 x 0.
    const QSize size = getUIScaleSize(widget->minimumSize(), scale);
    widget->setMinimumSize(size);
    widget->setMaximumSize(size);
}

void setUIScaleWidth(QWidget *widget, float scale)
{
    if (!widget)
        return;
    const int width = scaled(widget->minimumWidth(), scale);
    widget->setMinimumWidth(width);
    widget->setMaximumWidth(width);
}

void setUIScaleHeight(QWidget *widget, float scale)
{
    if (!widget)
        return;
    const int height = scaled(widget->minimumHeight(), scale);
    widget->setMinimumHeight(height);
    widget->setMaximumHeight(height);
}

void setUILayoutSpaceScale(QLayout *layout, float scale)
{
    if (layout)
        layout->setSpacing(scaled(layout->spacing(), scale));
}

void setUILayoutMarginsScale(QLayout *layout, float scale)
{
    if (layout)
        layout->setContentsMargins(getUIScaleMargins(layout->contentsMargins(), scale));
}

void setUILayoutMarginsAndSpaceScale(QLayout *layout, float scale)
{
    setUILayoutMarginsScale(layout, scale);
    setUILayoutSpaceScale(layout, scale);
}

void clearLayout(QLayout *layout)
{
    if (!layout)
        return;
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QLayout *nested = item->layout()) {
            clearLayout(nested);
            delete nested;   // the item is the nested layout itself
            continue;
        }
        if (QWidget *widget = item->widget()) {
            // The widget dies at once, not through deleteLater(), so do not clear a layout from a
            // signal of a widget inside it.
            widget->setParent(nullptr);
            delete widget;
        }
        delete item;
    }
}

void restyleForm(QWidget *form, const QString &sheet)
{
    if (!form)
        return;
    form->ensurePolished();
    form->setStyleSheet(QString());
    form->setStyleSheet(sheet);
}
