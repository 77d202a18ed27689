#pragma once

#include "platform/Types.h"

#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vernisel {

class ApplicationSystem;
class Form;

// The application object: title, help file, the main window (the first form created),
// the message loop, the closing rules, the message display and the error display. One
// instance, reachable as `Application`. Texts are UTF-8.
class TApplication {
public:
    // Starts the system's side of the program (on Qt it uses the application object that
    // already runs, a test's) and becomes `Application` until it is destroyed.
    TApplication(int& argc, char** argv);
    ~TApplication();

    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    // Start-up, in the program's order.
    void Initialize();
    void SetHelpFile(std::string path);
    const std::string& HelpFile() const { return helpFile_; }
    void SetTitle(std::string title);
    const std::string& Title() const { return title_; }
    // The program's version and icon (a resource's name), as the desktop shows them.
    // On Win32 they do nothing: the program's version and icon resources carry them.
    void SetVersion(std::string_view version);
    void SetIcon(std::string_view resource);

    // Creates a form of type F; the first form created becomes the main form. The
    // application owns every form for the whole run; FormCreate runs once it is made.
    template <class F, class... Args> F* CreateForm(Args&&... args) {
        auto form = std::make_unique<F>(std::forward<Args>(args)...);
        F* raw = form.get();
        Adopt(std::move(form));
        raw->FormCreate();
        return raw;
    }
    Form* MainForm() const { return forms_.empty() ? nullptr : forms_.front().get(); }

    // Runs the message loop until Terminate(); returns the exit code.
    int Run();
    // Ends the message loop once the running handler returns; no window is closed.
    void Terminate();
    bool Terminated() const { return terminated_; }
    // Handles the messages waiting now, and returns.
    void ProcessMessages();

    // Long work: serves the windows while stillRunning() says so. They repaint and
    // answer the desktop, but only `allowed` (when not null) takes input: clicks,
    // keys, the wheel and the close box of every other window are dropped (on Win32
    // every other form is disabled until the work ends). Whoever ends the work calls
    // Wake() so that the loop looks again.
    void RunWhile(const std::function<bool()>& stillRunning, const Form* allowed);
    // Makes RunWhile look at its state again; safe from any thread.
    void Wake();
    // Runs work on the windows' thread, in order, from the message loop; safe from any
    // thread. It runs through RunHandler.
    void Post(std::function<void()> work);

    // Folders where a program that is not installed looks for its help page, by the
    // help file's name, when the help file itself is not there: beside the program,
    // the source tree's resources. The help file stays the installed path.
    void SetHelpSearchFolders(std::vector<std::string> folders);
    // Where F1 looks for the help page, in order: the help file, then the help file's
    // name in each search folder.
    std::vector<std::string> HelpFileCandidates() const;

    // F1 on a form with help settings: opens the first help page that exists through
    // the shell; when there is none, a message says where it was looked for, and when
    // no program takes the page (no browser, or one that will not start), a message
    // says where the page is, to be opened by hand.
    void ShowHelp();

    // The words of the messages the application shows of its own, handed in by the
    // program. Each message is its words, then the path or paths it names, one a line.
    struct Words {
        std::string helpNotFound;  // F1 found no help page; the places looked at follow
        std::string helpNotOpened; // no program took the help page; its path follows
        // The answers of a Question where the system's box has no words of its own.
        std::string yes;
        std::string no;
    };
    void SetWords(Words words);

    // The error display: ErrorDisplayText of the error's words with the stop icon.
    void ShowException(const std::exception& error);
    // The words of an error for the error display: the error's message unless the
    // program words it (an error that carries a reason as data).
    std::function<std::string(const std::exception& error)> ErrorWords;
    void ShowError(std::string_view message);
    // The message, with "." appended when it is not empty and its last character's
    // code is above that of ".".
    static std::string ErrorDisplayText(std::string_view message);

    // The one message display: a box captioned with the title, over the active window.
    // Information, Warning and Error have one OK button and give true; a Question has
    // yes and no and tells whether yes was chosen. On Qt its buttons are Words' yes
    // and no, and Esc and the close box answer no; on Win32 it is the system's yes-or-no
    // box, with the system's words.
    enum class MessageKind { Information, Warning, Error, Question };
    bool ShowMessage(std::string_view text, MessageKind kind);
    // A question with buttons of its own words, yes first, no the default (Enter
    // changes nothing); true when yes was chosen.
    bool Ask(std::string_view text, std::string_view yes, std::string_view no);
    // A question with one button for each answer, in that order, captioned with the
    // title: Enter takes the default answer, Esc and the close box the cancel answer.
    // Returns the index of the answer chosen.
    std::size_t Choose(std::string_view text, const std::vector<std::string>& answers,
                       std::size_t defaultAnswer, std::size_t cancelAnswer);

    // Test seams: when set, every message box (the error display, the help messages,
    // the import's summary) calls MessageBoxHook, every yes-or-no question QuestionHook
    // and every other question ChoiceHook, whose answer is taken, in place of the box.
    std::function<void(const std::string& caption, const std::string& text)> MessageBoxHook;
    std::function<bool(const std::string& caption, const std::string& text)> QuestionHook;
    std::function<std::size_t(const std::string& caption, const std::string& text,
                              const std::vector<std::string>& answers, std::size_t defaultAnswer)>
        ChoiceHook;

private:
    void Adopt(std::unique_ptr<Form> form);

    // The system's side (platform/ApplicationSystem.h); it goes after the forms.
    std::unique_ptr<ApplicationSystem> system_;
    std::string title_;
    std::string helpFile_;
    std::vector<std::string> helpSearchFolders_;
    Words words_;
    std::vector<std::unique_ptr<Form>> forms_;
    TApplication* previous_ = nullptr;
    bool terminated_ = false;
};

extern TApplication* Application;

// Runs one event handler: an exception it raises ends the handler and goes to the
// application's error display; the program carries on.
void RunHandler(const std::function<void()>& handler) noexcept;

// A repeating timer on the windows' thread; OnTimeout runs through RunHandler.
class Timer {
public:
    Timer();
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    void Start(unsigned milliseconds);
    void Stop();
    bool Active() const;

    std::function<void()> OnTimeout;

    struct Native;

private:
    std::unique_ptr<Native> native_;
};

} // namespace vernisel
