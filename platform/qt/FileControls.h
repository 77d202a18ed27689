#pragma once

#include "builder/NameList.h"
#include "platform/FolderFollowing.h"

#include <QAbstractListModel>
#include <QByteArray>
#include <QComboBox>
#include <QFileSystemWatcher>
#include <QListView>
#include <QListWidget>
#include <QStringList>
#include <QTimer>
#include <optional>
#include <string>
#include <vector>

namespace vernisel::qt {

class FolderList;
class FileList;

// Drive selector: "/", the user's home and Pictures folders, and the mounted file
// systems a user would pick. Choosing one moves its folder list there. Its tooltip is
// the full path of its folder list's folder. The entries follow the system: a volume
// mounted or unmounted while the program runs is added or dropped within a moment, and
// they are looked at afresh whenever the list is opened.
class DriveComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit DriveComboBox(QWidget* parent = nullptr);

    // Reads the entries afresh; the folder list's volume stays shown.
    void RefreshEntries();
    void showPopup() override;
    void paintEvent(QPaintEvent* event) override;
    void SetFolderList(FolderList* list);
    QString Drive() const;              // the root shown
    void SetDrive(const QString& root); // also moves the folder list to that root

    // The entries offered: "/" first, then the user's home folder and the Pictures
    // folder (XDG_PICTURES_DIR) where they are folders, then the other mounted volumes.
    static QStringList Entries();
    // The roots of the mounted volumes: "/" first, then the other mounted file systems
    // a user would pick, by path.
    static QStringList UserVolumes();
    // Whether a mounted file system is one a user would pick photographs from: not a
    // kernel or runtime pseudo file system, not a system area such as /proc or /run.
    static bool IsUserVolume(const QString& root, const QByteArray& fileSystemType);

private:
    void FollowFolderList();

    FolderList* folderList_ = nullptr;
};

// Folder list: the path from the root down to the current folder, then its subfolders.
// A click or the arrow keys only highlight a folder; double-click or Enter opens it.
// The current (chosen) folder stays marked, bold with an open folder, wherever the
// highlight goes, and its full path is the list's tooltip. Directory() is "/" for the
// root and has no final separator otherwise. Changing the folder sets the folder of
// its file list.
// The list follows the disk: a subfolder made, renamed or removed by another program
// shows within a moment, with the chosen folder and the highlight kept. The chosen
// folder is followed as platform/FolderFollowing.h has it, by its identity (device and
// inode): renamed at any level, the list follows it to its new name; gone, the list
// keeps its last path, shows it as missing, and Exists() says so, so that nothing is
// taken silently from the folder above it. A hidden list keeps its folder, so that a
// window gone from the screen never changes what it chose; it catches up once shown.
class FolderList : public QListWidget {
    Q_OBJECT
public:
    // Each item holds its folder's path, as bytes, under this role.
    static constexpr int PathRole = Qt::UserRole;
    // And its depth in the tree (0 for "/"), for the indent.
    static constexpr int LevelRole = Qt::UserRole + 1;
    // True on the item of the chosen folder, which is drawn bold with an open folder.
    static constexpr int ChosenRole = Qt::UserRole + 2;

    // How long the list waits after a change on the disk before it looks, so that a
    // burst of changes costs one look.
    static constexpr int kSettleMs = 300;

    explicit FolderList(QWidget* parent = nullptr);
    void SetFileList(FileList* list);
    QString Directory() const;
    std::string DirectoryBytes() const; // the same, as the file system's bytes
    void SetDirectory(const QString& path);
    void SetDirectoryBytes(const std::string& path);
    // The folder of the highlighted item, as bytes: the chosen folder until a click or
    // a key moves the highlight.
    std::string HighlightedBytes() const;
    // Whether the chosen folder is on the disk now (a folder shown as missing is not).
    bool Exists() const;
    // The words for a chosen folder that has gone: a mark after its name, and the
    // tooltip's words before its path.
    void SetMissingWords(QString mark, QString tip);
    // True on the item of a chosen folder that has gone from the disk.
    static constexpr int MissingRole = Qt::UserRole + 3;

    // Every item this tall, in pixels (the folder tree keeps its indent).
    void SetItemHeight(int height);

    // Opens the folder of an item, as a double-click or Enter does.
    void OpenItem(QListWidgetItem* item);

    // The absolute form of a path with "." and ".." worked out, repeated separators
    // merged and no final "/" except for the root itself.
    static std::string NormalPath(const std::string& path);

signals:
    void Changed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void Refill();
    // Shows the disk as it is now; see the class comment.
    void FollowDisk();
    // Watches the chosen folder and every folder above it.
    void Watch();

    static std::optional<FolderIdentity> IdentityOf(const std::string& folder);
    static FolderLookup Lookup();

    // The chosen folder, whether it is missing, and the identities that follow it.
    FollowedFolder followed_{PathStyle::Posix};
    QString missingMark_;
    QString missingTip_;
    FileList* fileList_ = nullptr;
    QFileSystemWatcher* watcher_ = nullptr;
    QTimer* settle_ = nullptr;
};

// The names of a list as the rows of a view, each made into text only when the view
// asks for it (the rows it shows), so that a folder of a million files costs the view no
// more than the list itself.
class NameModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    void SetNames(NameList names);
    const NameList& Names() const { return names_; }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    NameList names_;
};

// File list: the folder's plain files as ListSourceFiles gives them (mask "*.*", no
// folders, no hidden or system files, sorted by name). Update() re-reads the folder.
class FileList : public QListView {
    Q_OBJECT
public:
    explicit FileList(QWidget* parent = nullptr);
    void SetDirectoryBytes(const std::string& path);
    std::string DirectoryBytes() const;
    QString Directory() const;
    void SetItemHeight(int height); // every item this tall, in pixels
    void Update();
    const NameList& Names() const; // the listed names, as bytes

private:
    std::string directory_;
    NameModel* names_;
};

} // namespace vernisel::qt
