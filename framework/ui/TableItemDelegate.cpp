/*
 * Draws a table row as one item and finds out which check cell was tapped. paint() takes the row
 * rectangle and places the cells from left to right, getting widths, padding, values and alignment
 * from the model through roles. editorEvent() keeps the pressed check cell in a state shared by
 * the whole process and emits itemColumnClicked when the release lands in that cell. Neither
 * method writes to the model. The highlighted row is separate from this and comes from
 * onItemPressed().
 */
#include "TableItemDelegate.h"

#include "TableViewModel.h"

#include <QApplication>
#include <QCheckBox>
#include <QIcon>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPersistentModelIndex>
#include <QPointer>

namespace {

// Shared by every delegate of the process: the check cell under the finger.
struct PressState {
    // Persistent, so it follows the cell if rows are announced as removed between press and
    // release, and turns invalid if the cell itself goes or the model is reset.
    QPersistentModelIndex index;
    QRect rect;
};

PressState &pressState()
{
    static PressState state;
    return state;
}

// Hidden check box handed to the style so that check-box style sheet rules
// apply to painted check cells.
QCheckBox *styleCheckBox()
{
    // The QPointer becomes null when the box is deleted, so a later call creates a new one instead
    // of using a dead pointer.
    static QPointer<QCheckBox> box;
    if (!box) {
        box = new QCheckBox;
        box->hide();
        // Ties the box's end to the application's shutdown; a static widget would otherwise be
        // destroyed after QApplication, which Qt does not allow.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, box.data(), &QObject::deleteLater);
    }
    return box;
}

bool isCheckText(const QString &text)
{
    // The match is exact, so "True" is drawn as plain text. A bool cell counts as well, because
    // QVariant turns it into "true" or "false".
    return text == QLatin1String("true") || text == QLatin1String("false");
}

} // namespace

TableItemDelegate::TableItemDelegate(QObject *parent)
    : QItemDelegate(parent)
{
}

void TableItemDelegate::onItemPressed(const QModelIndex &index)
{
    // An invalid index stores -1, which matches no row and so clears the highlight at the next
    // paint.
    m_pressedRow = index.isValid() ? index.row() : -1;
}

void TableItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const
{
    const QRect r = option.rect;
    const QAbstractItemModel *model = index.model();
    if (!model)
        return;

    // The saved state keeps the gradient pen below from colouring the cell texts, which are drawn
    // with the painter's original pen.
    painter->save();
    if (index.row() == m_pressedRow)
        painter->fillRect(r, QColor(50, 50, 50, 255));
    // Both ends have the same y, so the separator line fades sideways from black through grey to
    // black.
    QLinearGradient gradient(r.left(), r.bottom(), r.right(), r.bottom());
    gradient.setColorAt(0, QColor(0, 0, 0, 255));
    gradient.setColorAt(0.5, QColor(90, 90, 90, 255));
    gradient.setColorAt(1, QColor(0, 0, 0, 255));
    painter->setPen(QPen(QBrush(gradient), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    painter->restore();

    const int columns = model->columnCount(QModelIndex());
    const bool percent = model->data(index, WidthPercentModeRole).toBool();
    const QPoint padding = model->data(index, PaddingPercentRole).toPoint();

    int width = r.width();
    int top, x;
    // In percent mode the padding is taken off first and the columns share what is left. For a row
    // 800 wide and 40 high with padding (5, 10), the cells start 40 in and 4 down, and a column of
    // 50 gets 380 of the remaining 760.
    if (percent) {
        top = r.top() + int(float(r.bottom() - r.top() + 1) * (float(padding.y()) / 100.0f));
        const int px = int(float(width) * (float(padding.x()) / 100.0f));
        x = r.left() + px;
        width -= px;
    } else {
        top = r.top() + padding.y();
        x = r.left() + padding.x();
        width -= padding.x();
    }

    for (int i = 0; i < columns; ++i) {
        // Only the row of the given index matters here; each call draws every column of that row.
        const QModelIndex cell = model->index(index.row(), i);
        const QSize size = model->data(cell, Qt::SizeHintRole).toSize();
        const int w = percent ? int(float(width) * (float(size.width()) / 100.0f)) : size.width();
        const QRect cellRect(x, top, w, size.height());
        const QVariant value = model->data(cell, Qt::DisplayRole);

        // Icons arrive here unchanged because the model returns a value without a text form as it
        // is.
        if (value.userType() == QMetaType::QIcon) {
            const QIcon icon = value.value<QIcon>();
            if (!icon.isNull())
                icon.paint(painter, cellRect, Qt::AlignCenter, QIcon::Normal, QIcon::Off);
        } else {
            const QString text = value.toString();
            if (isCheckText(text)) {
                QStyleOptionButton check;
                check.rect = cellRect;
                check.state = QStyle::State_Enabled
                        | (text == QLatin1String("true") ? QStyle::State_On : QStyle::State_Off);
                QWidget *box = styleCheckBox();
                box->style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &check, painter, box);
            } else if (!text.isEmpty()) {
                const int align = int(model->data(cell, Qt::TextAlignmentRole).toUInt());
                painter->drawText(cellRect, align, text);
            }
        }
        // Advances past empty cells too, so later columns stay in line from row to row.
        x += w;
    }

    // drawFocus() itself draws nothing unless the item has the focus, so this adds the condition
    // that the window is active.
    if (option.state & QStyle::State_Active)
        drawFocus(painter, option, r);
}

bool TableItemDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                    const QStyleOptionViewItem &option, const QModelIndex &index)
{
    PressState &state = pressState();
    if (event->type() == QEvent::MouseButtonPress && model) {
        const QPoint pos = static_cast<QMouseEvent *>(event)->pos();
        const QRect r = option.rect;
        const int columns = model->columnCount(QModelIndex());
        const bool percent = model->data(index, WidthPercentModeRole).toBool();
        int x = r.left();
        for (int i = 0; i < columns; ++i) {
            const QModelIndex cell = model->index(index.row(), i);
            const QSize size = model->data(cell, Qt::SizeHintRole).toSize();
            const int w = percent ? int(float(r.right() - r.left() + 1) * (float(size.width()) / 100.0f))
                                  : size.width();
            const QRect cellRect(x, r.top(), w, size.height());
            // A press is taken only if the column is editable, the point lies in the cell and the
            // cell holds a check value.
            if (model->data(cell, ColumnEditableRole).toBool() && cellRect.contains(pos)
                    && isCheckText(model->data(cell, Qt::DisplayRole).toString())) {
                state.index = cell;
                state.rect = cellRect;
                event->accept();
                // Returning true keeps the press from the base class.
                return true;
            }
            x += w;
        }
        // A press anywhere else drops the remembered cell, so that a later release cannot act on
        // it.
        state = PressState();
        return QItemDelegate::editorEvent(event, model, option, index);
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        const QPoint pos = static_cast<QMouseEvent *>(event)->pos();
        if (state.index.isValid() && state.rect.contains(pos)) {
            // Copied first because the reset on the next line empties the state. The reset comes
            // before the signal so that a receiver that runs its own event loop finds no pending
            // press.
            const QModelIndex clicked = state.index;
            state = PressState();
            emit itemColumnClicked(model, clicked);
            event->accept();
            return true;
        }
        // Moving off the cell before letting go cancels the tap.
        state = PressState();
        return QItemDelegate::editorEvent(event, model, option, index);
    }
    return QItemDelegate::editorEvent(event, model, option, index);
}
