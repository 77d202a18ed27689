#include "listing/FileListing.h"
#include "platform/qt/Adapter.h"
#include "platform/qt/Controls.h"
#include "platform/qt/FileControls.h"
#include "platform/qt/ListRows.h"

#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QScrollBar>
#include <QStyle>
#include <sys/stat.h>

namespace vernisel::qt {

FolderList::FolderList(QWidget* parent) : QListWidget(parent) {
    followed_.Choose("/", Lookup());
    setItemDelegate(new TreeItemDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    // A name too long for the list ends in "…" (the tooltip holds the chosen folder's
    // full path) rather than costing a row to a horizontal scroll bar.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTextElideMode(Qt::ElideRight);
    connect(this, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { OpenItem(item); });
    watcher_ = new QFileSystemWatcher(this);
    settle_ = new QTimer(this);
    settle_->setSingleShot(true);
    settle_->setInterval(kSettleMs);
    connect(settle_, &QTimer::timeout, this, &FolderList::FollowDisk);
    connect(watcher_, &QFileSystemWatcher::directoryChanged, settle_, qOverload<>(&QTimer::start));
    Refill();
}

void FolderList::showEvent(QShowEvent* event) {
    QListWidget::showEvent(event);
    settle_->start(); // what changed while hidden
}

void FolderList::Watch() {
    const QStringList watched = watcher_->directories();
    if (!watched.isEmpty()) {
        watcher_->removePaths(watched);
    }
    // The folders above count too: renaming or removing one takes the chosen folder
    // with it, and the chosen folder itself hears nothing of it. A folder that has
    // gone cannot be watched; the folders above it tell when it is back.
    QStringList folders;
    for (const std::string& folder : followed_.Watched()) {
        if (IdentityOf(folder)) {
            folders.append(QFile::decodeName(folder.c_str()));
        }
    }
    watcher_->addPaths(folders);
}

std::optional<FolderIdentity> FolderList::IdentityOf(const std::string& folder) {
    struct stat st;
    if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        return std::nullopt;
    }
    return FolderIdentity{static_cast<std::uint64_t>(st.st_dev),
                          static_cast<std::uint64_t>(st.st_ino)};
}

FolderLookup FolderList::Lookup() {
    return {IdentityOf, ListSubfolders};
}

bool FolderList::Exists() const {
    return IdentityOf(followed_.Path()).has_value();
}

void FolderList::SetMissingWords(QString mark, QString tip) {
    missingMark_ = std::move(mark);
    missingTip_ = std::move(tip);
}

void FolderList::FollowDisk() {
    if (!isVisible()) {
        return;
    }
    const FollowedFolder::Followed next = followed_.Follow(Lookup());
    switch (next.step) {
    case FollowedFolder::Step::Vanish:
        // The list keeps its last path, shown as missing, and says so once.
        Refill();
        if (fileList_ != nullptr) {
            fileList_->SetDirectoryBytes(followed_.Path());
        }
        emit Changed();
        return;
    case FollowedFolder::Step::Wait:
        return;
    case FollowedFolder::Step::Move:
        SetDirectoryBytes(next.folder);
        return;
    case FollowedFolder::Step::Refresh:
        break;
    }
    // The same folder: its subfolders afresh, with the highlight and the scrolling kept.
    const QByteArray highlighted =
        currentItem() != nullptr ? currentItem()->data(PathRole).toByteArray() : QByteArray();
    const int scrolled = verticalScrollBar()->value();
    Refill();
    for (int i = 0; i < count(); ++i) {
        if (item(i)->data(PathRole).toByteArray() == highlighted) {
            setCurrentItem(item(i));
            break;
        }
    }
    verticalScrollBar()->setValue(scrolled);
}

void FolderList::SetItemHeight(int height) {
    SetRowHeight(*this, height);
}

std::string FolderList::NormalPath(const std::string& path) {
    return NormalFolderPath(path);
}

void FolderList::SetFileList(FileList* list) {
    fileList_ = list;
    if (fileList_ != nullptr) {
        fileList_->SetDirectoryBytes(followed_.Path());
    }
}

QString FolderList::Directory() const {
    return QFile::decodeName(followed_.Path().c_str());
}

std::string FolderList::DirectoryBytes() const {
    return followed_.Path();
}

std::string FolderList::HighlightedBytes() const {
    const QListWidgetItem* highlighted = currentItem();
    return highlighted != nullptr ? highlighted->data(PathRole).toByteArray().toStdString()
                                  : followed_.Path();
}

void FolderList::SetDirectory(const QString& path) {
    SetDirectoryBytes(QFile::encodeName(path).toStdString());
}

void FolderList::SetDirectoryBytes(const std::string& path) {
    // A folder that has gone (or never was one) leaves the list where it was, shown
    // afresh, so the vanished entry disappears from it.
    const bool changed = followed_.ChooseIfThere(NormalPath(path), Lookup());
    Refill();
    if (fileList_ != nullptr) {
        fileList_->SetDirectoryBytes(followed_.Path());
    }
    if (changed) {
        emit Changed();
    }
}

void FolderList::Refill() {
    clear();
    const QStyle* style = this->style();
    const QIcon open = style->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = style->standardIcon(QStyle::SP_DirClosedIcon);

    // The path from the root down to the current folder, one item per level: the root
    // ("/", the first of the chain, as the current folder is always absolute) under its
    // own name, every folder below it under its last one.
    QListWidgetItem* current = nullptr;
    int level = -1;
    for (const std::string& folder : FolderChain(followed_.Path(), PathStyle::Posix)) {
        const std::string name = current == nullptr ? folder : folder.substr(folder.rfind('/') + 1);
        current = new QListWidgetItem(open, QFile::decodeName(name.c_str()), this);
        current->setData(PathRole, QByteArray::fromStdString(folder));
        current->setData(LevelRole, ++level);
    }

    // The chosen folder keeps its mark wherever the highlight goes: bold, and a
    // picture of an open folder that the closed ones cannot be taken for.
    QFont bold = font();
    bold.setBold(true);
    current->setFont(bold);
    current->setIcon(ChosenFolderIcon(palette()));
    current->setData(ChosenRole, true);
    if (followed_.Missing()) {
        // Gone from the disk: its last name, struck out and greyed, with the reason.
        bold.setStrikeOut(true);
        current->setFont(bold);
        current->setIcon(closed);
        current->setForeground(palette().color(QPalette::Disabled, QPalette::Text));
        current->setText(current->text() + missingMark_);
        current->setData(MissingRole, true);
    }

    // Then the subfolders of the current folder, one level deeper.
    const std::string prefix = followed_.Path() == "/" ? std::string("/") : followed_.Path() + "/";
    for (const std::string& name : ListSubfolders(followed_.Path())) {
        auto* item = new QListWidgetItem(closed, QFile::decodeName(name.c_str()), this);
        item->setData(PathRole, QByteArray::fromStdString(prefix + name));
        item->setData(LevelRole, level + 1);
    }
    setCurrentItem(current);
    setToolTip(followed_.Missing() ? missingTip_ + Directory() : Directory());
    Watch();
}

void FolderList::OpenItem(QListWidgetItem* item) {
    if (item == nullptr) {
        return;
    }
    SetDirectoryBytes(item->data(PathRole).toByteArray().toStdString());
}

void FolderList::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        OpenItem(currentItem());
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
}

} // namespace vernisel::qt

