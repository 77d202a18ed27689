// The application object's side on Win32: the Win32 layer's application (its message
// loop, posted work and timers), its message boxes and the shell.
#include "platform/ApplicationSystem.h"

#include "platform/win32/Native.h"
#include "platform/win32/Shell.h"

namespace vernisel {
namespace {

win32::BoxKind BoxKindOf(TApplication::MessageKind kind) {
    switch (kind) {
    case TApplication::MessageKind::Information:
        break;
    case TApplication::MessageKind::Warning:
        return win32::BoxKind::Warning;
    case TApplication::MessageKind::Error:
        return win32::BoxKind::Error;
    case TApplication::MessageKind::Question:
        return win32::BoxKind::Question;
    }
    return win32::BoxKind::Information;
}

class Win32ApplicationSystem final : public ApplicationSystem {
public:
    explicit Win32ApplicationSystem(HandlerRunner runHandler) {
        // The Win32 layer's handlers run through the program's RunHandler, to its one
        // error display.
        win32::SetHandlerRunner(runHandler);
    }

    Win32ApplicationSystem(const Win32ApplicationSystem&) = delete;
    Win32ApplicationSystem& operator=(const Win32ApplicationSystem&) = delete;

    void SetVersion(std::string_view /*version*/) override {
        // The version resource of the program carries it.
    }

    void SetIcon(std::string_view /*resource*/) override {
        // The icon resource of the program carries it.
    }

    int Run() override { return application_.Run(); }

    void Exit() override { application_.Terminate(); }

    void ProcessMessages() override { application_.ProcessMessages(); }

    void RunWhile(const std::function<bool()>& stillRunning, const Form* allowed) override {
        application_.RunWhile(stillRunning,
                              allowed != nullptr ? allowed->GetNative().form.get() : nullptr);
    }

    void Wake() override { application_.Wake(); }

    void Post(std::function<void()> work) override { application_.Post(std::move(work)); }

    void ShowMessage(const std::string& caption, std::string_view text,
                     TApplication::MessageKind kind) override {
        win32::ShowMessageBox(application_.ActiveOwner(), caption, text, BoxKindOf(kind));
    }

    bool AskYesNo(const std::string& caption, std::string_view text, const std::string& /*yes*/,
                  const std::string& /*no*/) override {
        // The system's yes-or-no box, with the system's words.
        return win32::ShowMessageBox(application_.ActiveOwner(), caption, text,
                                     win32::BoxKind::Question);
    }

    std::size_t Choose(const std::string& caption, std::string_view text,
                       const std::vector<std::string>& answers, std::size_t defaultAnswer,
                       std::size_t cancelAnswer) override {
        return win32::ShowChoiceBox(application_.ActiveOwner(), caption, text, answers,
                                    defaultAnswer, cancelAnswer);
    }

    bool IsFile(const std::string& path) const override {
        const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
        return attributes != INVALID_FILE_ATTRIBUTES &&
               (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    }

    void OpenDocument(const std::string& path, std::function<void()> failed) override {
        // The shell fails at once when no program is registered for the page's type (a
        // system without a browser, or a Wine prefix without one for .html).
        if (!win32::ShellOpenDocument(path)) {
            failed();
        }
    }

private:
    win32::Application application_;
};

} // namespace

std::unique_ptr<ApplicationSystem> MakeApplicationSystem(int& /*argc*/, char** /*argv*/,
                                                         HandlerRunner runHandler) {
    return std::make_unique<Win32ApplicationSystem>(runHandler);
}

} // namespace vernisel
