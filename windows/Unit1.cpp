#include "windows/Unit1.h"

#include "builder/ImageImport.h"
#include "platform/Application.h"
#include "platform/BusyCursor.h"
#include "platform/Controls.h"
#include "windows/ImportSummary.h"
#include "windows/LongWork.h"
#include "windows/Unit2.h"
#include "windows/Unit3.h"

#include <QDir>

namespace vernisel {

TForm1* Form1 = nullptr;

QString StartFolder() {
    // "/" here; a drive root such as C:\ where the file system has drives.
    return QDir::toNativeSeparators(QDir::rootPath());
}

TForm1::TForm1() : TForm(Border::Dialog) {
    SetCaption(QStringLiteral("Vernisel"));
    SetClientSize(365, 244);
    SetHelpContext(1);

    // The two sides mirror each other, the destination 184 pixels to the right.
    CreateSide(0, QStringLiteral("Укажите папку, где \nраспологаются  изображения"),
               QStringLiteral("Преобразовать картинки"), Memo1, DriveComboBox1, FileListBox1,
               DirectoryListBox1, Button1);
    CreateSide(184, QStringLiteral("Укажите папку, где будет \nнаходиться коллекция"),
               QStringLiteral("Дальше"), Memo2, DriveComboBox2, FileListBox2, DirectoryListBox2,
               Button2);
    // The source's file list is never shown: it only keeps the names to import. The
    // destination's is visible, but its folder list lies above it.
    FileListBox1->setVisible(false);
    DirectoryListBox2->raise();

    CreateMenu();
    ConnectHandler(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    ConnectHandler(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    ConnectHandler(N2, &QAction::triggered, this, [this] { N2Click(); });
    ConnectHandler(N3, &QAction::triggered, this, [this] { N3Click(); });
    UpdateButtons();
}

void TForm1::CreateSide(int offset, const QString& heading, const QString& action,
                        QPlainTextEdit*& memo, TDriveComboBox*& drives, TFileListBox*& files,
                        TDirectoryListBox*& folders, QPushButton*& button) {
    memo = new QPlainTextEdit(this);
    Place(memo, 8 + offset, 8, 169, 33);
    SetUpHeadingMemo(memo, heading);

    drives = new TDriveComboBox(this);
    Place(drives, 16 + offset, 48, 145, 19);
    SetBackground(drives, SelectorColor());

    files = new TFileListBox(this);
    Place(files, 16 + offset, 72, 145, 97);
    files->SetItemHeight(13);

    folders = new TDirectoryListBox(this);
    Place(folders, 16 + offset, 72, 145, 97);
    SetBackground(folders, SelectorColor());
    folders->SetItemHeight(16);

    button = new QPushButton(action, this);
    Place(button, 16 + offset, 184, 145, 25);

    FitText(memo);
    FitText(button);
    drives->SetDirList(folders);
    folders->SetFileList(files);
}

void TForm1::CreateMenu() {
    // The context menu, shared with the collection window.
    PopupMenu1 = new QMenu(this);
    N2 = PopupMenu1->addAction(QStringLiteral("Автор программы"));
    N3 = PopupMenu1->addAction(QStringLiteral("Выход"));
    SetPopupMenu(PopupMenu1);
}

void TForm1::UpdateButtons() {
    // One import a run: afterwards the only way is on to the collection window.
    Button1->setEnabled(stage_ == Stage::ChoosingFolders);
    Button2->setEnabled(stage_ == Stage::Imported);
}

void TForm1::FormCreate() {
    DirectoryListBox1->SetDirectory(StartFolder());
    DirectoryListBox2->SetDirectory(StartFolder());
}

void TForm1::Button1Click() {
    // Files added to or removed from the source folder since it was chosen count.
    FileListBox1->Update();
    const std::string source = DirectoryListBox1->DirectoryBytes();
    const std::string dest = DirectoryListBox2->DirectoryBytes();
    // A copy: the list may be re-read while the import runs.
    const std::vector<std::string> files = FileListBox1->Names();
    if (!RoomForImport(source, dest, files)) {
        return; // nothing copied: the user may choose another destination
    }
    ImportReport report;
    // A stopped import goes on as a full one: the images copied so far stay, and the
    // message below says how a later import fills in the rest.
    RunLongWork(
        WorkKind::Import,
        [&](WorkObserver& observer) { report = ImportImages(source, dest, files, &observer); },
        SourceFileSizes(source, files));
    FileListBox2->Update();
    stage_ = Stage::Imported;
    UpdateButtons();
    ShowImportOutcome(report, files.size());
}

bool TForm1::RoomForImport(const std::string& source, const std::string& dest,
                           const std::vector<std::string>& files) {
    ImportRoom room;
    {
        const BusyCursor busy;
        room = MeasureImportRoom(source, dest, files);
    }
    return room.Fits() ||
           Application->Ask(NoRoomQuestion(room), QStringLiteral("Начать копирование"),
                            QStringLiteral("Не начинать"));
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
