// The platform layer's controls on Qt widgets.
#include "platform/Shell.h"
#include "platform/qt/Controls.h"
#include "platform/qt/Native.h"
#include "platform/qt/ProgressWindow.h"
#include "platform/qt/Shell.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <algorithm>

namespace vernisel {
namespace {

using qt::ToQString;
using qt::ToUtf8;

QColor Color(ColorValue value) {
    return qt::Form::FromColorValue(value);
}

template <class W> W* As(const Control* control) {
    return control != nullptr ? qobject_cast<W*>(control->GetNative().widget.data()) : nullptr;
}

QWidget* FormWidgetOf(Form& form) {
    return form.GetNative().widget.get();
}

// Places a new widget on its form and shows it there.
template <class W> std::unique_ptr<Control::Native> Made(W* widget, const Bounds& bounds) {
    qt::Form::Place(widget, bounds.left, bounds.top, bounds.width, bounds.height);
    auto native = std::make_unique<Control::Native>();
    native->widget = widget;
    return native;
}

// Takes a control's mouse presses, so that they never reach the form, and calls
// clicked for a click: the left button goes up over the control it went down on.
class ClickFilter final : public QObject {
public:
    ClickFilter(QWidget* control, std::function<void()> clicked)
        : QObject(control), clicked_(std::move(clicked)) {
        control->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            return true;
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            auto* control = static_cast<QWidget*>(watched);
            if (mouse->button() == Qt::LeftButton &&
                control->rect().contains(mouse->position().toPoint())) {
                RunHandler(clicked_);
            }
            return true;
        }
        default:
            return false;
        }
    }

private:
    std::function<void()> clicked_;
};

} // namespace

// Controls

Control::Control(Form& parent, std::unique_ptr<Native> native)
    : parent_(parent), native_(std::move(native)) {}

Control::~Control() {
    delete native_->widget.data();
}

// The widget goes with its parent, the form's widget: a control that outlives its
// form has none left, and is neither enabled nor visible.
void Control::SetSystemEnabled(bool enabled) {
    if (QWidget* widget = native_->widget)
        widget->setEnabled(enabled);
}

bool Control::Enabled() const {
    const QWidget* widget = native_->widget;
    return widget != nullptr && widget->isEnabled();
}

void Control::SetSystemVisible(bool visible) {
    if (QWidget* widget = native_->widget)
        widget->setVisible(visible);
}

bool Control::Visible() const {
    const QWidget* widget = native_->widget;
    return widget != nullptr && widget->isVisibleTo(widget->parentWidget());
}

void Control::SetText(std::string_view text) {
    QWidget* widget = native_->widget;
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        button->setText(ToQString(text));
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
        label->setText(ToQString(text));
    } else if (auto* memo = qobject_cast<QPlainTextEdit*>(widget)) {
        memo->setPlainText(ToQString(text));
    } else if (auto* edit = qobject_cast<qt::SpinEdit*>(widget)) {
        edit->SetText(ToQString(text));
    }
}

std::string Control::Text() const {
    QWidget* widget = native_->widget;
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        return ToUtf8(button->text());
    }
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        return ToUtf8(label->text());
    }
    if (auto* memo = qobject_cast<QPlainTextEdit*>(widget)) {
        return ToUtf8(memo->toPlainText());
    }
    if (auto* edit = qobject_cast<qt::SpinEdit*>(widget)) {
        return ToUtf8(edit->Text());
    }
    return {};
}

void Control::SetFocus() {
    QWidget* widget = native_->widget;
    if (widget == nullptr) {
        return;
    }
    // Marked as the keyboard's: the styles draw the focus only where the keyboard moved
    // it, and Qt marks so only a focus moved by a Tab key itself.
    widget->window()->setAttribute(Qt::WA_KeyboardFocusChange);
    widget->setFocus(Qt::TabFocusReason);
}

bool Control::Focused() const {
    const QWidget* widget = native_->widget;
    const QWidget* focus = widget != nullptr ? widget->window()->focusWidget() : nullptr;
    // A spin edit's focus is on the field inside it.
    return focus != nullptr && (focus == widget || widget->isAncestorOf(focus));
}

bool Control::TabStop() const {
    const QWidget* widget = native_->widget;
    // A spin edit passes its focus to the field inside it.
    while (widget != nullptr && widget->focusProxy() != nullptr) {
        widget = widget->focusProxy();
    }
    return widget != nullptr && (widget->focusPolicy() & Qt::TabFocus) != 0;
}

void Control::FitText(int /*margin*/) {
    // Qt's styles know the margins of their controls.
    vernisel::FitText(native_->widget);
}

