#include "platform/Application.h"

#include "platform/Form.h"
#include "platform/Shell.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <algorithm>
#include <cstdio>

namespace vernisel {

TApplication* Application = nullptr;

TApplication::TApplication(int& argc, char** argv) {
    if (QApplication::instance() == nullptr) {
        app_ = std::make_unique<QApplication>(argc, argv);
    }
    // The program ends when the main form closes, not when the last window does:
    // the main form may be hidden while the collection window is still to come.
    QApplication::setQuitOnLastWindowClosed(false);
    previous_ = Application;
    Application = this;
}

TApplication::~TApplication() {
    // Forms go before the QApplication they live in.
    std::vector<TForm*> forms;
    forms.swap(forms_);
    for (auto it = forms.rbegin(); it != forms.rend(); ++it) {
        delete *it;
    }
    Application = previous_;
}

void TApplication::Initialize() {
    terminated_ = false;
}

void TApplication::SetHelpFile(const QString& path) {
    helpFile_ = path;
}

QString TApplication::HelpFile() const {
    return helpFile_;
}

void TApplication::SetTitle(const QString& title) {
    title_ = title;
}

QString TApplication::Title() const {
    return title_;
}

void TApplication::RegisterForm(TForm* form) {
    if (form == nullptr || std::find(forms_.begin(), forms_.end(), form) != forms_.end()) {
        return;
    }
    if (forms_.empty()) {
        mainForm_ = form;
    }
    forms_.push_back(form);
    // A form deleted by someone else must not be deleted again at exit.
    QObject::connect(form, &QObject::destroyed, form, [this, form] {
        forms_.erase(std::remove(forms_.begin(), forms_.end(), form), forms_.end());
    });
}

TForm* TApplication::MainForm() const {
    return mainForm_.data();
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

bool TApplication::Terminated() const {
    return terminated_;
}

void TApplication::SetHelpSearchFolders(const QStringList& folders) {
    helpSearchFolders_ = folders;
}

QStringList TApplication::HelpFileCandidates() const {
    QStringList candidates;
    if (helpFile_.isEmpty()) {
        return candidates;
    }
    candidates.append(helpFile_);
    const QString name = QFileInfo(helpFile_).fileName();
    for (const QString& folder : helpSearchFolders_) {
        if (folder.isEmpty()) {
            continue;
        }
        const QString candidate = QDir::cleanPath(QDir(folder).absoluteFilePath(name));
        if (!candidates.contains(candidate)) {
            candidates.append(candidate);
        }
    }
    return candidates;
}

QString TApplication::HelpNotFoundText(const QStringList& lookedAt) {
    return QStringLiteral("Файл справки не найден. Он искался здесь:\n") +
           lookedAt.join(QLatin1Char('\n'));
}

QString TApplication::HelpNotOpenedText(const QString& page) {
    return QStringLiteral("Не удалось открыть справку: нет программы, которая показала бы "
                          "её.\nОткройте этот файл в браузере:\n") +
           page;
}

void TApplication::ShowHelp() const {
    const QStringList candidates = HelpFileCandidates();
    if (candidates.isEmpty()) {
        return; // no help file set: the program has no help
    }
    for (const QString& candidate : candidates) {
        if (QFileInfo(candidate).isFile()) {
            // The answer may come seconds later, when the opener gives up.
            ShellOpenFile(candidate, [candidate] {
                if (Application != nullptr) {
                    Application->ShowMessage(MessageKind::Information,
                                             HelpNotOpenedText(candidate));
                }
            });
            return;
        }
    }
    ShowMessage(MessageKind::Information, HelpNotFoundText(candidates));
}

void TApplication::ShowMessage(MessageKind kind, const QString& text) const {
    if (MessageBoxHook) {
        MessageBoxHook(title_, text);
        return;
    }
    QMessageBox::Icon icon = QMessageBox::Information;
    switch (kind) {
    case MessageKind::Information:
        break;
    case MessageKind::Warning:
        icon = QMessageBox::Warning;
        break;
    case MessageKind::Error:
        icon = QMessageBox::Critical;
        break;
    }
    QMessageBox box(icon, title_, text, QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

bool TApplication::Ask(const QString& text, const QString& yes, const QString& no) const {
    if (QuestionHook) {
        return QuestionHook(title_, text);
    }
    QMessageBox box(QMessageBox::Question, title_, text, QMessageBox::NoButton,
                    QApplication::activeWindow());
    QPushButton* yesButton = box.addButton(yes, QMessageBox::YesRole);
    QPushButton* noButton = box.addButton(no, QMessageBox::NoRole);
    box.setDefaultButton(noButton); // Enter takes the choice that changes nothing
    box.setEscapeButton(noButton);
    box.exec();
    return box.clickedButton() == yesButton;
}

QString TApplication::ErrorDisplayText(const QString& message) {
    // 46 is the code of "."; only the code counts, not what the character is. A
    // message ending in a letter, a digit, "/", ":", ";", "?", "@", a bracket or any
    // character beyond ASCII gets a full stop ("Question?" shows as "Question?."); one
    // ending in ".", ",", "-", "!", a quote, a closing parenthesis or a blank does not.
    if (!message.isEmpty() && message.back().unicode() > 46) {
        return message + QLatin1Char('.');
    }
    return message;
}

void TApplication::ShowException(const std::exception& error) {
    ShowMessage(MessageKind::Error, ErrorDisplayText(QString::fromUtf8(error.what())));
}

void RunHandler(const std::function<void()>& handler) noexcept {
    // An exception must never cross the Qt event loop: it ends the handler here and
    // goes to the error display, and the loop carries on.
    try {
        try {
            handler();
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
