#pragma once

#include "TipsDialog.h"
#include "ZovApplication.h"
#include "ZovFramebuffer.h"
#include "ZovTestSupport.h"
#include "ZovUIScale.h"
#include "ZovWindowManager.h"

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QPixmap>
#include <QSize>
#include <QWidget>

#include <initializer_list>
#include <utility>

// Screen of a dialog test run: "WxH" in ZOV_TEST_SCREEN, 800x480 when unset;
// the framebuffer stand-in answers with it.
namespace DialogTestScreen {

inline QSize size()
{
    const QList<QByteArray> parts = qgetenv("ZOV_TEST_SCREEN").split('x');
    if (parts.size() != 2)
        return QSize(800, 480);
    return QSize(parts.at(0).toInt(), parts.at(1).toInt());
}

inline bool query(int, int *width, int *height)
{
    *width = size().width();
    *height = size().height();
    return true;
}

// Call first in initTestCase; true when the application sees the screen.
inline bool setUp()
{
    if (!ZovTest::writeFile(QStringLiteral("/dev/fb0"), QByteArray()))
        return false;
    SetFramebufferSizeQuery(query);
    return ZovApplication::getScreenSize() == size();
}

// With ZOV_SHOT_DIR set, a picture of the widget as "<name>-<W>x<H>.png".
inline void shot(QWidget *widget, const QString &name)
{
    const QString dir = qEnvironmentVariable("ZOV_SHOT_DIR");
    if (dir.isEmpty() || !widget)
        return;
    QDir().mkpath(dir);
    const QSize s = size();
    widget->grab().save(QStringLiteral("%1/%2-%3x%4.png").arg(dir, name).arg(s.width()).arg(s.height()));
}

// The value a table gives this run's screen, 0 when it names none.
inline int forScreen(std::initializer_list<std::pair<QSize, int>> table)
{
    for (const auto &row : table) {
        if (row.first == size())
            return row.second;
    }
    return 0;
}

// Empty when the button's title is drawn at the pixel size given and fits
// its width, else what is wrong.
inline QString titleFault(const QAbstractButton *button, int pixels)
{
    if (!button || button->text().isEmpty())
        return QStringLiteral("no title");
    if (button->font().pixelSize() != pixels)
        return QStringLiteral("%1 px font, not %2").arg(button->font().pixelSize()).arg(pixels);
    const int advance = button->fontMetrics().horizontalAdvance(button->text());
    if (advance > button->width())
        return QStringLiteral("%1 px of text in %2 px").arg(advance).arg(button->width());
    return QString();
}

// The text of the window manager's alert tip while it is shown, else empty.
inline QString tipText()
{
    auto *tips = ZovWindowManager::instance()->findChild<TipsDialog *>();
    auto *label = tips ? tips->findChild<QLabel *>(QStringLiteral("txtTips")) : nullptr;
    return label && tips->isVisible() ? label->text() : QString();
}

inline void hideTip()
{
    if (auto *tips = ZovWindowManager::instance()->findChild<TipsDialog *>())
        tips->setVisible(false);
}

} // namespace DialogTestScreen
