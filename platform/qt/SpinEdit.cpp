#include "platform/qt/SpinEdit.h"

#include "platform/ControlRules.h"
#include "platform/qt/Adapter.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QToolButton>

namespace vernisel::qt {
namespace {

QToolButton* MakeArrow(Qt::ArrowType arrow, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setArrowType(arrow);
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoRepeat(true);
    button->setFixedWidth(15);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored);
    return button;
}

} // namespace

SpinEdit::SpinEdit(CountReader read, QWidget* parent)
    : QWidget(parent), read_(std::move(read)), edit_(new QLineEdit(this)),
      up_(MakeArrow(Qt::UpArrow, this)), down_(MakeArrow(Qt::DownArrow, this)) {
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(edit_, 0, 0, 2, 1);
    layout->addWidget(up_, 0, 1);
    layout->addWidget(down_, 1, 1);

    edit_->setText(QStringLiteral("0"));
    // Only typed keys are filtered; pasted or dropped text goes in unchanged, so there
    // is deliberately no validator.
    edit_->installEventFilter(this);
    setFocusProxy(edit_);

    connect(edit_, &QLineEdit::textChanged, this, &SpinEdit::Changed);
    connect(up_, &QToolButton::clicked, this, [this] { StepBy(1); });
    connect(down_, &QToolButton::clicked, this, [this] { StepBy(-1); });
}

QString SpinEdit::Text() const {
    return edit_->text();
}

void SpinEdit::SetText(const QString& text) {
    edit_->setText(text);
}

QLineEdit* SpinEdit::Editor() const {
    return edit_;
}

QToolButton* SpinEdit::UpButton() const {
    return up_;
}

QToolButton* SpinEdit::DownButton() const {
    return down_;
}

void SpinEdit::StepBy(int delta) {
    // The arrows read the text as the count is read everywhere else ("$10" is 16), so
    // what they step from is the number the pages will be made for.
    edit_->setText(
        QString::fromStdString(StepCountText(edit_->text().toUtf8().toStdString(), delta, read_)));
}

bool SpinEdit::eventFilter(QObject* watched, QEvent* event) {
    if (watched != edit_ || event->type() != QEvent::KeyPress) {
        return QWidget::eventFilter(watched, event);
    }
    auto* key = static_cast<QKeyEvent*>(event);
    switch (key->key()) {
    case Qt::Key_Up:
        StepBy(1);
        return true;
    case Qt::Key_Down:
        StepBy(-1);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        QApplication::beep();
        emit KeyRejected();
        return true;
    default:
        break;
    }
    // Shortcuts (Ctrl+C, Ctrl+V, Ctrl+Z ...) are control keys whatever text the
    // platform gives them, and keys with no text (arrows, Home, End, function keys,
    // modifiers) always pass.
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        return false;
    }
    // The decimal separator of the user's locale (a locale without one has NUL here,
    // which passes as a control character anyway).
    const QList<uint> separator = QLocale().decimalPoint().toUcs4();
    const char32_t decimalSeparator = separator.isEmpty() ? U'\0' : separator.front();
    for (const uint c : key->text().toUcs4()) {
        if (!IsCountFieldChar(c, decimalSeparator)) {
            QApplication::beep();
            emit KeyRejected();
            return true;
        }
    }
    return false;
}

} // namespace vernisel::qt

namespace vernisel {

SpinEdit::SpinEdit(Form& parent, const Bounds& bounds, CountReader read)
    : Control(parent, Made(new qt::SpinEdit(std::move(read), FormWidgetOf(parent)), bounds)) {
    qt::SpinEdit* edit = As<qt::SpinEdit>(this);
    QObject::connect(edit, &qt::SpinEdit::Changed, [this] { RunHandler(OnChange); });
    QObject::connect(edit, &qt::SpinEdit::KeyRejected, [this] { RunHandler(OnKeyRejected); });
}

void SpinEdit::StepBy(int delta) {
    As<qt::SpinEdit>(this)->StepBy(delta);
}

namespace qt {

SpinEdit* Widget(const vernisel::SpinEdit* edit) {
    return As<SpinEdit>(edit);
}

} // namespace qt
} // namespace vernisel
