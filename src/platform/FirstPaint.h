#pragma once

#include <functional>

class QWidget;

namespace platform {

// Runs `action` once, after `window` is first painted: the work a user does not see yet waits
// until the window is on the screen. Nothing runs if the window is never painted.
void afterFirstPaint(QWidget &window, std::function<void()> action);

} // namespace platform