namespace vernisel {

using qt::ToQString;

FolderList::FolderList(Form& parent, const Bounds& bounds)
    : Control(parent, Made(new qt::FolderList(FormWidgetOf(parent)), bounds)) {
    QObject::connect(As<qt::FolderList>(this), &qt::FolderList::Changed,
                     [this] { RunHandler(OnChange); });
}

void FolderList::SetFileList(FileList* list) {
    As<qt::FolderList>(this)->SetFileList(qt::Widget(list));
}

void FolderList::SetColor(ColorValue color) {
    SetBackground(As<qt::FolderList>(this), Color(color));
}

void FolderList::SetItemHeight(int height) {
    As<qt::FolderList>(this)->SetItemHeight(height);
}

std::string FolderList::Directory() const {
    return As<qt::FolderList>(this)->DirectoryBytes();
}

void FolderList::SetDirectory(const std::string& folder) {
    As<qt::FolderList>(this)->SetDirectoryBytes(folder);
}

std::string FolderList::HighlightedDirectory() const {
    return As<qt::FolderList>(this)->HighlightedBytes();
}

bool FolderList::DirectoryExists() const {
    return As<qt::FolderList>(this)->Exists();
}

void FolderList::SetMissingWords(const std::string& mark, const std::string& tip) {
    As<qt::FolderList>(this)->SetMissingWords(ToQString(mark), ToQString(tip));
}

std::string FileSystemRoot() {
    // "/" here; a drive root such as C:\ where the file system has drives.
    return QFile::encodeName(QDir::toNativeSeparators(QDir::rootPath())).toStdString();
}

namespace qt {

FolderList* Widget(const vernisel::FolderList* list) {
    return As<FolderList>(list);
}

} // namespace qt
} // namespace vernisel
