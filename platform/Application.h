#pragma once

#include <QApplication>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace vernisel {

class TForm;

// The application object: title, help file, the main window (the first form created),
// the closing rules and the error display. One instance, reachable as `Application`.
class TApplication {
public:
    // Creates the QApplication, or uses the one that already runs (a test's), and
    // becomes `Application` until it is destroyed.
    TApplication(int& argc, char** argv);
    ~TApplication();

    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    // Start-up, in the program's order.
    void Initialize();
    void SetHelpFile(const QString& path);
    QString HelpFile() const;
    void SetTitle(const QString& title);
    QString Title() const;

    // Creates a form of type F; the first form created becomes the main form.
    // The application owns every form for the whole run.
    template <class F> F* CreateForm() {
        auto* form = new F();
        RegisterForm(form);
        form->FormCreate();
        return form;
    }
    TForm* MainForm() const;

    // Runs the message loop until Terminate(); returns the exit code.
    int Run();
    // Ends the message loop once the running handler returns; no window is closed.
    void Terminate();
    bool Terminated() const;

    // Folders where a program that is not installed looks for its help page, by the
    // help file's name, when the help file itself is not there: beside the program,
    // the source tree's resources. The help file stays the installed path.
    void SetHelpSearchFolders(const QStringList& folders);
    // Where F1 looks for the help page, in order: the help file, then the help file's
    // name in each search folder.
    QStringList HelpFileCandidates() const;

    // F1 on a form with help settings: opens the first help page that exists through
    // the shell; when there is none, a message box says where it was looked for, and
    // when no program takes the page (no browser, or one that will not start), a
    // message box says where the page is, to be opened by hand.
    void ShowHelp() const;
    // The texts of those messages.
    static QString HelpNotFoundText(const QStringList& lookedAt);
    static QString HelpNotOpenedText(const QString& page);

    // The error display: the message, with "." appended when it is not empty and its
    // last character's code is above that of ".", in a message box captioned with the
    // title, with the stop icon and one OK button.
    void ShowException(const std::exception& error);
    static QString ErrorDisplayText(const QString& message);

    // The program's message boxes, captioned with the title. ShowMessage has one OK
    // button and the icon of its kind; Ask puts a question with two buttons, yes first,
    // no the default (Enter changes nothing), and tells whether yes was chosen (Esc or the close
    // box: no).
    enum class MessageKind { Information, Warning, Error };
    void ShowMessage(MessageKind kind, const QString& text) const;
    bool Ask(const QString& text, const QString& yes, const QString& no) const;

    // Test seams: when set, every message box (the error display, the help messages,
    // the import's summary) calls MessageBoxHook, and every question QuestionHook, whose
    // answer is taken, in place of the box.
    std::function<void(const QString& caption, const QString& text)> MessageBoxHook;
    std::function<bool(const QString& caption, const QString& text)> QuestionHook;

    // Used by TForm; not for handlers.
    void RegisterForm(TForm* form);

private:
    std::unique_ptr<QApplication> app_;
    QString title_;
    QString helpFile_;
    QStringList helpSearchFolders_;
    std::vector<TForm*> forms_;
    QPointer<TForm> mainForm_;
    TApplication* previous_ = nullptr;
    bool terminated_ = false;
};

extern TApplication* Application;

// Runs one event handler: an exception it raises ends the handler and goes to the
// application's error display; the program carries on.
void RunHandler(const std::function<void()>& handler) noexcept;

} // namespace vernisel
