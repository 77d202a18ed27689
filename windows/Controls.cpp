#include "windows/Controls.h"

#include <QAbstractItemView>
#include <QFont>
#include <QPalette>
#include <QPlainTextEdit>
#include <QStyledItemDelegate>

namespace vernisel {

namespace {

class FixedHeightDelegate : public QStyledItemDelegate {
public:
    FixedHeightDelegate(int height, QObject* parent)
        : QStyledItemDelegate(parent), height_(height) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return {QStyledItemDelegate::sizeHint(option, index).width(), height_};
    }

private:
    int height_;
};

} // namespace

void SetUpHeadingMemo(QPlainTextEdit* memo, const QString& text) {
    memo->setReadOnly(true);
    memo->setPlainText(text);
    memo->setFrameStyle(QFrame::Panel | QFrame::Raised);
    memo->setLineWidth(1);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo->document()->setDocumentMargin(1);
    // The parent's colour shows through the text area.
    QPalette palette = memo->palette();
    const QColor parentColor = memo->parentWidget() != nullptr
                                   ? memo->parentWidget()->palette().color(QPalette::Window)
                                   : palette.color(QPalette::Window);
    palette.setColor(QPalette::Base, parentColor);
    memo->setPalette(palette);
    memo->setFocusPolicy(Qt::NoFocus);
}

void SetBackground(QWidget* control, const QColor& color) {
    QPalette palette = control->palette();
    palette.setColor(QPalette::Base, color);
    palette.setColor(QPalette::Button, color);
    control->setPalette(palette);
}

void SetItemHeight(QAbstractItemView* view, int height) {
    view->setItemDelegate(new FixedHeightDelegate(height, view));
}

QFont LabelFont(const QFont& base, int pixelHeight, bool bold) {
    QFont font = base;
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    return font;
}

} // namespace vernisel
