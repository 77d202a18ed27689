/*
 * Draws list rows indented by tree depth with a focus frame of their own, and builds the
 * open-folder icon. paint and sizeHint share Indent, so the width asked for matches the shift when
 * drawing. SetRowHeight installs the delegate on first use and afterwards only changes its height.
 */
#include "platform/qt/ListRows.h"

#include "platform/qt/FileControls.h"

#include <QListView>
#include <QPainter>
#include <QPainterPath>

namespace vernisel::qt {

void TreeItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    QStyleOptionViewItem indented = option;
    indented.rect.adjust(Indent(index), 0, 0, 0);
    // The keyboard's place is drawn here, on every style: some styles draw no focus
    // frame on list items, and the arrow keys would then move nothing visible.
    const bool focused = (option.state & QStyle::State_HasFocus) != 0;
    // Cleared only in the copy, so that the style does not add a second frame; the original option
    // still holds the state.
    indented.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, indented, index);
    if (focused) {
        painter->save();
        const bool selected = (option.state & QStyle::State_Selected) != 0;
        painter->setPen(
            QPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text), 1,
                 Qt::DotLine));
        painter->setBrush(Qt::NoBrush);
        // A one-pixel pen is centred on its path, so the half-pixel inset keeps the frame inside
        // the row: a row 100 wide is outlined from 0.5 to 99.5.
        painter->drawRect(QRectF(indented.rect).adjusted(0.5, 0.5, -0.5, -0.5));
        painter->restore();
    }
}

QSize TreeItemDelegate::sizeHint(const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.rwidth() += Indent(index);
    // Zero means no fixed height, and the style's own height stands.
    if (height_ > 0) {
        size.setHeight(height_);
    }
    return size;
}

// Level 3 gives 24 pixels. An item without the role reads as 0 and is not indented.
int TreeItemDelegate::Indent(const QModelIndex& index) {
    return 8 * index.data(FolderList::LevelRole).toInt();
}

void SetRowHeight(QListView& list, int height) {
    auto* delegate = dynamic_cast<TreeItemDelegate*>(list.itemDelegate());
    if (delegate == nullptr) {
        // The view does not take ownership of a delegate, so the list is made its parent to delete
        // it.
        delegate = new TreeItemDelegate(&list);
        list.setItemDelegate(delegate);
    }
    delegate->SetHeight(height);
    // Lays the rows out again, since a new height alone does not move those already placed.
    list.doItemsLayout();
}

namespace {

QPixmap ChosenFolderPixmap(const QPalette& palette, int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The shapes below are in a 16 by 16 grid; at size 32 each unit covers two pixels.
    painter.scale(size / 16.0, size / 16.0);
    const QColor base = palette.color(QPalette::Active, QPalette::Highlight);
    const QColor outline = base.darker(170);
    QPen pen(outline, 1.0);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);

    // The back with its tab.
    QPainterPath back;
    back.moveTo(1.5, 13.5);
    back.lineTo(1.5, 2.5);
    back.lineTo(5.5, 2.5);
    back.lineTo(7.0, 4.5);
    back.lineTo(13.5, 4.5);
    back.lineTo(13.5, 13.5);
    back.closeSubpath();
    painter.setBrush(base.darker(120));
    painter.drawPath(back);

    // A sheet inside.
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF(3.5, 5.5, 8.5, 5.0));

    // The front flap, tipped forward.
    QPainterPath front;
    front.moveTo(1.5, 13.5);
    front.lineTo(4.0, 7.5);
    front.lineTo(15.5, 7.5);
    front.lineTo(13.0, 13.5);
    front.closeSubpath();
    painter.setBrush(base.lighter(140));
    painter.drawPath(front);
    return pixmap;
}

} // namespace

QIcon ChosenFolderIcon(const QPalette& palette) {
    QIcon icon;
    // Each size is drawn afresh from the paths, so the common ones are not scaled from another
    // bitmap.
    for (const int size : {16, 24, 32, 48}) {
        icon.addPixmap(ChosenFolderPixmap(palette, size));
    }
    return icon;
}

} // namespace vernisel::qt
