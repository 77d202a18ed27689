// The platform layer's PopupMenu on the Win32 layer's.
#include "platform/win32/Native.h"

namespace vernisel {

PopupMenu::PopupMenu() : native_(std::make_unique<Native>()) {}

PopupMenu::~PopupMenu() = default;

PopupMenu::Item* PopupMenu::AddItem(std::string caption) {
    items_.push_back(std::make_unique<Item>(caption));
    Item* item = items_.back().get();
    native_->menu.AddItem(std::move(caption))->OnClick = [item] {
        if (item->OnClick) {
            item->OnClick();
        }
    };
    return item;
}

} // namespace vernisel
