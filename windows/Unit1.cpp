#include "windows/Unit1.h"

#include "platform/Application.h"
#include "platform/BusyCursor.h"
#include "windows/ImportSummary.h"
#include "windows/LongWork.h"
#include "windows/Unit2.h"
#include "windows/Unit3.h"
#include "windows/Words.h"

namespace vernisel {

TForm1* Form1 = nullptr;

std::string StartFolder() {
    return FileSystemRoot();
}

TForm1::TForm1() : Form(Border::Dialog) {
    SetCaption("Vernisel");
    SetClientSize(365, 244);
    SetHelpContext(1);

    // The two sides mirror each other, the destination 184 pixels to the right.
    CreateSide(0, {"Укажите папку, где ", "распологаются  изображения"}, "Преобразовать картинки",
               Memo1, DriveComboBox1, FileListBox1, DirectoryListBox1, Button1);
    CreateSide(184, {"Укажите папку, где будет ", "находиться коллекция"}, "Дальше", Memo2,
               DriveComboBox2, FileListBox2, DirectoryListBox2, Button2);
    // The source's file list is never shown: it only keeps the names to import. The
    // destination's is visible, but its folder list lies above it.
    FileListBox1->SetVisible(false);

    CreateMenu();
    Button1->OnClick = [this] { Button1Click(); };
    Button2->OnClick = [this] { Button2Click(); };
    N2->OnClick = [this] { N2Click(); };
    N3->OnClick = [this] { N3Click(); };
    UpdateButtons();
}

void TForm1::CreateSide(int offset, const std::vector<std::string>& heading, const char* action,
                        Memo*& memo, DriveComboBox*& drives, FileList*& files, FolderList*& folders,
                        Button*& button) {
    memo = Add<Memo>(Bounds{8 + offset, 8, 169, 33}, heading);

    drives = Add<DriveComboBox>(Bounds{16 + offset, 48, 145, 19});
    drives->SetColor(kSelectorColor);

    files = Add<FileList>(Bounds{16 + offset, 72, 145, 97});
    files->SetItemHeight(13);

    folders = Add<FolderList>(Bounds{16 + offset, 72, 145, 97});
    folders->SetColor(kSelectorColor);
    folders->SetItemHeight(16);
    folders->SetMissingWords(std::string(kMissingFolderMark), std::string(kMissingFolderTip));

    button = Add<Button>(Bounds{16 + offset, 184, 145, 25}, action);

    memo->FitText();
    button->FitText();
    drives->SetFolderList(folders);
    folders->SetFileList(files);
}

void TForm1::CreateMenu() {
    // The context menu, shared with the collection window.
    menu_ = std::make_unique<PopupMenu>();
    PopupMenu1 = menu_.get();
    N2 = PopupMenu1->AddItem("Автор программы");
    N3 = PopupMenu1->AddItem("Выход");
    SetPopupMenu(PopupMenu1);
}

void TForm1::UpdateButtons() {
    // One import a run: afterwards the only way is on to the collection window.
    Button1->SetEnabled(stage_ == Stage::ChoosingFolders);
    Button2->SetEnabled(stage_ == Stage::Imported);
}

std::string TForm1::CollectionFolder() const {
    return DirectoryListBox2->Directory();
}

void TForm1::FormCreate() {
    DirectoryListBox1->SetDirectory(StartFolder());
    DirectoryListBox2->SetDirectory(StartFolder());
}

void TForm1::Button1Click() {
    if (!SettleHighlightedFolders()) {
        return; // the lists as they were, nothing made
    }
    // Files added to or removed from the source folder since it was chosen count.
    FileListBox1->Update();
    AlbumOrder order;
    order.source = DirectoryListBox1->Directory();
    order.dest = DirectoryListBox2->Directory();
    // A copy: the list may be re-read while the import runs.
    order.files = FileListBox1->Names();
    WorkProgress progress;
    AlbumSequence sequence(std::move(order), progress);
    if (!ImportAllowed(sequence)) {
        return; // nothing done: the user may choose other folders
    }
    if (!RoomForImport(sequence)) {
        return; // nothing copied: the user may choose another destination
    }
    ImportReport report;
    // A stopped import goes on as a full one: the images copied so far stay, and the
    // message below says how a later import fills in the rest.
    RunLongWork(progress, WorkStage::Import, [&] { report = sequence.Import(); });
    FileListBox2->Update();
    stage_ = Stage::Imported;
    UpdateButtons();
    ShowImportOutcome(report, sequence.Order().files.size());
}

namespace {

// The last part of a folder path, as the user sees it in the folder list.
std::string FolderName(const std::string& path) {
    const std::size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

} // namespace

bool TForm1::ImportAllowed(AlbumSequence& sequence) {
    const ImportCheck* check = nullptr;
    {
        const BusyCursor busy;
        check = &sequence.CheckImport();
    }
    if (check->ok()) {
        return true;
    }
    const std::string text =
        ImportRefusalText(*check, sequence.Order().source, sequence.Order().dest);
    if (check->refusal != ImportRefusal::AlbumMismatch) {
        Application->ShowMessage(text, TApplication::MessageKind::Warning);
        return false;
    }
    // The way out: the whole album again in a new folder beside the chosen one.
    const std::string beside = FreeFolderBeside(sequence.Order().dest);
    if (beside.empty()) {
        Application->ShowMessage(text + "\n\n" + NewFolderOffer(beside),
                                 TApplication::MessageKind::Warning);
        return false;
    }
    enum Answer : std::size_t { MakeNewFolder, DoNothing };
    const std::size_t answer = Application->Choose(
        text + "\n\n" + NewFolderOffer(beside), {"Создать «" + FolderName(beside) + "»", "Отмена"},
        MakeNewFolder, DoNothing);
    if (answer != MakeNewFolder) {
        return false;
    }
    const std::string made = MakeFolderBeside(sequence.Order().dest);
    if (made.empty()) {
        Application->ShowMessage("Не удалось создать папку «" + beside +
                                     "». Ничего не скопировано.",
                                 TApplication::MessageKind::Warning);
        return false;
    }
    DirectoryListBox2->SetDirectory(made);
    if (DirectoryListBox2->Directory() != made) {
        ShowFolderGone(made);
        return false;
    }
    // The import again, from the checks on, into the new folder.
    Button1Click();
    return false;
}

namespace {

// One folder list's line of the question: what it highlights and what it has chosen.
std::string FolderLine(const char* side, const std::string& chosen,
                       const std::string& highlighted) {
    if (highlighted == chosen) {
        return std::string(side) + ": выбрана папка \"" + chosen + "\".";
    }
    return std::string(side) + ": выделена папка \"" + highlighted + "\", но выбрана \"" + chosen +
           "\".";
}

} // namespace

bool TForm1::SettleHighlightedFolders() {
    FolderList* const lists[] = {DirectoryListBox1, DirectoryListBox2};
    std::string chosen[2];
    std::string highlighted[2];
    for (int i = 0; i < 2; ++i) {
        chosen[i] = lists[i]->Directory();
        highlighted[i] = lists[i]->HighlightedDirectory();
    }
    if (highlighted[0] == chosen[0] && highlighted[1] == chosen[1]) {
        return ChosenFoldersExist();
    }
    const bool both = highlighted[0] != chosen[0] && highlighted[1] != chosen[1];
    const std::string question =
        std::string(both ? "Выделенные папки не выбраны" : "Выделенная папка не выбрана") +
        ": папку выбирают двойным щелчком или клавишей Enter.\n\n" +
        FolderLine("Изображения", chosen[0], highlighted[0]) + "\n" +
        FolderLine("Коллекция", chosen[1], highlighted[1]) + "\n\n" + "Взять выделенные папки?";
    enum Answer : std::size_t { TakeHighlighted, KeepChosen, DoNothing };
    const std::size_t answer = Application->Choose(
        question, {"Взять выделенные", "Оставить выбранные", "Отмена"}, TakeHighlighted, DoNothing);
    if (answer == DoNothing) {
        return false;
    }
    if (answer == TakeHighlighted) {
        for (int i = 0; i < 2; ++i) {
            if (highlighted[i] == chosen[i]) {
                continue;
            }
            lists[i]->SetDirectory(highlighted[i]);
            if (lists[i]->Directory() != highlighted[i]) {
                // Gone since it was highlighted: the import must not run from elsewhere.
                ShowFolderGone(highlighted[i]);
                return false;
            }
        }
    }
    return ChosenFoldersExist();
}

bool TForm1::ChosenFoldersExist() {
    // A chosen folder renamed is followed by its list; one that has gone stays named
    // there, and nothing is made in the folder above it instead.
    for (const FolderList* list : {DirectoryListBox1, DirectoryListBox2}) {
        if (!list->DirectoryExists()) {
            ShowFolderGone(list->Directory());
            return false;
        }
    }
    return true;
}

void TForm1::ShowFolderGone(const std::string& folder) {
    Application->ShowMessage("Папки \"" + folder +
                                 "\" больше нет: её переименовали или удалили. "
                                 "Выберите папку снова.",
                             TApplication::MessageKind::Warning);
}

bool TForm1::RoomForImport(AlbumSequence& sequence) {
    ImportRoom room;
    {
        const BusyCursor busy;
        room = sequence.MeasureRoom();
    }
    return room.Fits() ||
           Application->Ask(NoRoomQuestion(room), "Начать копирование", "Не начинать");
}

void TForm1::Button2Click() {
    Form2->Show();
    Hide();
}

void TForm1::N2Click() {
    Form3->Show();
}

void TForm1::N3Click() {
    Close();
}

} // namespace vernisel
