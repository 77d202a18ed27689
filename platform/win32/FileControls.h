#pragma once

#include "builder/NameList.h"
#include "platform/FolderFollowing.h"
#include "platform/win32/Controls.h"

namespace vernisel::win32 {

class FolderList;
class FileList;

// Lists the names in a folder (subfolders, or source files), in the order shown. The
// folder lists and file lists list through the project's listing library
// (ListSubfolders, ListSourceFiles) unless given another.
using Lister = std::function<std::vector<std::string>(const std::string& folder)>;
using FileLister = std::function<NameList(const std::string& folder)>;

// The drive selector: the drives GetLogicalDriveStrings gives, each as "c:" with its
// volume label where a fixed drive has one. Choosing a drive moves its folder list to
// that drive's current folder.
class DriveComboBox : public Control {
public:
    DriveComboBox(Form& parent, const Bounds& bounds);
    void SetFolderList(FolderList* list) { folderList_ = list; }
    void SetColor(ColorValue color);
    // The roots offered, "C:\" and so on, in the system's order.
    const std::vector<std::string>& Drives() const { return drives_; }
    // The chosen root.
    std::string Drive() const;
    // Chooses a root and moves the folder list to the drive's current folder.
    void SetDrive(const std::string& root);
    // Shows the root of a folder without moving the folder list (it moved itself).
    void FollowFolder(const std::string& folder);

    // The drives in the order of the system, as roots ("C:\").
    static std::vector<std::string> LogicalDrives();

protected:
    void OnCommand(WORD code) override;
    HBRUSH OnColor(HDC dc) override;
    void OnDrawItem(const DRAWITEMSTRUCT& item) override;

private:
    std::vector<std::string> drives_;
    std::vector<std::string> texts_;
    FolderList* folderList_ = nullptr;
    HBRUSH brush_ = nullptr;
    ColorValue color_ = 0xFFFFFF;
};

// The folder list: the path from the root down to the current folder, indented, then
// the current folder's subfolders. A click or the arrow keys only highlight a folder;
// a double-click or Enter opens it. The current folder is drawn bold with an open
// folder. Directory() is "C:\" for a root and has no final separator otherwise.
// Changing the folder sets the folder of its file list and calls OnChange.
// The list follows the disk: change notifications on the chosen folder and on every
// folder above it, handled in the message loop, show subfolders made, renamed or
// removed by another program within a moment, with the highlight kept. The chosen
// folder is followed as platform/FolderFollowing.h has it, by its identity (volume and
// file index): renamed at any level, the list follows it to its new name; gone, the
// list keeps its path, shows it as missing, and Exists() says so. A hidden list keeps
// its folder.
class FolderList : public Control {
public:
    FolderList(Form& parent, const Bounds& bounds, Lister subfolders = {});
    ~FolderList() override;
    void SetFileList(FileList* list) { fileList_ = list; }
    void SetDriveComboBox(DriveComboBox* drives) { driveComboBox_ = drives; }
    void SetColor(ColorValue color);
    void SetItemHeight(int height);
    // Put after the name of a chosen folder that has gone from the disk.
    void SetMissingMark(std::string mark) { missingMark_ = std::move(mark); }

    const std::string& Directory() const { return followed_.Path(); }
    void SetDirectory(const std::string& folder);
    // Opens the folder of an item, as a double-click or Enter does.
    void OpenItem(int index);
    // What the list shows, top to bottom: each item's folder and its indent level.
    struct Item {
        std::string path;
        std::string name; // ending in the missing mark for the chosen folder gone
        int level;
        bool missing = false;
    };
    const std::vector<Item>& Items() const { return items_; }
    int Highlighted() const;
    // The folder of the highlighted item: the chosen folder until a click or a key
    // moves the highlight.
    std::string HighlightedDirectory() const;
    // Whether the chosen folder is on the disk now.
    bool Exists() const;

    std::function<void()> OnChange;

protected:
    std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnCommand(WORD code) override;
    HBRUSH OnColor(HDC dc) override;
    void OnDrawItem(const DRAWITEMSTRUCT& item) override;

    // How long the list waits after a change on the disk before it looks.
    static constexpr unsigned kSettleMs = 300;

private:
    void Refill();
    // Change notifications on the chosen folder and every folder above it.
    void Watch();
    void Unwatch();
    // Shows the disk as it is now; see the class comment.
    void FollowDisk();

    static std::optional<FolderIdentity> IdentityOf(const std::string& folder);
    FolderLookup Lookup() const;

    // The system waits on at most 64 handles at once, for every list of the program
    // and its other waits: a list hears the deepest folders of a longer path.
    static constexpr std::size_t kMostWatched = 24;

    Lister subfolders_;
    FollowedFolder followed_{PathStyle::Windows};
    std::string missingMark_;
    std::vector<HANDLE> watched_;
    std::function<void()> onDiskChange_;
    std::vector<Item> items_;
    FileList* fileList_ = nullptr;
    DriveComboBox* driveComboBox_ = nullptr;
    HBRUSH brush_ = nullptr;
    ColorValue color_ = 0xFFFFFF;
    HFONT bold_ = nullptr;
};

// The file list: a folder's files as the lister gives them, in that order. Update()
// reads the folder again. The list box holds no string of its own (a no-data list):
// each name shown is drawn straight from Names(), so that a folder of a million files
// costs no more than its list of names.
class FileList : public Control {
public:
    FileList(Form& parent, const Bounds& bounds, FileLister files = {});
    void SetItemHeight(int height);
    const std::string& Directory() const { return directory_; }
    void SetDirectory(const std::string& folder);
    void Update();
    const NameList& Names() const { return names_; }

protected:
    std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnDrawItem(const DRAWITEMSTRUCT& item) override;

private:
    FileLister files_;
    std::string directory_;
    NameList names_;
};

} // namespace vernisel::win32
