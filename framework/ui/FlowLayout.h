/*
 * Arranges items in rows whose number depends on the width, so the height is asked for through
 * heightForWidth().
 */
#pragma once

#include <QLayout>
#include <QList>
#include <QStyle>

// Places items left to right and wraps them into rows.
class FlowLayout : public QLayout
{
    Q_OBJECT

public:
    // A margin or spacing of -1 leaves the value to the style or the parent layout.
    explicit FlowLayout(QWidget *parent, int margin = -1, int hSpacing = -1, int vSpacing = -1);
    explicit FlowLayout(int margin = -1, int hSpacing = -1, int vSpacing = -1);
    ~FlowLayout() override;

    void addItem(QLayoutItem *item) override;
    int horizontalSpacing() const;
    int verticalSpacing() const;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;
    QSize sizeHint() const override;
    QLayoutItem *takeAt(int index) override;

private:
    // Returns the height needed for the width of rect; with testOnly set, no item is moved.
    int doLayout(const QRect &rect, bool testOnly) const;
    int smartSpacing(QStyle::PixelMetric pm) const;

    QList<QLayoutItem *> m_items;
    // When negative, horizontalSpacing() asks smartSpacing() instead.
    int m_hSpace;
    int m_vSpace;

    Q_DISABLE_COPY(FlowLayout)
};
