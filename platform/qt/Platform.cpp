// The platform layer's forms and controls on Qt widgets.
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

} // namespace

// Reduces Qt's key codes to the few keys the forms act on. Return and the keypad's Enter are
// separate codes in Qt and both become Enter; a code that is not listed becomes Other, so a key
// handler still hears of it.
Key KeyOf(int qtKey) {
    switch (qtKey) {
    case Qt::Key_Escape:
        return Key::Escape;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return Key::Enter;
    case Qt::Key_F1:
        return Key::F1;
    case Qt::Key_Up:
        return Key::Up;
    case Qt::Key_Down:
        return Key::Down;
    default:
        return Key::Other;
    }
}

// Forms

namespace qt {

FormWidget::FormWidget(vernisel::Form& owner, Border border) : Form(border), owner_(owner) {}

bool FormWidget::CloseQuery() {
    // True is the answer of a form without a query handler, and it stands until the handler
    // assigns another.
    bool close = true;
    if (owner_.OnCloseQuery) {
        RunHandler([this, &close] { close = owner_.OnCloseQuery(); });
    }
    return close;
}

void FormWidget::FormClose() {
    if (owner_.OnClose) {
        owner_.OnClose();
    }
}

// Application can be null, as when a form is used with no application made; no form is the main
// one then.
bool FormWidget::IsMainForm() const {
    return Application != nullptr && Application->MainForm() == &owner_;
}

void FormWidget::keyPressEvent(QKeyEvent* event) {
    if (owner_.OnKeyDown) {
        const Key key = KeyOf(event->key());
        RunHandler([this, key] { owner_.OnKeyDown(key); });
    }
    // The base class gets the key even after the handler has had it, so a handler can't keep a key
    // from Qt's own processing.
    Form::keyPressEvent(event);
}

bool FormWidget::focusNextPrevChild(bool next) {
    // Tab and Shift+Tab by the program's own rule; a form with no control of the
    // platform layer (the progress window) keeps Qt's.
    return owner_.FocusNext(next) || Form::focusNextPrevChild(next);
}

// Unlike a key, a press with a handler ends here: it is accepted and neither the base class nor a
// parent sees it.
void FormWidget::mousePressEvent(QMouseEvent* event) {
    if (owner_.OnMouseDown) {
        RunHandler(owner_.OnMouseDown);
        event->accept();
        return;
    }
    Form::mousePressEvent(event);
}

} // namespace qt

// The widget is handed a form still under construction. That works because FormWidget's
// constructor only stores the reference; calling into the owner there would be too early.
Form::Form(Border border) : native_(std::make_unique<Native>()) {
    native_->widget = std::make_unique<qt::FormWidget>(*this, border == Border::ToolWindow
                                                                  ? qt::Form::Border::ToolWindow
                                                                  : qt::Form::Border::Dialog);
}

// Takes a native side made beforehand, so that a derived form can bring a widget class of its own,
// as ProgressWindow does.
Form::Form(std::unique_ptr<Native> native) : native_(std::move(native)) {}

Form::~Form() {
    // The controls go before the form's widget, their parent.
    controls_.clear();
}

void Form::SetCaption(std::string_view caption) {
    native_->widget->SetCaption(ToQString(caption));
}

std::string Form::Caption() const {
    return ToUtf8(native_->widget->windowTitle());
}

void Form::SetClientSize(int width, int height) {
    native_->widget->SetClientSize(width, height);
}

void Form::SetColor(ColorValue color) {
    // Works on a copy of the widget's present palette, so the colour roles other than Window keep
    // their values.
    QPalette palette = native_->widget->palette();
    palette.setColor(QPalette::Window, Color(color));
    native_->widget->setPalette(palette);
}

// Null takes the menu away again, from the form and from its widget alike.
void Form::SetPopupMenu(PopupMenu* menu) {
    popupMenu_ = menu;
    native_->widget->SetPopupMenu(menu != nullptr ? menu->GetNative().menu.get() : nullptr);
}

void Form::SetHelpContext(int context) {
    native_->widget->SetHelpContext(context);
}

int Form::HelpContext() const {
    return native_->widget->HelpContext();
}

void Form::Show() {
    qt::Form& widget = *native_->widget;
    // A form with keys of its own and no control that takes the keyboard takes it
    // itself, so that its keys reach it.
    if (OnKeyDown && widget.focusPolicy() == Qt::NoFocus) {
        const QList<QWidget*> controls = widget.findChildren<QWidget*>();
        // With no child widgets at all none_of is true as well, so an empty form also takes the
        // keyboard. The search goes through nested children, and one that accepts focus is enough
        // to leave the form's policy alone.
        if (std::none_of(controls.begin(), controls.end(),
                         [](const QWidget* c) { return c->focusPolicy() != Qt::NoFocus; })) {
            widget.setFocusPolicy(Qt::StrongFocus);
        }
    }
    widget.Show();
    FocusFirstControl();
}

void Form::FocusItself() {
    // Null when no child of the window holds its focus; there is nothing to clear then.
    if (QWidget* focus = native_->widget->focusWidget()) {
        // The window then gets the keys itself.
        focus->clearFocus();
    }
}

