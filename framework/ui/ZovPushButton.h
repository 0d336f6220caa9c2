#pragma once

#include <QProxyStyle>
#include <QPushButton>

// Draws item text inside a padding.
class ZovButtonStyle : public QProxyStyle
{
    Q_OBJECT

public:
    ZovButtonStyle();

    void setTextPadding(int left, int top, int right, int bottom);
    void drawItemText(QPainter *painter, const QRect &rect, int flags, const QPalette &palette,
                      bool enabled, const QString &text,
                      QPalette::ColorRole textRole = QPalette::NoRole) const override;

private:
    int m_left = 0;
    int m_top = 0;
    int m_right = 0;
    int m_bottom = 0;
};

// A push button inside scrolling content: presses and moves also reach the
// parent (so a flick can start on it), and the click is dropped when the
// content moved under the finger.
class ZovPushButton : public QPushButton
{
    Q_OBJECT

public:
    explicit ZovPushButton(QWidget *parent = nullptr);
    explicit ZovPushButton(const QString &text, QWidget *parent = nullptr);
    ZovPushButton(const QIcon &icon, const QString &text, QWidget *parent = nullptr);
    ~ZovPushButton() override;

    void setTextPadding(int left, int top, int right, int bottom);
    void setupLogic();

protected:
    bool event(QEvent *event) override;

private:
    QPoint referencePosition() const;

    bool m_moved = false;
    QPoint m_referencePos;
    QPoint m_pressPos;
    ZovButtonStyle *m_style = nullptr;

    Q_DISABLE_COPY(ZovPushButton)
};
