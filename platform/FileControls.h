#pragma once

#include <QComboBox>
#include <QListWidget>

#include <string>
#include <vector>

namespace vernisel {

class TDirectoryListBox;
class TFileListBox;

// Drive selector: "/" and the mounted file systems a user would pick. Choosing one
// moves its folder list to that root.
class TDriveComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TDriveComboBox(QWidget* parent = nullptr);
    void SetDirList(TDirectoryListBox* list);
    QString Drive() const; // the root shown
    void SetDrive(const QString& root);

private:
    TDirectoryListBox* dirList_ = nullptr;
};

// Folder list: the path from the root down to the current folder, then its subfolders.
// Double-click or Enter opens one. Directory() is "/" for the root and has no final
// separator otherwise. Changing the folder sets the folder of its file list.
class TDirectoryListBox : public QListWidget {
    Q_OBJECT
public:
    explicit TDirectoryListBox(QWidget* parent = nullptr);
    void SetFileList(TFileListBox* list);
    QString Directory() const;
    std::string DirectoryBytes() const; // the same, as the file system's bytes
    void SetDirectory(const QString& path);
    void SetDirectoryBytes(const std::string& path);

signals:
    void Changed();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Refill();
    void OpenItem(QListWidgetItem* item);
    std::string directory_;
    TFileListBox* fileList_ = nullptr;
};

// File list: the folder's plain files as ListSourceFiles gives them (mask "*.*", no
// folders, no hidden or system files, sorted by name). Update() re-reads the folder.
class TFileListBox : public QListWidget {
    Q_OBJECT
public:
    explicit TFileListBox(QWidget* parent = nullptr);
    void SetDirectoryBytes(const std::string& path);
    std::string DirectoryBytes() const;
    void Update();
    const std::vector<std::string>& Names() const; // the listed names, as bytes

private:
    std::string directory_;
    std::vector<std::string> names_;
};

} // namespace vernisel
