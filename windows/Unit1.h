#pragma once

#include "builder/AlbumSequence.h"
#include "platform/Controls.h"
#include "platform/FileControls.h"
#include "platform/Form.h"

#include <memory>
#include <string>
#include <vector>

namespace vernisel {

// The folder window, the main window: the source folder on the left, the destination
// folder on the right, the import, and the way on to the collection window.
class TForm1 : public Form {
public:
    TForm1();

    Memo* Memo1;
    DriveComboBox* DriveComboBox1;
    FileList* FileListBox1;
    FolderList* DirectoryListBox1;
    Button* Button1;
    Memo* Memo2;
    DriveComboBox* DriveComboBox2;
    FileList* FileListBox2;
    FolderList* DirectoryListBox2;
    Button* Button2;
    PopupMenu* PopupMenu1;
    PopupMenu::Item* N2;
    PopupMenu::Item* N3;

    // The folder the collection is made in: the destination side's folder.
    std::string CollectionFolder() const;

    void FormCreate() override;
    void Button1Click();
    void Button2Click();
    void N2Click();
    void N3Click();

private:
    enum class Stage { ChoosingFolders, Imported };

    // One side of the window: heading, drive selector, file list, folder list and
    // button, offset pixels to the right of the source side.
    void CreateSide(int offset, const std::vector<std::string>& heading, const char* action,
                    Memo*& memo, DriveComboBox*& drives, FileList*& files, FolderList*& folders,
                    Button*& button);
    void CreateMenu();
    // The buttons as the stage has them.
    void UpdateButtons();
    // Whether the import may start at all (AlbumSequence::CheckImport): where it may
    // not, the user is told why and what to do, and the window stays as it was. An
    // album that no longer matches its photographs offers a new folder beside the
    // chosen one: made, chosen on the right and imported into (then false as well).
    bool ImportAllowed(AlbumSequence& sequence);
    // Where a folder list highlights a folder other than its chosen one (a single
    // click highlights, only a double click chooses), asks which are meant before
    // anything is made: the highlighted folders, which are then chosen as a double
    // click would, or the chosen ones, or nothing. Then both chosen folders must be on
    // the disk. False when nothing is to be done.
    bool SettleHighlightedFolders();
    // Whether both chosen folders are on the disk; when one is not, says so.
    bool ChosenFoldersExist();
    static void ShowFolderGone(const std::string& folder);
    // Whether the import may start: its copies fit on the collection's disk, or the
    // user, told both figures, wants it to start all the same.
    // The sizes are found here, once, and the import copies by them.
    static bool RoomForImport(AlbumSequence& sequence);

    std::unique_ptr<PopupMenu> menu_; // shared with the collection window
    Stage stage_ = Stage::ChoosingFolders;
};

extern TForm1* Form1;

// Where both folder lists start: the root of the file system.
std::string StartFolder();

} // namespace vernisel
