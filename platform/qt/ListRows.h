#pragma once

// How the folder and file lists draw their rows.

#include <QIcon>
#include <QPalette>
#include <QStyledItemDelegate>

class QListView;

namespace vernisel::qt {

// Draws each item indented by its depth in the folder tree (FolderList::LevelRole), at
// a fixed height when one is set.
class TreeItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void SetHeight(int height) { height_ = height; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    static int Indent(const QModelIndex& index);
    int height_ = 0;
};

// Gives every row of a list the same height; the list's own delegate is kept when it
// is ours.
void SetRowHeight(QListView& list, int height);

// The picture of the chosen folder: an open folder with its front flap tipped forward
// and a sheet showing inside, in the colours of the list's highlight, so that it reads
// as "open" at a glance beside the style's closed folders.
QIcon ChosenFolderIcon(const QPalette& palette);

} // namespace vernisel::qt