void FitTextAlike(std::initializer_list<Control*> controls) {
    QWidget* narrowest = nullptr;
    for (Control* control : controls) {
        control->FitText();
        QWidget* widget = control->GetNative().widget;
        if (narrowest == nullptr || QFontMetricsF(widget->font()).averageCharWidth() <
                                        QFontMetricsF(narrowest->font()).averageCharWidth()) {
            narrowest = widget;
        }
    }
    if (narrowest == nullptr) {
        return;
    }
    const QFont font = narrowest->font();
    for (Control* control : controls) {
        control->GetNative().widget->setFont(font);
    }
}

Button::Button(Form& parent, const Bounds& bounds, std::string_view caption)
    : Control(parent, Made(new QPushButton(ToQString(caption), FormWidgetOf(parent)), bounds)) {
    // Enter presses the focused button, as in a dialog on both systems; Qt does so only
    // for buttons in a QDialog unless told.
    As<QPushButton>(this)->setAutoDefault(true);
    QObject::connect(As<QPushButton>(this), &QPushButton::clicked, [this] { RunHandler(OnClick); });
}

Memo::Memo(Form& parent, const Bounds& bounds, const std::vector<std::string>& lines)
    : Control(parent, Made(new QPlainTextEdit(FormWidgetOf(parent)), bounds)) {
    QStringList text;
    for (const std::string& line : lines) {
        text.append(ToQString(line));
    }
    SetUpHeadingMemo(As<QPlainTextEdit>(this), text.join(QLatin1Char('\n')));
}

Label::Label(Form& parent, const Bounds& bounds, std::string_view caption)
    : Control(parent, Made(new QLabel(ToQString(caption), FormWidgetOf(parent)), bounds)) {
    new ClickFilter(As<QLabel>(this), [this] { RunHandler(OnClick); });
}

void Label::SetFont(int pixelHeight, bool bold) {
    QLabel* label = As<QLabel>(this);
    label->setFont(LabelFont(FormWidgetOf(Parent())->font(), pixelHeight, bold));
}

void Label::SetTextColor(ColorValue color) {
    QLabel* label = As<QLabel>(this);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Color(color));
    label->setPalette(palette);
}

void Label::SetHandCursor(bool hand) {
    QLabel* label = As<QLabel>(this);
    if (hand) {
        label->setCursor(Qt::PointingHandCursor);
    } else {
        label->unsetCursor();
    }
}

Bevel::Bevel(Form& parent, const Bounds& bounds, Shape shape)
    : Control(parent, Made(new QFrame(FormWidgetOf(parent)), bounds)) {
    QFrame* frame = As<QFrame>(this);
    frame->setFrameStyle(shape == Shape::LoweredBox ? (QFrame::Box | QFrame::Sunken)
                                                    : (QFrame::Box | QFrame::Raised));
    new ClickFilter(frame, {});
}

RadioButton::RadioButton(Form& parent, const Bounds& bounds, std::string_view caption,
                         bool startsGroup)
    : Control(parent, Made(new QRadioButton(ToQString(caption), FormWidgetOf(parent)), bounds)),
      startsGroup_(startsGroup) {
    // Qt groups the radio buttons of one parent by themselves.
    QObject::connect(As<QRadioButton>(this), &QRadioButton::clicked,
                     [this] { RunHandler(OnClick); });
}

bool RadioButton::Checked() const {
    return As<QRadioButton>(this)->isChecked();
}

void RadioButton::SetChecked(bool checked) {
    As<QRadioButton>(this)->setChecked(checked);
}

Picture::Picture(Form& parent, const Bounds& bounds)
    : Control(parent, Made(new qt::Picture(FormWidgetOf(parent)), bounds)) {
    new ClickFilter(As<qt::Picture>(this), {});
}

bool Picture::LoadJpeg(const std::string& data) {
    qt::Picture* image = As<qt::Picture>(this);
    image->LoadJpeg(QByteArray::fromStdString(data));
    return image->HasPicture();
}

bool Picture::HasPicture() const {
    return As<qt::Picture>(this)->HasPicture();
}

SpinEdit::SpinEdit(Form& parent, const Bounds& bounds, CountReader read)
    : Control(parent, Made(new qt::SpinEdit(std::move(read), FormWidgetOf(parent)), bounds)) {
    qt::SpinEdit* edit = As<qt::SpinEdit>(this);
    QObject::connect(edit, &qt::SpinEdit::Changed, [this] { RunHandler(OnChange); });
    QObject::connect(edit, &qt::SpinEdit::KeyRejected, [this] { RunHandler(OnKeyRejected); });
}

void SpinEdit::StepBy(int delta) {
    As<qt::SpinEdit>(this)->StepBy(delta);
}

// File controls

DriveComboBox::DriveComboBox(Form& parent, const Bounds& bounds)
    : Control(parent, Made(new qt::DriveComboBox(FormWidgetOf(parent)), bounds)) {}

