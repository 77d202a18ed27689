// The application object's parts that are the same on every system: the forms it
// owns, its settings, the help page's lookup, the error display and the messages made
// of the words the program hands in. The system's side is in the system's folder.
#include "platform/Application.h"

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

void TApplication::Leave() {
    // The last made first.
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
    PassSettingsOn();
}

void TApplication::SetTitle(std::string title) {
    title_ = std::move(title);
    PassSettingsOn();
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
        if (IsFile(candidate)) {
            // The answer may come seconds later, when the opener gives up.
            OpenDocument(candidate, [candidate] {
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
    return ShowChoice(text, {std::string(yes), std::string(no)}, 1, 1) == 0;
}

std::size_t TApplication::Choose(std::string_view text, const std::vector<std::string>& answers,
                                 std::size_t defaultAnswer, std::size_t cancelAnswer) {
    if (ChoiceHook) {
        return ChoiceHook(title_, std::string(text), answers, defaultAnswer);
    }
    return ShowChoice(text, answers, defaultAnswer, cancelAnswer);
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
