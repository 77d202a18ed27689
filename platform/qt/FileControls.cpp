#include "platform/qt/FileControls.h"

#include "listing/FileListing.h"
#include "platform/ControlRules.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QStyledItemDelegate>
#include <algorithm>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace vernisel::qt {
namespace {

// Draws each item indented by its depth in the folder tree, at a fixed height when
// one is set.
class TreeItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void SetHeight(int height) { height_ = height; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem indented = option;
        indented.rect.adjust(Indent(index), 0, 0, 0);
        // The keyboard's place is drawn here, on every style: some styles draw no focus
        // frame on list items, and the arrow keys would then move nothing visible.
        const bool focused = (option.state & QStyle::State_HasFocus) != 0;
        indented.state &= ~QStyle::State_HasFocus;
        QStyledItemDelegate::paint(painter, indented, index);
        if (focused) {
            painter->save();
            const bool selected = (option.state & QStyle::State_Selected) != 0;
            painter->setPen(
                QPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text), 1,
                     Qt::DotLine));
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(QRectF(indented.rect).adjusted(0.5, 0.5, -0.5, -0.5));
            painter->restore();
        }
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.rwidth() += Indent(index);
        if (height_ > 0) {
            size.setHeight(height_);
        }
        return size;
    }

private:
    static int Indent(const QModelIndex& index) {
        return 8 * index.data(FolderList::LevelRole).toInt();
    }
    int height_ = 0;
};

// Gives every row of a list the same height; the list's own delegate is kept when it
// is ours.
void SetRowHeight(QListView& list, int height) {
    auto* delegate = dynamic_cast<TreeItemDelegate*>(list.itemDelegate());
    if (delegate == nullptr) {
        delegate = new TreeItemDelegate(&list);
        list.setItemDelegate(delegate);
    }
    delegate->SetHeight(height);
    list.doItemsLayout();
}

// The picture of the chosen folder: an open folder with its front flap tipped forward
// and a sheet showing inside, in the colours of the list's highlight, so that it reads
// as "open" at a glance beside the style's closed folders.
QPixmap ChosenFolderPixmap(const QPalette& palette, int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 16.0, size / 16.0);
    const QColor base = palette.color(QPalette::Active, QPalette::Highlight);
    const QColor outline = base.darker(170);
    QPen pen(outline, 1.0);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);

    // The back with its tab.
    QPainterPath back;
    back.moveTo(1.5, 13.5);
    back.lineTo(1.5, 2.5);
    back.lineTo(5.5, 2.5);
    back.lineTo(7.0, 4.5);
    back.lineTo(13.5, 4.5);
    back.lineTo(13.5, 13.5);
    back.closeSubpath();
    painter.setBrush(base.darker(120));
    painter.drawPath(back);

    // A sheet inside.
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF(3.5, 5.5, 8.5, 5.0));

    // The front flap, tipped forward.
    QPainterPath front;
    front.moveTo(1.5, 13.5);
    front.lineTo(4.0, 7.5);
    front.lineTo(15.5, 7.5);
    front.lineTo(13.0, 13.5);
    front.closeSubpath();
    painter.setBrush(base.lighter(140));
    painter.drawPath(front);
    return pixmap;
}

QIcon ChosenFolderIcon(const QPalette& palette) {
    QIcon icon;
    for (const int size : {16, 24, 32, 48}) {
        icon.addPixmap(ChosenFolderPixmap(palette, size));
    }
    return icon;
}

bool IsUnder(const QString& path, const QString& area) {
    return path == area || path.startsWith(area + QLatin1Char('/'));
}

} // namespace

// ---- DriveComboBox ------------------------------------------------------------------

DriveComboBox::DriveComboBox(QWidget* parent) : QComboBox(parent) {
    addItems(Entries());
    // activated, not currentIndexChanged: only the user's choice (or SetDrive) moves
    // the folder list; following the folder list must not move it back.
    connect(this, &QComboBox::activated, this, [this](int index) { SetDrive(itemText(index)); });
    WatchMounts();
}

DriveComboBox::~DriveComboBox() {
    if (mounts_ >= 0) {
        ::close(mounts_);
    }
}

void DriveComboBox::WatchMounts() {
    // The kernel marks the mount table "exceptional" (POLLPRI) after every mount and
    // unmount; it cannot be watched as a file. Where it cannot be opened, the entries
    // are still read afresh each time the list opens.
    mounts_ = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
    if (mounts_ < 0) {
        return;
    }
    settle_ = new QTimer(this);
    settle_->setSingleShot(true);
    settle_->setInterval(FolderList::kSettleMs);
    connect(settle_, &QTimer::timeout, this, &DriveComboBox::RefreshEntries);
    auto* notifier = new QSocketNotifier(mounts_, QSocketNotifier::Exception, this);
    connect(notifier, &QSocketNotifier::activated, settle_, qOverload<>(&QTimer::start));
}

void DriveComboBox::RefreshEntries() {
    const QStringList entries = Entries();
    QStringList shown;
    for (int i = 0; i < count(); ++i) {
        shown.append(itemText(i));
    }
    if (entries == shown) {
        return;
    }
    const QSignalBlocker quiet(this);
    clear();
    addItems(entries);
    if (folderList_ != nullptr) {
        FollowFolderList();
    }
}

