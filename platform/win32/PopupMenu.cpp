/*
 * Builds a native popup menu and shows it, where an item's command id is its place in items_
 * counted from 1.
 */
#include "platform/win32/Controls.h"

#include <commctrl.h>

namespace vernisel::win32 {

PopupMenu::PopupMenu() : menu_(CreatePopupMenu()) {}

PopupMenu::~PopupMenu() {
    DestroyMenu(menu_);
}

PopupMenu::Item* PopupMenu::AddItem(std::string caption) {
    // The Item sits on the heap, so the returned pointer stays good as items_ grows.
    items_.push_back(std::make_unique<Item>(Item{std::move(caption), {}}));
    AppendMenuW(menu_, MF_STRING, items_.size(), Wide(items_.back()->caption).c_str());
    return items_.back().get();
}

void PopupMenu::Popup(Form& owner, POINT screen) {
    // TPM_RETURNCMD: the choice comes back here rather than as a message to the owner.
    const auto chosen = static_cast<std::size_t>(
        TrackPopupMenu(menu_, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_LEFTALIGN | TPM_TOPALIGN,
                       screen.x, screen.y, 0, owner.Handle(), nullptr));
    // 0 means nothing was chosen; id 2 picks items_[1].
    if (chosen >= 1 && chosen <= items_.size() && items_[chosen - 1]->OnClick) {
        RunHandler(items_[chosen - 1]->OnClick);
    }
}

} // namespace vernisel::win32
