#include "platform/Application.h"

#include "platform/BusyCursor.h"
#include "platform/qt/Native.h"
#include "platform/qt/Shell.h"

#include <QCursor>
#include <QEvent>
#include <QFileInfo>
#include <QIcon>
#include <QMessageBox>
#include <QPushButton>
#include <QWindow>
#include <algorithm>

namespace vernisel {

namespace {

using qt::ToQString;
using qt::ToUtf8;

// Keeps input away from the program's windows while long work runs: clicks, keys, the
// wheel and the close box reach only the allowed window. Painting, the desktop's
// requests and timers go on as usual.
class InputBlocker final : public QObject {
public:
    explicit InputBlocker(const Form* allowed) : allowed_(allowed) {
        qApp->installEventFilter(this);
    }
    ~InputBlocker() override { qApp->removeEventFilter(this); }
    InputBlocker(const InputBlocker&) = delete;
    InputBlocker& operator=(const InputBlocker&) = delete;

protected:
    bool eventFilter(QObject* target, QEvent* event) override {
        if (!IsInput(event->type())) {
            return false;
        }
        auto* widget = qobject_cast<QWidget*>(target);
        if (widget == nullptr) {
            return false; // the window system's objects pass the event on to a widget
        }
        // Looked up at each event: the allowed window may be made after the work began.
        const QWidget* allowed = allowed_ != nullptr ? allowed_->GetNative().widget.get() : nullptr;
        if (allowed != nullptr && (widget == allowed || allowed->isAncestorOf(widget))) {
            return false;
        }
        event->ignore(); // a close that is ignored leaves the window open
        return true;
    }

private:
    static bool IsInput(QEvent::Type type) {
        switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::Drop:
        case QEvent::Close:
            return true;
        default:
            return false;
        }
    }

    const Form* allowed_;
};

} // namespace

TApplication::TApplication(int& argc, char** argv) : native_(std::make_unique<Native>()) {
    if (QApplication::instance() == nullptr) {
        native_->app = std::make_unique<QApplication>(argc, argv);
    }
    // The program ends when the main form closes, not when the last window does:
    // the main form may be hidden while the collection window is still to come.
    QApplication::setQuitOnLastWindowClosed(false);
    previous_ = Application;
    Application = this;
}

TApplication::~TApplication() {
    // Forms go before the QApplication they live in.
    Leave();
}

void TApplication::PassSettingsOn() {
    // Read from here when they are needed.
}

void TApplication::SetVersion(std::string_view version) {
    QApplication::setApplicationVersion(ToQString(version));
}

void TApplication::SetIcon(std::string_view resource) {
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/vernisel/") + ToQString(resource)));
}

int TApplication::Run() {
    if (terminated_) {
        return 0;
    }
    return QApplication::exec();
}

void TApplication::Terminate() {
    terminated_ = true;
    // exit() rather than quit(): quit() would first try to close every window and so
    // run their close handlers. The loop notices only when the running handler returns.
    QCoreApplication::exit(0);
}

void TApplication::ProcessMessages() {
    QCoreApplication::processEvents();
}

void TApplication::RunWhile(const std::function<bool()>& stillRunning, const Form* allowed) {
    const InputBlocker blocker(allowed);
    // Events are handled here rather than in a local event loop: a loop would return at
    // once when the program has been told to quit, and the windows would then freeze.
    while (stillRunning()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}

void TApplication::Wake() {
    // An empty call queued to the windows' thread ends its wait for events.
    QMetaObject::invokeMethod(
        qApp, [] {}, Qt::QueuedConnection);
}

void TApplication::Post(std::function<void()> work) {
    QMetaObject::invokeMethod(
        qApp, [work = std::move(work)] { RunHandler(work); }, Qt::QueuedConnection);
}

bool TApplication::IsFile(const std::string& path) {
    return QFileInfo(ToQString(path)).isFile();
}

void TApplication::OpenDocument(const std::string& path, std::function<void()> failed) {
    ShellOpenFile(ToQString(path), failed);
}

namespace {

// The one message box of the program: the icon of its kind, captioned with the title,
// over the active window, with one OK button.
void ShowBox(const std::string& title, QMessageBox::Icon icon, std::string_view text) {
    QMessageBox box(icon, ToQString(title), ToQString(text), QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
}

} // namespace

bool TApplication::ShowMessage(std::string_view text, MessageKind kind) {
    if (kind == MessageKind::Question) {
        return Ask(text, words_.yes, words_.no);
    }
    if (MessageBoxHook) {
        MessageBoxHook(title_, std::string(text));
        return true;
    }
    QMessageBox::Icon icon = QMessageBox::Information;
    switch (kind) {
    case MessageKind::Information:
    case MessageKind::Question:
        break;
    case MessageKind::Warning:
        icon = QMessageBox::Warning;
        break;
    case MessageKind::Error:
        icon = QMessageBox::Critical;
        break;
    }
    ShowBox(title_, icon, text);
    return true;
}

std::size_t TApplication::ShowChoice(std::string_view text, const std::vector<std::string>& answers,
                                     std::size_t defaultAnswer, std::size_t cancelAnswer) {
    QMessageBox box(QMessageBox::Question, ToQString(title_), ToQString(text),
                    QMessageBox::NoButton, QApplication::activeWindow());
    // One role for all keeps the buttons in the order given on every desktop.
    std::vector<QPushButton*> buttons;
    for (const std::string& answer : answers) {
        buttons.push_back(box.addButton(ToQString(answer), QMessageBox::ActionRole));
    }
    box.setDefaultButton(buttons.at(defaultAnswer));
    box.setEscapeButton(buttons.at(cancelAnswer));
    box.exec();
    const auto chosen = std::find(buttons.begin(), buttons.end(), box.clickedButton());
    return chosen != buttons.end() ? static_cast<std::size_t>(chosen - buttons.begin())
                                   : cancelAnswer;
}

Timer::Timer() : native_(std::make_unique<Native>()) {
    QObject::connect(&native_->timer, &QTimer::timeout, [this] { RunHandler(OnTimeout); });
}

Timer::~Timer() = default;

void Timer::Start(unsigned milliseconds) {
    native_->timer.start(static_cast<int>(milliseconds));
}

void Timer::Stop() {
    native_->timer.stop();
}

bool Timer::Active() const {
    return native_->timer.isActive();
}

BusyCursor::BusyCursor() {
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

BusyCursor::~BusyCursor() {
    QApplication::restoreOverrideCursor();
}

} // namespace vernisel
