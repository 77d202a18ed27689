// A program with one of each control of the Win32 layer, for the window tests under
// Wine: the tests drive it with the mouse and keyboard and read what its handlers did
// from a log file, one line per event.
//
//   vernisel-controls-demo --log FILE --start FOLDER [--picture JPEG] [--help-file PATH]
//   vernisel-controls-demo --record FILE ADDRESS   (a shell handler: logs the address)

#include "platform/Application.h"
#include "platform/MessageTexts.h"
#include "platform/win32/Application.h"
#include "platform/win32/FileControls.h"
#include "platform/win32/ProgressWindow.h"
#include "platform/win32/Shell.h"

#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <map>
#include <shellapi.h>
#include <stdexcept>
#include <thread>

using namespace vernisel::win32;
using vernisel::Utf8;

namespace {

// Set by wmain in both modes before the first Log call.
std::wstring logPath;

// The file is opened and closed for each line, so a reader sees a line as soon as it is logged and
// another process can append to the same file. Binary mode keeps the line end a single LF. If the
// file cannot be opened, the line is dropped.
void Log(const std::string& line) {
    FILE* file = _wfopen(logPath.c_str(), L"ab");
    if (file != nullptr) {
        std::fprintf(file, "%s\n", line.c_str());
        std::fclose(file);
    }
}

// The whole text must be a number: "12" passes, while "12a" stops at the letter and fails,
// although value already holds 12. A leading space or plus sign fails too, and a number beyond 32
// bits leaves value as it was.
bool ReadDecimal(const std::string& text, std::int32_t& value) {
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && at == end && !text.empty();
}

// A file that cannot be opened gives the same empty string as an empty file.
std::string ReadFile(const std::wstring& path) {
    FILE* file = _wfopen(path.c_str(), L"rb");
    if (file == nullptr) {
        return {};
    }
    std::string data;
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof(buffer), file)) > 0) {
        data.append(buffer, got);
    }
    std::fclose(file);
    return data;
}

// The bar goes in only once there is text before it: "a" and "b" give "a|b", but an empty first
// name leaves no trace.
std::string Join(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) {
        text += (text.empty() ? "" : "|") + name;
    }
    return text;
}

// Built once, by MainForm's constructor, and shown from the shared popup menu. The picture is
// decoded while the form is built, so its log line comes before the "started" line.
class AboutForm : public Form {
public:
    explicit AboutForm(const std::string& picture) : Form(Border::ToolWindow) {
        SetCaption("Автор программы ");
        SetClientSize(396, 206);
        Add<Bevel>(Bounds{8, 22, 104, 132}, Bevel::Shape::Frame);
        auto* image = Add<Picture>(Bounds{10, 24, 100, 129});
        const bool decoded = image->LoadJpeg(picture);
        const SIZE size = image->PictureSize();
        Log("picture " + std::string(decoded ? "decoded " : "failed ") + std::to_string(size.cx) +
            "x" + std::to_string(size.cy));
        auto* label = Add<Label>(Bounds{128, 32, 178, 16}, "Автор  : Команда Vernisel");
        label->SetFont(-13, false);
        label->FitText(0);
        auto* email = Add<Label>(Bounds{184, 64, 122, 16}, " vernisel@example.org");
        email->SetFont(-13, false);
        email->SetTextColor(RGB(0, 0, 255));
        email->SetHandCursor(true);
        email->FitText(0);
        // Where this program is registered for such addresses in its --record form, the click ends
        // up as a "shell open" line in that form's log.
        email->OnClick = [] { ShellOpen("mailto:vernisel@example.org"); };
        auto* town = Add<Label>(Bounds{160, 144, 67, 16}, "Новгород");
        town->SetFont(-13, true);
        town->FitText(0);
        auto* year = Add<Label>(Bounds{176, 168, 51, 20}, "2026 г.");
        year->SetFont(-16, false);
        OnMouseDown = [this] { Close(); };
        OnKeyDown = [this](int key) {
            // Logged before the test, so Esc leaves "about key 27" ahead of whatever closing logs.
            Log("about key " + std::to_string(key));
            if (key == VK_ESCAPE) {
                Close();
            }
        };
        // Closed, it hides, as the platform layer's forms other than the main one do.
        OnCloseRequest = [this] {
            // Hidden rather than destroyed, the form can be shown again by the menu through the
            // same pointer.
            Log("about closed");
            Hide();
        };
    }
};

