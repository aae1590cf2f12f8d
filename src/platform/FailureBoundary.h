#pragma once

#include "Messages.h"

#include <QString>

#include <exception>
#include <utility>

// Exceptions must not travel through Qt's event loop. Every handler that a control starts runs
// inside this boundary: a failure abandons the handler where it happened, leaves the program's
// state as the handler left it, and is shown in the error box.
namespace platform {

template <typename Handler> void runGuarded(Handler &&handler)
{
    try {
        std::forward<Handler>(handler)();
    } catch (const std::exception &failure) {
        showErrorBox(failure);
    }
}

// A slot for connect() that runs `window->*handler()` inside the boundary.
template <typename Window> auto guarded(Window *window, void (Window::*handler)())
{
    return [window, handler] {
        runGuarded([&] { (window->*handler)(); });
    };
}

} // namespace platform
