#pragma once

// Least form of the dialog base and the tips dialog for the dialogs built
// on them until the full versions are in this tree. Where a real header is
// present it takes over and its stand-in below is not compiled.
#if __has_include("ZovDialog.h")
#include "ZovDialog.h"
#else

#include <QDialog>
#include <QTimer>

class ZovDialog : public QDialog
{
public:
    explicit ZovDialog(QWidget *parent = nullptr, bool centred = false)
        : QDialog(parent, parent ? Qt::Widget : Qt::Dialog)
        , m_centred(centred)
    {
        m_autoHideTimer.setSingleShot(true);
        QObject::connect(&m_autoHideTimer, &QTimer::timeout, this, [this] { setVisible(false); });
    }

    void setVisible(bool visible) override
    {
        QDialog::setVisible(visible);
        if (visible && m_autoHideMs > 0)
            m_autoHideTimer.start(int(m_autoHideMs));
        else if (!visible)
            m_autoHideTimer.stop();
    }

    void setAutoHideTime(unsigned long msec, bool keysKeepTimer)
    {
        m_autoHideMs = msec;
        m_keysKeepTimer = keysKeepTimer;
        if (m_autoHideTimer.isActive())
            m_autoHideTimer.start(int(msec));
    }

    void setHideOnClickOutside(bool hide) { m_hideOnClickOutside = hide; }

protected:
    bool m_centred = false;
    bool m_hideOnClickOutside = false;
    bool m_keysKeepTimer = false;
    unsigned long m_autoHideMs = 0;
    QTimer m_autoHideTimer;
};

#endif

#if __has_include("TipsDialog.h")
#include "TipsDialog.h"
#else

#include <QLabel>
#include <QPixmap>

class TipsDialog : public ZovDialog
{
public:
    explicit TipsDialog(QWidget *parent = nullptr)
        : ZovDialog(parent, true)
    {
        setObjectName(QStringLiteral("TipsDialog"));
        resize(420, 220);
        m_image = new QLabel(this);
        m_image->setObjectName(QStringLiteral("imgTips"));
        m_text = new QLabel(this);
        m_text->setObjectName(QStringLiteral("txtTips"));
    }

    void setTips(const QString &text) { m_text->setText(text); }
    void setTipsImage(const QString &path) { m_image->setPixmap(QPixmap(path)); }

private:
    QLabel *m_image = nullptr;
    QLabel *m_text = nullptr;
};

#endif