void DriveComboBox::paintEvent(QPaintEvent* /*event*/) {
    // The focus is shown as Windows shows it on a drop-down list: the field in the
    // highlight's colours within a dotted frame. The styles' own mark, a thin line of
    // a colour near the box's, is lost on the selector's green.
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const bool focused = hasFocus();
    const QRect field =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    if (focused) {
        painter.fillRect(field, option.palette.color(QPalette::Highlight));
        const QColor text = option.palette.color(QPalette::HighlightedText);
        option.palette.setColor(QPalette::ButtonText, text);
        option.palette.setColor(QPalette::Text, text);
        option.palette.setColor(QPalette::WindowText, text);
    }
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
    if (focused) {
        painter.setPen(QPen(option.palette.color(QPalette::HighlightedText), 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(field).adjusted(0.5, 0.5, -0.5, -0.5));
    }
}

void DriveComboBox::showPopup() {
    RefreshEntries();
    QComboBox::showPopup();
}

bool DriveComboBox::IsUserVolume(const QString& root, const QByteArray& fileSystemType) {
    static const std::set<QByteArray> pseudo = {
        "autofs",          "binfmt_misc", "bpf",        "cgroup",   "cgroup2", "configfs",
        "debugfs",         "devpts",      "devtmpfs",   "efivarfs", "fusectl", "hugetlbfs",
        "mqueue",          "nsfs",        "overlay",    "proc",     "pstore",  "ramfs",
        "rpc_pipefs",      "securityfs",  "selinuxfs",  "squashfs", "sysfs",   "tracefs",
        "fuse.gvfsd-fuse", "fuse.portal", "fuse.lxcfs", "nfsd"};
    if (root == QLatin1String("/")) {
        return true;
    }
    if (!root.startsWith(QLatin1Char('/')) || pseudo.count(fileSystemType) != 0) {
        return false;
    }
    // Removable media may be mounted under /run/media/<user>.
    if (IsUnder(root, QStringLiteral("/run/media"))) {
        return root != QLatin1String("/run/media");
    }
    for (const char* area :
         {"/proc", "/sys", "/dev", "/run", "/boot", "/snap", "/var", "/etc", "/usr"}) {
        if (IsUnder(root, QLatin1String(area))) {
            return false;
        }
    }
    return true;
}

QStringList DriveComboBox::UserVolumes() {
    QStringList roots;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        const QString root = volume.rootPath();
        if (!volume.isValid() || !volume.isReady() || root == QLatin1String("/") ||
            !IsUserVolume(root, volume.fileSystemType()) || !QFileInfo(root).isDir()) {
            continue;
        }
        roots.append(root);
    }
    roots.sort();
    roots.removeDuplicates();
    roots.prepend(QStringLiteral("/"));
    return roots;
}

QStringList DriveComboBox::Entries() {
    // The photographs are most likely in the home or the Pictures folder, so both are a
    // click away, while the folder lists themselves start at the root.
    QStringList entries{QStringLiteral("/")};
    for (const QString& place :
         {QDir::homePath(), QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)}) {
        if (place.isEmpty()) {
            continue;
        }
        const QString folder = QFile::decodeName(
            FolderList::NormalPath(QFile::encodeName(place).toStdString()).c_str());
        if (QFileInfo(folder).isDir() && !entries.contains(folder)) {
            entries.append(folder);
        }
    }
    for (const QString& volume : UserVolumes()) {
        if (!entries.contains(volume)) {
            entries.append(volume);
        }
    }
    return entries;
}

void DriveComboBox::SetFolderList(FolderList* list) {
    if (folderList_ != nullptr) {
        disconnect(folderList_, nullptr, this, nullptr);
    }
    folderList_ = list;
    if (folderList_ != nullptr) {
        connect(folderList_, &FolderList::Changed, this, &DriveComboBox::FollowFolderList);
        FollowFolderList();
    }
}

QString DriveComboBox::Drive() const {
    return currentText();
}

void DriveComboBox::SetDrive(const QString& root) {
    int index = findText(root);
    if (index < 0) {
        addItem(root);
        index = count() - 1;
    }
    setCurrentIndex(index);
    if (folderList_ != nullptr) {
        folderList_->SetDirectory(root);
    }
}

void DriveComboBox::FollowFolderList() {
    // Show the volume the folder list's folder lies on: the longest root above it.
    const QString folder = folderList_->Directory();
    int best = -1;
    qsizetype bestLength = -1;
    for (int i = 0; i < count(); ++i) {
        const QString root = itemText(i);
        const bool above = root == QLatin1String("/") || IsUnder(folder, root);
        if (above && root.size() > bestLength) {
            best = i;
            bestLength = root.size();
        }
    }
    if (best >= 0) {
        setCurrentIndex(best);
    }
    setToolTip(folder);
}

// ---- FolderList ---------------------------------------------------------------------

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
    const std::string target = NormalPath(path);
    struct stat st;
    const bool isFolder = stat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    // A folder that has gone (or never was one) leaves the list where it was, shown
    // afresh, so the vanished entry disappears from it.
    const bool changed = isFolder && (target != followed_.Path() || followed_.Missing());
    if (isFolder) {
        followed_.Choose(target, Lookup());
    }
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

// ---- FileList -----------------------------------------------------------------------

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
