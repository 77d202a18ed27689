#pragma once

namespace vernisel {

// Shows the busy cursor while long work runs inside a handler, and restores the
// previous cursor however the handler is left, an error included.
class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();

    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

} // namespace vernisel
