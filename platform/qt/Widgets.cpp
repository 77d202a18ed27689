// The widgets behind the forms, the progress window and the context menu, for tests.
#include "platform/qt/Native.h"
#include "platform/qt/ProgressWindow.h"

#include <algorithm>

namespace vernisel {

namespace qt {

Form* Widget(const vernisel::Form* form) {
    return form != nullptr ? form->GetNative().widget.get() : nullptr;
}

ProgressWindow* Widget(const vernisel::ProgressWindow* window) {
    // A progress window's native side holds its widget by a base pointer; the cast relies on the
    // constructor having put a qt::ProgressWindow there.
    return window != nullptr ? static_cast<ProgressWindow*>(window->GetNative().widget.get())
                             : nullptr;
}

QMenu* Widget(const PopupMenu* menu) {
    return menu != nullptr ? menu->GetNative().menu.get() : nullptr;
}

QAction* Action(const PopupMenu* menu, const PopupMenu::Item* item) {
    const auto& items = menu->Items();
    const auto found = std::find_if(items.begin(), items.end(),
                                    [item](const auto& each) { return each.get() == item; });
    const QList<QAction*> actions = menu->GetNative().menu->actions();
    // Relies on AddItem appending one action per item: the first item has index 0 and the first
    // action. For an unknown item the index equals the item count, and the test below returns
    // null.
    const auto index = static_cast<qsizetype>(found - items.begin());
    return found != items.end() && index < actions.size() ? actions[index] : nullptr;
}

} // namespace qt
} // namespace vernisel
