#pragma once

#include "FileSystemService.h"

#include <QItemDelegate>
#include <QPixmap>
#include <QSize>

// Row painter of the play list: the selection image on the selected row,
// a dark band on even rows, the file name left-aligned.
class PlayListItemDelegate : public QItemDelegate
{
    Q_OBJECT

public:
    explicit PlayListItemDelegate(MediaFileType type, QObject *parent = nullptr);

    void setSelectIndex(int row);
    int selectIndex() const { return m_selectIndex; }
    void setSizeHit(QSize size);

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    QPixmap m_selectImage;
    int m_selectIndex = -1;
    QSize m_sizeHint { 200, 30 };

    Q_DISABLE_COPY(PlayListItemDelegate)
};
