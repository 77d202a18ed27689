/*
 * Offers places to start browsing from, namely the root, the home and Pictures folders and the
 * mounted volumes, in a combo box tied to a folder list. Control runs both ways: a choice goes
 * through SetDrive to the folder list, and the list's Changed signal comes back through
 * FollowFolderList, which moves only the shown entry, so the two don't chase each other. Entries
 * are read again on a mount watcher's signal and before the popup opens. The vernisel class at the
 * end wraps the Qt widget and converts strings and colours.
 */
#include "platform/qt/Adapter.h"
#include "platform/qt/Controls.h"
#include "platform/qt/FileControls.h"
#include "platform/qt/MountWatch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalBlocker>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <set>

namespace vernisel::qt {

namespace {

// The added slash keeps siblings apart: "/media/card2" is not under "/media/card". An area of "/"
// would match only itself or a path starting with "//", so callers handle the root themselves.
bool IsUnder(const QString& path, const QString& area) {
    return path == area || path.startsWith(area + QLatin1Char('/'));
}

} // namespace

DriveComboBox::DriveComboBox(QWidget* parent) : QComboBox(parent) {
    addItems(Entries());
    // activated, not currentIndexChanged: only the user's choice (or SetDrive) moves
    // the folder list; following the folder list must not move it back.
    connect(this, &QComboBox::activated, this, [this](int index) { SetDrive(itemText(index)); });
    connect(new MountWatch(FolderList::kSettleMs, this), &MountWatch::Changed, this,
            &DriveComboBox::RefreshEntries);
}

void DriveComboBox::RefreshEntries() {
    const QStringList entries = Entries();
    QStringList shown;
    for (int i = 0; i < count(); ++i) {
        shown.append(itemText(i));
    }
    // The order counts in this comparison too. Leaving early keeps the current selection untouched
    // when nothing changed.
    if (entries == shown) {
        return;
    }
    // Clearing and refilling moves the current index, which listeners should not take for a change
    // of drive. An entry that SetDrive added is dropped here unless Entries now lists it.
    const QSignalBlocker quiet(this);
    clear();
    addItems(entries);
    // The refill lost the selection, so it is worked out again from the folder list's folder.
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
    // The fill must come after the box and before the label, or it would cover the text. The
    // label's palette is changed to match the highlight.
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
        // Half a pixel inwards centres the one-pixel pen on whole pixels: a field 20 wide at 0
        // gets its side lines at 0.5 and 19.5.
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
    // Tested before the file system type, so a root on "overlay" still counts.
    if (root == QLatin1String("/")) {
        return true;
    }
    if (!root.startsWith(QLatin1Char('/')) || pseudo.count(fileSystemType) != 0) {
        return false;
    }
    // Removable media may be mounted under /run/media/<user>.
    if (IsUnder(root, QStringLiteral("/run/media"))) {
        // This must precede the loop below, which refuses all of "/run": "/run/media/user/card" is
        // accepted, "/run/user/1000" is not.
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
        // The root is left out here and put in front after sorting, so it comes first and is
        // present even if the system doesn't report it. The isDir test drops mounts made onto a
        // single file.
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
        // Brought to the folder list's own form of a path, so that comparing entries with its
        // folder, and finding duplicates, works on plain text.
        const QString folder = QFile::decodeName(
            FolderList::NormalPath(QFile::encodeName(place).toStdString()).c_str());
        if (QFileInfo(folder).isDir() && !entries.contains(folder)) {
            entries.append(folder);
        }
    }
    for (const QString& volume : UserVolumes()) {
        // A home folder that is a volume of its own is already listed above and keeps that earlier
        // place.
        if (!entries.contains(volume)) {
            entries.append(volume);
        }
    }
    return entries;
}

// Detaches from the former list first, so that its changes no longer move this box. Null leaves
// the box without a list.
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
        // A root outside the entries is added at the end so that it can be shown.
        addItem(root);
        index = count() - 1;
    }
    setCurrentIndex(index);
    if (folderList_ != nullptr) {
        folderList_->SetDirectory(root);
    }
}

// Needs a folder list; callers check for one or are reached through its signal. For
// "/home/user/Pictures/2020", the entries "/", "/home/user" and "/home/user/Pictures" all match
// with lengths 1, 10 and 19, so the last wins.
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

} // namespace vernisel::qt

namespace vernisel {

using qt::ToQString;
using qt::ToUtf8;

DriveComboBox::DriveComboBox(Form& parent, const Bounds& bounds)
    : Control(parent, Made(new qt::DriveComboBox(FormWidgetOf(parent)), bounds)) {}

void DriveComboBox::SetFolderList(FolderList* list) {
    As<qt::DriveComboBox>(this)->SetFolderList(qt::Widget(list));
}

// Colours both the list area and the button face, through SetBackground.
void DriveComboBox::SetColor(ColorValue color) {
    SetBackground(As<qt::DriveComboBox>(this), Color(color));
}

std::string DriveComboBox::Drive() const {
    return ToUtf8(As<qt::DriveComboBox>(this)->Drive());
}

// Moves the linked folder list as well, just as a choice by the user does.
void DriveComboBox::SetDrive(const std::string& root) {
    As<qt::DriveComboBox>(this)->SetDrive(ToQString(root));
}

namespace qt {

DriveComboBox* Widget(const vernisel::DriveComboBox* box) {
    return As<DriveComboBox>(box);
}

} // namespace qt
} // namespace vernisel
