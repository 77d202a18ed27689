#pragma once

#include "platform/Application.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vernisel {

class Form;

// The system's side of the application object: its message loop, its boxes and the
// help page's file and opener. TApplication (platform/Application.cpp) keeps the
// program's rules and calls this; each system implements it and never calls back into
// TApplication. Texts are UTF-8.
class ApplicationSystem {
public:
    virtual ~ApplicationSystem() = default;

    // The program's version and icon (a resource's name), as the desktop shows them.
    virtual void SetVersion(std::string_view version) = 0;
    virtual void SetIcon(std::string_view resource) = 0;

    // The message loop, as TApplication's Run, ProcessMessages, RunWhile and Wake;
    // Exit ends it once the running handler returns.
    virtual int Run() = 0;
    virtual void Exit() = 0;
    virtual void ProcessMessages() = 0;
    virtual void RunWhile(const std::function<bool()>& stillRunning, const Form* allowed) = 0;
    virtual void Wake() = 0;
    // Runs work on the windows' thread, in order, from the message loop; safe from any
    // thread. The work comes wrapped in RunHandler.
    virtual void Post(std::function<void()> work) = 0;

    // A box of one OK button with the icon of kind (not a Question), over the active
    // window.
    virtual void ShowMessage(const std::string& caption, std::string_view text,
                             TApplication::MessageKind kind) = 0;
    // The yes-or-no question of ShowMessage; true when yes was chosen. The words of
    // the buttons are handed in, for a system whose box has none of its own.
    virtual bool AskYesNo(const std::string& caption, std::string_view text, const std::string& yes,
                          const std::string& no) = 0;
    // A question with one button for each answer, in that order: Enter takes the
    // default answer, Esc and the close box the cancel answer. The answer's index.
    virtual std::size_t Choose(const std::string& caption, std::string_view text,
                               const std::vector<std::string>& answers, std::size_t defaultAnswer,
                               std::size_t cancelAnswer) = 0;

    // Whether path names a file.
    virtual bool IsFile(const std::string& path) const = 0;
    // Opens a document with the desktop's program for it; calls failed (maybe later)
    // when none takes it.
    virtual void OpenDocument(const std::string& path, std::function<void()> failed) = 0;
};

// How the program runs an event handler: RunHandler (platform/Application.h).
using HandlerRunner = void (*)(const std::function<void()>& handler) noexcept;

// The system's side for this system: defined once per system. runHandler is how the
// system's own layer runs the handlers it calls, where it has one.
std::unique_ptr<ApplicationSystem> MakeApplicationSystem(int& argc, char** argv,
                                                         HandlerRunner runHandler);

} // namespace vernisel
