// The application object's side on Qt: the QApplication and its event loop, holding
// input off during long work, the message boxes and the desktop's opener.
#include "platform/ApplicationSystem.h"

#include "platform/Form.h"
#include "platform/qt/MessageBoxes.h"
#include "platform/qt/Native.h"
#include "platform/qt/Shell.h"

#include <QEvent>
#include <QFileInfo>
#include <QIcon>

namespace vernisel {

namespace {

using qt::ToQString;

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

class QtApplicationSystem final : public ApplicationSystem {
public:
    QtApplicationSystem(int& argc, char** argv) {
        if (QApplication::instance() == nullptr) {
            app_ = std::make_unique<QApplication>(argc, argv);
        }
        // The program ends when the main form closes, not when the last window does:
        // the main form may be hidden while the collection window is still to come.
        QApplication::setQuitOnLastWindowClosed(false);
    }

    void SetVersion(std::string_view version) override {
        QApplication::setApplicationVersion(ToQString(version));
    }

    void SetIcon(std::string_view resource) override {
        QApplication::setWindowIcon(QIcon(QStringLiteral(":/vernisel/") + ToQString(resource)));
    }

    int Run() override { return QApplication::exec(); }

    void Exit() override {
        // exit() rather than quit(): quit() would first try to close every window and
        // so run their close handlers. The loop notices only when the running handler
        // returns.
        QCoreApplication::exit(0);
    }

    void ProcessMessages() override { QCoreApplication::processEvents(); }

    void RunWhile(const std::function<bool()>& stillRunning, const Form* allowed) override {
        const InputBlocker blocker(allowed);
        // Events are handled here rather than in a local event loop: a loop would return
        // at once when the program has been told to quit, and the windows would then
        // freeze.
        while (stillRunning()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        }
    }

    void Wake() override {
        // An empty call queued to the windows' thread ends its wait for events.
        QMetaObject::invokeMethod(
            qApp, [] {}, Qt::QueuedConnection);
    }

    void Post(std::function<void()> work) override {
        QMetaObject::invokeMethod(qApp, std::move(work), Qt::QueuedConnection);
    }

    void ShowMessage(const std::string& caption, std::string_view text,
                     TApplication::MessageKind kind) override {
        QMessageBox::Icon icon = QMessageBox::Information;
        switch (kind) {
        case TApplication::MessageKind::Information:
        case TApplication::MessageKind::Question:
            break;
        case TApplication::MessageKind::Warning:
            icon = QMessageBox::Warning;
            break;
        case TApplication::MessageKind::Error:
            icon = QMessageBox::Critical;
            break;
        }
        qt::ShowMessageBox(ToQString(caption), icon, ToQString(text));
    }

    bool AskYesNo(const std::string& caption, std::string_view text, const std::string& yes,
                  const std::string& no) override {
        // Qt's box has the words handed in, no the default.
        return Choose(caption, text, {yes, no}, 1, 1) == 0;
    }

    std::size_t Choose(const std::string& caption, std::string_view text,
                       const std::vector<std::string>& answers, std::size_t defaultAnswer,
                       std::size_t cancelAnswer) override {
        return qt::ShowChoiceBox(ToQString(caption), ToQString(text), answers, defaultAnswer,
                                 cancelAnswer);
    }

    bool IsFile(const std::string& path) const override {
        return QFileInfo(ToQString(path)).isFile();
    }

    void OpenDocument(const std::string& path, std::function<void()> failed) override {
        ShellOpenFile(ToQString(path), failed);
    }

private:
    std::unique_ptr<QApplication> app_; // null when one already ran (a test's)
};

} // namespace

std::unique_ptr<ApplicationSystem> MakeApplicationSystem(int& argc, char** argv,
                                                         HandlerRunner /*runHandler*/) {
    // Qt's signals reach the program's handlers through RunHandler where each
    // connection is made.
    return std::make_unique<QtApplicationSystem>(argc, argv);
}

} // namespace vernisel
