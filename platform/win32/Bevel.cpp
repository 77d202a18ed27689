/*
 * Paints a sunken box or etched frame in an owner-drawn static control, which the platform layer's
 * bevel creates through its form.
 */
#include "platform/win32/Adapter.h"
#include "platform/win32/Controls.h"

#include <commctrl.h>

namespace vernisel::win32 {

Bevel::Bevel(Form& parent, const Bounds& bounds, Shape shape)
    // Below the controls it frames, and clipped by them: it paints only where they are
    // not.
    : Control(parent, WC_STATICW, SS_OWNERDRAW | SS_NOTIFY | WS_CLIPSIBLINGS, 0, bounds),
      shape_(shape) {
    // The base constructor raises a new control above earlier siblings it overlaps, so this must
    // come after it.
    SetWindowPos(hwnd_, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void Bevel::OnDrawItem(const DRAWITEMSTRUCT& item) {
    RECT rect = item.rcItem;
    // Made from the form's colour at each paint and freed after the fill, so no GDI handles pile
    // up.
    HBRUSH brush = CreateSolidBrush(parent_.Color());
    FillRect(item.hDC, &rect, brush);
    DeleteObject(brush);
    DrawEdge(item.hDC, &rect, shape_ == Shape::LoweredBox ? BDR_SUNKENOUTER : EDGE_ETCHED, BF_RECT);
}

} // namespace vernisel::win32

namespace vernisel {

Bevel::Bevel(Form& parent, const Bounds& bounds, Shape shape)
    : Control(parent, win32::Made(win32::FormOf(parent).Add<win32::Bevel>(
                          bounds, shape == Shape::LoweredBox ? win32::Bevel::Shape::LoweredBox
                                                             : win32::Bevel::Shape::Frame))) {}

} // namespace vernisel