// The handlers capture this and read the member pointers when they run, not when they are set.
// That is why some of them can name controls and forms that the constructor makes further down.
class MainForm : public Form {
public:
    MainForm(const std::string& start, const std::string& picture) : Form(Border::Dialog) {
        SetCaption("Проба элементов");
        SetClientSize(365, 244);
        SetHelpContext(1);

        Add<Memo>(Bounds{8, 8, 169, 33},
                  std::vector<std::string>{"Укажите папку, где ", "распологаются  изображения"})
            ->FitText(6);
        drives_ = Add<DriveComboBox>(Bounds{16, 48, 145, 19});
        drives_->SetColor(48896);
        // Never shown: it lies under the folder list with the same bounds and serves to supply the
        // file names that the folder handler logs.
        files_ = Add<FileList>(Bounds{16, 72, 145, 97});
        files_->SetItemHeight(13);
        files_->SetVisible(false);
        folders_ = Add<FolderList>(Bounds{16, 72, 145, 97});
        folders_->SetColor(48896);
        folders_->SetItemHeight(16);
        // The lists refer to each other, so both must exist before they are linked.
        drives_->SetFolderList(folders_);
        folders_->SetDriveComboBox(drives_);
        folders_->SetFileList(files_);
        // Set before SetDirectory is called below, so a change made by the start folder can reach
        // the log too.
        folders_->OnChange = [this] {
            Log("folder " + folders_->Directory() + " files " + Join(files_->Names().Strings()));
        };
        press_ = Add<Button>(Bounds{16, 184, 145, 25}, "Преобразовать картинки");
        press_->FitText(8);
        // The first click shows and logs 1 and enables the next button, which starts disabled;
        // later clicks only raise the number.
        press_->OnClick = [this] {
            ++presses_;
            status_->SetText("Нажато: " + std::to_string(presses_));
            next_->SetEnabled(true);
            Log("click " + std::to_string(presses_));
        };

        status_ = Add<Label>(Bounds{192, 8, 160, 16}, "Нажато: 0");
        auto* count = Add<SpinEdit>(Bounds{200, 28, 121, 22}, ReadDecimal);
        // The pointer is captured by value because the local variable is gone when the handler
        // runs.
        count->OnChange = [count] { Log("count " + count->Text()); };
        count->OnKeyRejected = [] { Log("rejected"); };
        auto* with = Add<RadioButton>(Bounds{200, 56, 145, 17}, "С изображениями", true);
        auto* without = Add<RadioButton>(Bounds{200, 74, 145, 17}, "Без изображений");
        // Checked before the click handlers are attached, so this set-up cannot write a radio
        // line.
        without->SetChecked(true);
        with->OnClick = [] { Log("radio with"); };
        without->OnClick = [] { Log("radio without"); };
        auto* error = Add<Button>(Bounds{200, 96, 145, 25}, "Ошибка");
        // Thrown on purpose, to go through the handler runner that wmain installs and end in its
        // error box.
        error->OnClick = [] { throw std::runtime_error("'abc' is not a valid integer value"); };
        auto* work = Add<Button>(Bounds{200, 126, 145, 25}, "Работа");
        work->OnClick = [this] { LongWork(); };
        next_ = Add<Button>(Bounds{200, 184, 145, 25}, "Дальше");
        next_->SetEnabled(false);

        menu_ = std::make_unique<PopupMenu>();
        menu_->AddItem("Автор программы")->OnClick = [this] { about_->Show(); };
        menu_->AddItem("Выход")->OnClick = [this] { Close(); };
        SetPopupMenu(menu_.get());
        OnKeyDown = [](int key) { Log("key " + std::to_string(key)); };
        // Closed, it ends the program, as the platform layer's main form does.
        OnCloseRequest = [this] {
            Log("main closed");
            Application::Instance()->Terminate();
            Hide();
        };

        // The menu exists by now, as the same one is given to both forms; its first item reads
        // about_ only when clicked.
        about_ = Application::Instance()->CreateForm<AboutForm>(picture);
        about_->SetPopupMenu(menu_.get());
        folders_->SetDirectory(start);
        // The first control to take the keys, as a program sets it.
        folders_->SetFocus();
    }

private:
    // Twenty seconds of work on a thread of its own, with a progress window that stops it.
    void LongWork() {
        constexpr int kSteps = 400;
        // These three are shared by the worker and the window's handlers, hence atomic. The worker
        // writes done and finished, the handlers write stop.
        std::atomic<int> done{0};
        std::atomic<bool> stop{false};
        std::atomic<bool> finished{false};
        Application& application = *Application::Instance();
        std::thread worker([&] {
            // The flag is read before each step, so a stop takes effect after at most the 50 ms
            // step under way, and done counts completed steps only.
            for (int i = 0; i < kSteps && !stop; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                done = i + 1;
            }
            // Set before the wake-up, so that the loop finds its condition ended when it looks
            // again.
            finished = true;
            application.Post([] { Log("posted from the work's thread"); });
            application.Wake();
        });
        ProgressWindow window;
        window.SetCaption("Ход работы");
        window.Operation().SetText("Копирование изображений…");
        window.Cancel().SetText("Отмена");
        window.Item().SetText("C:\\Фото\\очень длинная папка\\ещё одна папка\\снимок 0001.jpg");
        // Only asks for the stop; the window stays until the worker has ended. Esc or the close
        // box may call this again, which just repeats the same settings.
        window.OnStop = [&] {
            stop = true;
            window.Operation().SetText("Остановка…");
            window.Cancel().SetEnabled(false);
        };
        // Esc and the close box stop the work too.
        window.OnKeyDown = [&](int key) {
            if (key == VK_ESCAPE) {
                window.OnStop();
            }
        };
        window.OnCloseRequest = [&] { window.OnStop(); };
        vernisel::Timer tick;
        tick.OnTimeout = [&] {
            // In thousandths: 100 of 400 steps give 250, and all 400 give 1000.
            window.Bar().SetFraction(done * 1000 / kSteps);
            window.Count().SetText("Обработано файлов: " + std::to_string(done.load()) + " из " +
                                   std::to_string(kSteps));
        };
        tick.Start(100);
        window.Show();
        // Messages are handled here while the worker runs, which keeps the timer and the stop
        // button alive.
        application.RunWhile([&] { return !finished; }, &window);
        // The worker may still be in Post or Wake after setting finished, and it holds references
        // to locals of this method, so it must be joined before they go.
        worker.join();
        tick.Stop();
        window.Hide();
        // The posted line comes from the loop after the work.
        application.ProcessMessages();
        // A stop asked for after the last step is still logged as stopped, at 400.
        Log(stop ? "work stopped at " + std::to_string(done.load()) : "work done");
    }

