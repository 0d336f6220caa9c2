#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

class QLayout;
class QString;
class QWidget;

// Every form is drawn for an 800 x 480 screen; these helpers give the factor
// of the real screen and apply it. Products are taken in single precision.

// min(width / 800, height / 480) of the app window size (the height quotient on a tie).
Q_DECL_EXPORT float getUIScaleWith800x480();
Q_DECL_EXPORT float getUIScaleWith800x480FromSize(const QSize &size);

Q_DECL_EXPORT QSize getUIScaleSize(const QSize &size, float scale);          // truncated
Q_DECL_EXPORT QMargins getUIScaleMargins(const QMargins &margins, float scale); // truncated
Q_DECL_EXPORT QRect getUIScaleRect(const QRect &rect, float scale);          // edges rounded

// The widget's minimum size, scaled, becomes its fixed size (or width, height).
Q_DECL_EXPORT void setUIScaleSize(QWidget *widget, float scale);
Q_DECL_EXPORT void setUIScaleWidth(QWidget *widget, float scale);
Q_DECL_EXPORT void setUIScaleHeight(QWidget *widget, float scale);

Q_DECL_EXPORT void setUILayoutSpaceScale(QLayout *layout, float scale);
Q_DECL_EXPORT void setUILayoutMarginsScale(QLayout *layout, float scale);
Q_DECL_EXPORT void setUILayoutMarginsAndSpaceScale(QLayout *layout, float scale);

// Takes every item out of the layout, deleting its widgets and nested layouts.
Q_DECL_EXPORT void clearLayout(QLayout *layout);

// Gives a form whose widgets exist the style sheet. Qt 5 keeps the rules the
// children were first styled with when the form's sheet merely changes
// before they are polished; the form polished and its sheet cleared first,
// the new sheet reaches them. Null ignored.
Q_DECL_EXPORT void restyleForm(QWidget *form, const QString &sheet);