void DriveComboBox::SetFolderList(FolderList* list) {
    As<qt::DriveComboBox>(this)->SetFolderList(qt::Widget(list));
}

void DriveComboBox::SetColor(ColorValue color) {
    SetBackground(As<qt::DriveComboBox>(this), Color(color));
}

std::string DriveComboBox::Drive() const {
    return ToUtf8(As<qt::DriveComboBox>(this)->Drive());
}

void DriveComboBox::SetDrive(const std::string& root) {
    As<qt::DriveComboBox>(this)->SetDrive(ToQString(root));
}

FolderList::FolderList(Form& parent, const Bounds& bounds)
    : Control(parent, Made(new qt::FolderList(FormWidgetOf(parent)), bounds)) {
    QObject::connect(As<qt::FolderList>(this), &qt::FolderList::Changed,
                     [this] { RunHandler(OnChange); });
}

void FolderList::SetFileList(FileList* list) {
    As<qt::FolderList>(this)->SetFileList(qt::Widget(list));
}

void FolderList::SetColor(ColorValue color) {
    SetBackground(As<qt::FolderList>(this), Color(color));
}

void FolderList::SetItemHeight(int height) {
    As<qt::FolderList>(this)->SetItemHeight(height);
}

std::string FolderList::Directory() const {
    return As<qt::FolderList>(this)->DirectoryBytes();
}

void FolderList::SetDirectory(const std::string& folder) {
    As<qt::FolderList>(this)->SetDirectoryBytes(folder);
}

std::string FolderList::HighlightedDirectory() const {
    return As<qt::FolderList>(this)->HighlightedBytes();
}

bool FolderList::DirectoryExists() const {
    return As<qt::FolderList>(this)->Exists();
}

void FolderList::SetMissingWords(const std::string& mark, const std::string& tip) {
    As<qt::FolderList>(this)->SetMissingWords(ToQString(mark), ToQString(tip));
}

FileList::FileList(Form& parent, const Bounds& bounds)
    : Control(parent, Made(new qt::FileList(FormWidgetOf(parent)), bounds)) {}

void FileList::SetItemHeight(int height) {
    As<qt::FileList>(this)->SetItemHeight(height);
}

std::string FileList::Directory() const {
    return As<qt::FileList>(this)->DirectoryBytes();
}

void FileList::SetDirectory(const std::string& folder) {
    As<qt::FileList>(this)->SetDirectoryBytes(folder);
}

void FileList::Update() {
    As<qt::FileList>(this)->Update();
}

const NameList& FileList::Names() const {
    return As<qt::FileList>(this)->Names();
}

std::string FileSystemRoot() {
    // "/" here; a drive root such as C:\ where the file system has drives.
    return QFile::encodeName(QDir::toNativeSeparators(QDir::rootPath())).toStdString();
}

// The widgets behind, for tests

namespace qt {

Form* Widget(const vernisel::Form* form) {
    return form != nullptr ? form->GetNative().widget.get() : nullptr;
}

ProgressWindow* Widget(const vernisel::ProgressWindow* window) {
    return window != nullptr ? static_cast<ProgressWindow*>(window->GetNative().widget.get())
                             : nullptr;
}

QPushButton* Widget(const Button* button) {
    return As<QPushButton>(button);
}

QPlainTextEdit* Widget(const Memo* memo) {
    return As<QPlainTextEdit>(memo);
}

QLabel* Widget(const Label* label) {
    return As<QLabel>(label);
}

QFrame* Widget(const Bevel* bevel) {
    return As<QFrame>(bevel);
}

QRadioButton* Widget(const RadioButton* button) {
    return As<QRadioButton>(button);
}

Picture* Widget(const vernisel::Picture* picture) {
    return As<Picture>(picture);
}

SpinEdit* Widget(const vernisel::SpinEdit* edit) {
    return As<SpinEdit>(edit);
}

DriveComboBox* Widget(const vernisel::DriveComboBox* box) {
    return As<DriveComboBox>(box);
}

FolderList* Widget(const vernisel::FolderList* list) {
    return As<FolderList>(list);
}

FileList* Widget(const vernisel::FileList* list) {
    return As<FileList>(list);
}

QMenu* Widget(const PopupMenu* menu) {
    return menu != nullptr ? menu->GetNative().menu.get() : nullptr;
}

QAction* Action(const PopupMenu* menu, const PopupMenu::Item* item) {
    const auto& items = menu->Items();
    const auto found = std::find_if(items.begin(), items.end(),
                                    [item](const auto& each) { return each.get() == item; });
    const QList<QAction*> actions = menu->GetNative().menu->actions();
    const auto index = static_cast<qsizetype>(found - items.begin());
    return found != items.end() && index < actions.size() ? actions[index] : nullptr;
}

} // namespace qt
} // namespace vernisel
