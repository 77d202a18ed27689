// The application object: the forms it owns, its settings, the help page's lookup,
// the error display, the hooks of its boxes and the messages made of the words the
// program hands in. What it asks of the system goes through ApplicationSystem.
#include "platform/Application.h"

#include "platform/ApplicationSystem.h"
#include "platform/ControlRules.h"
#include "platform/Form.h"
#include "platform/MessageTexts.h"

#include <algorithm>
#include <cstdio>

namespace vernisel {

namespace {

// How this system writes a path: the help page's places are formed in it.
#if defined(_WIN32)
constexpr PathStyle kPathStyle = PathStyle::Windows;
constexpr const char* kSeparators = "\\/";
#else
constexpr PathStyle kPathStyle = PathStyle::Posix;
constexpr const char* kSeparators = "/";
#endif

} // namespace

TApplication* Application = nullptr;

TApplication::TApplication(int& argc, char** argv)
    : system_(MakeApplicationSystem(argc, argv, &RunHandler)) {
    previous_ = Application;
    Application = this;
}

TApplication::~TApplication() {
    // The forms go first, the last made first, while the system's side is there.
    while (!forms_.empty()) {
        forms_.pop_back();
    }
    Application = previous_;
}

void TApplication::Adopt(std::unique_ptr<Form> form) {
    forms_.push_back(std::move(form));
}

void TApplication::Initialize() {
    terminated_ = false;
}

void TApplication::SetHelpFile(std::string path) {
    helpFile_ = std::move(path);
}

void TApplication::SetTitle(std::string title) {
    title_ = std::move(title);
}

void TApplication::SetVersion(std::string_view version) {
    system_->SetVersion(version);
}

void TApplication::SetIcon(std::string_view resource) {
    system_->SetIcon(resource);
}

int TApplication::Run() {
    if (terminated_) {
        return 0;
    }
    const int code = system_->Run();
    terminated_ = true;
    return code;
}

void TApplication::Terminate() {
    terminated_ = true;
    system_->Exit();
}

void TApplication::ProcessMessages() {
    system_->ProcessMessages();
}

void TApplication::RunWhile(const std::function<bool()>& stillRunning, const Form* allowed) {
    system_->RunWhile(stillRunning, allowed);
}

void TApplication::Wake() {
    system_->Wake();
}

void TApplication::Post(std::function<void()> work) {
    system_->Post([work = std::move(work)] { RunHandler(work); });
}

void TApplication::SetHelpSearchFolders(std::vector<std::string> folders) {
    helpSearchFolders_ = std::move(folders);
}

void TApplication::SetWords(Words words) {
    words_ = std::move(words);
}

std::vector<std::string> TApplication::HelpFileCandidates() const {
    std::vector<std::string> candidates;
    if (helpFile_.empty()) {
        return candidates;
    }
    candidates.push_back(helpFile_);
    const std::size_t slash = helpFile_.find_last_of(kSeparators);
    const std::string name = slash == std::string::npos ? helpFile_ : helpFile_.substr(slash + 1);
    for (const std::string& folder : helpSearchFolders_) {
        if (folder.empty()) {
            continue;
        }
        const std::string candidate = JoinFolder(folder, name, kPathStyle);
        if (std::find(candidates.begin(), candidates.end(), candidate) == candidates.end()) {
            candidates.push_back(candidate);
        }
    }
    return candidates;
}

void TApplication::ShowHelp() {
    const std::vector<std::string> candidates = HelpFileCandidates();
    if (candidates.empty()) {
        return; // no help file set: the program has no help
    }
    for (const std::string& candidate : candidates) {
        if (system_->IsFile(candidate)) {
            // The answer may come seconds later, when the opener gives up.
            system_->OpenDocument(candidate, [candidate] {
                if (Application != nullptr) {
                    Application->ShowMessage(
                        HelpNotOpenedText(Application->words_.helpNotOpened, candidate),
                        MessageKind::Information);
                }
            });
            return;
        }
    }
    ShowMessage(HelpNotFoundText(words_.helpNotFound, candidates), MessageKind::Information);
}

std::string TApplication::ErrorDisplayText(std::string_view message) {
    return vernisel::ErrorDisplayText(message);
}

bool TApplication::Ask(std::string_view text, std::string_view yes, std::string_view no) {
    if (QuestionHook) {
        return QuestionHook(title_, std::string(text));
    }
    return system_->Choose(title_, text, {std::string(yes), std::string(no)}, 1, 1) == 0;
}

std::size_t TApplication::Choose(std::string_view text, const std::vector<std::string>& answers,
                                 std::size_t defaultAnswer, std::size_t cancelAnswer) {
    if (ChoiceHook) {
        return ChoiceHook(title_, std::string(text), answers, defaultAnswer);
    }
    return system_->Choose(title_, text, answers, defaultAnswer, cancelAnswer);
}

bool TApplication::ShowMessage(std::string_view text, MessageKind kind) {
    if (kind == MessageKind::Question) {
        if (QuestionHook) {
            return QuestionHook(title_, std::string(text));
        }
        return system_->AskYesNo(title_, text, words_.yes, words_.no);
    }
    if (MessageBoxHook) {
        MessageBoxHook(title_, std::string(text));
        return true;
    }
    system_->ShowMessage(title_, text, kind);
    return true;
}

void TApplication::ShowException(const std::exception& error) {
    ShowError(ErrorWords ? ErrorWords(error) : std::string(error.what()));
}

void TApplication::ShowError(std::string_view message) {
    ShowMessage(ErrorDisplayText(message), MessageKind::Error);
}

void RunHandler(const std::function<void()>& handler) noexcept {
    // An exception must never cross the system's event loop: it ends the handler here
    // and goes to the error display, and the loop carries on.
    try {
        try {
            if (handler) {
                handler();
            }
        } catch (const std::exception& error) {
            if (Application != nullptr) {
                Application->ShowException(error);
            } else {
                std::fprintf(stderr, "%s\n", error.what());
            }
        }
    } catch (...) {
        // An error in the display itself, or an exception of no known type: nothing
        // sensible is left to show, and the program must keep running.
        std::fprintf(stderr, "An event handler failed with an unknown error\n");
    }
}

} // namespace vernisel