    // Plain pointers to controls that Add created; this class does not delete them. Only the menu
    // is owned here.
    DriveComboBox* drives_;
    FileList* files_;
    FolderList* folders_;
    Button* press_;
    Button* next_;
    Label* status_;
    std::unique_ptr<PopupMenu> menu_;
    AboutForm* about_;
    int presses_ = 0;
};

} // namespace

int wmain(int argc, wchar_t** argv) {
    std::map<std::wstring, std::wstring> options;
    // Arguments are taken as pairs of name and value; a last name without a value is ignored.
    for (int i = 1; i + 1 < argc; i += 2) {
        options[argv[i]] = argv[i + 1];
    }
    // Exactly the program, the option, the file and the address. It returns before an Application
    // is made, so no window appears.
    if (argc == 4 && std::wstring(argv[1]) == L"--record") {
        logPath = argv[2];
        Log("shell open " + Utf8(argv[3]));
        return 0;
    }
    // Looking up an option that was not given yields an empty string, here and for the others
    // below.
    logPath = options[L"--log"];
    // Must exist before the forms, whose constructors use Application::Instance().
    Application application;
    // A handler's error in a box, as the platform layer's error display shows it.
    SetHandlerRunner([](const std::function<void()>& handler) noexcept {
        // The inner block shows standard exceptions in a box. The outer one takes anything else,
        // including a failure to show that box, because an exception leaving this noexcept
        // function would end the program.
        try {
            try {
                handler();
            } catch (const std::exception& error) {
                Application::Instance()->ShowMessage(vernisel::ErrorDisplayText(error.what()),
                                                     Application::MessageKind::Error);
            }
        } catch (...) {
            Log("handler failed");
        }
    });
    application.SetTitle("Vernisel");
    auto* main = application.CreateForm<MainForm>(Utf8(options[L"--start"]),
                                                  ReadFile(options[L"--picture"]));
    // F1 reaches the form's help handler; the help page's lookup is the platform
    // layer's, above this one, so here it only says which page it would open.
    main->OnHelp = [helpFile = Utf8(options[L"--help-file"])] {
        Application::Instance()->ShowMessage(helpFile, Application::MessageKind::Information);
    };
    main->Show();
    // Written after Show, so whoever waits for this line can expect the window to have been shown.
    Log("started font " + main->FontFace());
    const int status = application.Run();
    // Reached only when the message loop has returned, so it marks an orderly end.
    Log("ended");
    return status;
}
