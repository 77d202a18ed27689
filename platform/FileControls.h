#pragma once

#include "builder/NameList.h"
#include "platform/Controls.h"

namespace vernisel {

class FolderList;
class FileList;

// The drive selector: the places a user picks photographs from (drive letters on
// Windows; "/", the home and Pictures folders and the mounted volumes on Linux).
// Choosing one moves its folder list there.
class DriveComboBox : public Control {
public:
    DriveComboBox(Form& parent, const Bounds& bounds);
    void SetFolderList(FolderList* list);
    void SetColor(ColorValue color);
    // The root shown.
    std::string Drive() const;
    // Chooses a root and moves the folder list there.
    void SetDrive(const std::string& root);
};

// The folder list: the path from the root down to the current folder, then its
// subfolders. A click or the arrow keys only highlight a folder; a double-click or
// Enter opens it. Directory() has no final separator but for a root. Changing the
// folder sets the folder of its file list and calls OnChange.
class FolderList : public Control {
public:
    FolderList(Form& parent, const Bounds& bounds);
    void SetFileList(FileList* list);
    void SetColor(ColorValue color);
    void SetItemHeight(int height);
    // The folder as the file system names it (bytes on Linux, UTF-8 on Windows).
    std::string Directory() const;
    void SetDirectory(const std::string& folder);
    // The folder of the highlighted item, in the form of Directory(): the chosen folder
    // itself until a click or a key moves the highlight.
    std::string HighlightedDirectory() const;
    // Whether the folder is on the disk now. A chosen folder that goes is not
    // replaced by the folder above it: the list shows it as missing.
    bool DirectoryExists() const;
    // The words for a chosen folder that has gone, handed in by the window: a mark put
    // after its name, and (where the list has a tip) the tip's words before its path.
    void SetMissingWords(const std::string& mark, const std::string& tip);

    std::function<void()> OnChange;
};

// The file list: a folder's plain files as the listing gives them, in that order.
// Update() reads the folder again.
class FileList : public Control {
public:
    FileList(Form& parent, const Bounds& bounds);
    void SetItemHeight(int height);
    std::string Directory() const;
    void SetDirectory(const std::string& folder);
    void Update();
    const NameList& Names() const;
};

// The root of the file system, where both folder lists of a fresh start stand: "/", or
// the system drive's root where the file system has drives.
std::string FileSystemRoot();

} // namespace vernisel
