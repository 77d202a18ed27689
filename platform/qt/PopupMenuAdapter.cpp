// The platform layer's PopupMenu on a QMenu.
#include "platform/qt/Native.h"

namespace vernisel {

using qt::ToQString;

PopupMenu::PopupMenu() : native_(std::make_unique<Native>()) {
    native_->menu = std::make_unique<QMenu>();
}

PopupMenu::~PopupMenu() = default;

PopupMenu::Item* PopupMenu::AddItem(std::string caption) {
    items_.push_back(std::make_unique<Item>(std::move(caption)));
    // The item has its own allocation, so this pointer outlasts any growth of items_ and can be
    // captured below.
    Item* item = items_.back().get();
    QAction* action = native_->menu->addAction(ToQString(item->Caption()));
    // OnClick is looked up at each click, so it may be set after AddItem returns.
    QObject::connect(action, &QAction::triggered, [item] { RunHandler(item->OnClick); });
    return item;
}

} // namespace vernisel