void Form::Hide() {
    native_->widget->Hide();
}

bool Form::Visible() const {
    return native_->widget->isVisible();
}

void Form::Close() {
    native_->widget->Close();
}

// The context menu

PopupMenu::PopupMenu() : native_(std::make_unique<Native>()) {
    native_->menu = std::make_unique<QMenu>();
}

PopupMenu::~PopupMenu() = default;

// Adds the item and its action together, so both lists keep the same order; Action below finds an
// action by that position. The item lives in its own allocation, so the returned pointer and the
// one captured by the connection stay valid when items_ grows.
PopupMenu::Item* PopupMenu::AddItem(std::string caption) {
    items_.push_back(std::make_unique<Item>(std::move(caption)));
    Item* item = items_.back().get();
    QAction* action = native_->menu->addAction(ToQString(item->Caption()));
    QObject::connect(action, &QAction::triggered, [item] { RunHandler(item->OnClick); });
    return item;
}

// The progress window

namespace {

// Runs before the Form base of owner is constructed, so owner may only be passed on as a reference
// here, not used.
std::unique_ptr<Form::Native> MakeProgressWindow(Form& owner) {
    auto native = std::make_unique<Form::Native>();
    native->widget = std::make_unique<qt::ProgressWindow>(owner);
    return native;
}

// The static cast holds because the constructor gives the base a qt::ProgressWindow and nothing
// else.
qt::ProgressWindow& Progress(const ProgressWindow& window) {
    return static_cast<qt::ProgressWindow&>(*window.GetNative().widget);
}

} // namespace

// The stop button, Esc and the close box all end in the widget's StopRequested signal, and its
// single connection here runs OnStopRequested. The window uses OnKeyDown and OnCloseQuery for this
// itself, so assigning either from outside would cut off that way of stopping.
ProgressWindow::ProgressWindow() : Form(MakeProgressWindow(*this)) {
    qt::ProgressWindow& widget = Progress(*this);
    QObject::connect(&widget, &qt::ProgressWindow::StopRequested,
                     [this] { RunHandler(OnStopRequested); });
    OnKeyDown = [this](Key key) {
        if (key == Key::Escape) {
            emit Progress(*this).StopRequested();
        }
    };
    // The close box stops the work; the window itself goes when the work has ended.
    OnCloseQuery = [this] {
        if (!Progress(*this).Finishing()) {
            emit Progress(*this).StopRequested();
        }
        return false;
    };
}

void ProgressWindow::SetOperation(std::string_view text) {
    Progress(*this).OperationLabel()->setText(ToQString(text));
}

// 500 fills half of the bar, and 1200 is cut to 1000, a full bar. A negative value shows a busy
// bar until the next value of zero or more.
void ProgressWindow::SetFraction(int thousandths) {
    Progress(*this).SetFraction(thousandths);
}

void ProgressWindow::SetCount(std::string_view text) {
    Progress(*this).CountLabel()->setText(ToQString(text));
}

void ProgressWindow::SetItem(std::string_view name) {
    Progress(*this).SetItem(ToQString(name));
}

void ProgressWindow::SetAmount(std::string_view text) {
    Progress(*this).AmountLabel()->setText(ToQString(text));
}

void ProgressWindow::SetTimeLeft(std::string_view text) {
    Progress(*this).TimeLeftLabel()->setText(ToQString(text));
}

// Affects the item and amount lines only; the count and the time left stay as they are.
void ProgressWindow::ShowItemLines(bool show) {
    Progress(*this).ItemLabel()->setVisible(show);
    Progress(*this).AmountLabel()->setVisible(show);
}

void ProgressWindow::SetCancelText(std::string_view text) {
    Progress(*this).CancelButton()->setText(ToQString(text));
}

void ProgressWindow::SetCancelEnabled(bool enabled) {
    Progress(*this).CancelButton()->setEnabled(enabled);
}

void ProgressWindow::Finish() {
    Progress(*this).Finish();
}

// The shell

void ShellOpen(std::string_view address) {
    ShellOpenAddress(ToQString(address));
}

std::string ProgramFolder() {
    // encodeName gives the path in the encoding Qt uses for file names, so the result is meant for
    // file calls rather than as text to show.
    return QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString();
}

// The name is relative to the /vernisel/ prefix of the compiled-in Qt resources. A resource that
// can't be opened gives an empty string, the same as one with no content.
std::string LoadResource(std::string_view name) {
    QFile file(QStringLiteral(":/vernisel/") + ToQString(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

// The widgets behind, for tests

namespace qt {

Form* Widget(const vernisel::Form* form) {
    return form != nullptr ? form->GetNative().widget.get() : nullptr;
}

ProgressWindow* Widget(const vernisel::ProgressWindow* window) {
    return window != nullptr ? &Progress(*window) : nullptr;
}

QMenu* Widget(const PopupMenu* menu) {
    return menu != nullptr ? menu->GetNative().menu.get() : nullptr;
}

// Pairs item and action by position: the item at index 2 belongs to the third action. An item of
// another menu is not found and gives null. The menu itself must not be null here, unlike in the
// Widget functions.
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
