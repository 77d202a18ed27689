// How this layer runs the handlers it calls: through the runner handed in.
#include "platform/win32/Window.h"

#include <cstdio>
#include <exception>

namespace vernisel::win32 {
namespace {

HandlerRunner handlerRunner = nullptr;

} // namespace

void SetHandlerRunner(HandlerRunner runner) {
    handlerRunner = runner;
}

void RunHandler(const std::function<void()>& handler) noexcept {
    if (handlerRunner != nullptr) {
        handlerRunner(handler);
        return;
    }
    // An exception must never cross a window procedure: with no runner to show it, it
    // ends the handler here and the loop carries on.
    try {
        if (handler) {
            handler();
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
    } catch (...) {
        std::fprintf(stderr, "An event handler failed with an unknown error\n");
    }
}

} // namespace vernisel::win32
