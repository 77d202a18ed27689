#include "listing/FileListing.h"
#include "platform/qt/Adapter.h"
#include "platform/qt/Controls.h"
#include "platform/qt/FileControls.h"
#include "platform/qt/ListRows.h"

#include <QFile>

namespace vernisel::qt {

void NameModel::SetNames(NameList names) {
    beginResetModel();
    names_ = std::move(names);
    endResetModel();
}

int NameModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(names_.size());
}

QVariant NameModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() < 0 ||
        static_cast<std::size_t>(index.row()) >= names_.size()) {
        return {};
    }
    return QFile::decodeName(names_.c_str(static_cast<std::size_t>(index.row())));
}

FileList::FileList(QWidget* parent) : QListView(parent), names_(new NameModel(this)) {
    // The names come sorted by the file list's own rule, and the view shows them so.
    setModel(names_);
    setItemDelegate(new TreeItemDelegate(this));
    // Every row is one line of one height. Without this the view measures each name
    // before it can lay out, which freezes the window for seconds on a folder of
    // a hundred thousand photographs.
    setUniformItemSizes(true);
    // No Tab stop: the list keeps the names to import, and where it is shown it lies
    // under its folder list, where a focus on it would be seen nowhere.
    setFocusPolicy(Qt::NoFocus);
}

void FileList::SetItemHeight(int height) {
    SetRowHeight(*this, height);
}

void FileList::SetDirectoryBytes(const std::string& path) {
    directory_ = path;
    Update();
}

std::string FileList::DirectoryBytes() const {
    return directory_;
}

QString FileList::Directory() const {
    return QFile::decodeName(directory_.c_str());
}

void FileList::Update() {
    // The old names go before the new ones are read; the view is told once.
    names_->SetNames(NameList());
    names_->SetNames(directory_.empty() ? NameList() : ListSourceFiles(directory_));
}

const NameList& FileList::Names() const {
    return names_->Names();
}

} // namespace vernisel::qt

namespace vernisel {

FileList::FileList(Form& parent, const Bounds& bounds)
    : Control(parent, Made(new qt::FileList(FormWidgetOf(parent)), bounds)) {}

void FileList::SetItemHeight(int height) {
    As<qt::FileList>(this)->SetItemHeight(height);
}

std::string FileList::Directory() const {
    return As<qt::FileList>(this)->DirectoryBytes();
}

void FileList::SetDirectory(const std::string& folder) {
    As<qt::FileList>(this)->SetDirectoryBytes(folder);
}

void FileList::Update() {
    As<qt::FileList>(this)->Update();
}

const NameList& FileList::Names() const {
    return As<qt::FileList>(this)->Names();
}

namespace qt {

FileList* Widget(const vernisel::FileList* list) {
    return As<FileList>(list);
}

} // namespace qt
} // namespace vernisel
