/*
 * Finds the screen rectangle and the top-left corner that puts a window on it.
 */
#include "WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace platform {

QRect screenArea(const QWidget *anchor, bool freePartOnly)
{
    const QScreen *screen = anchor ? anchor->window()->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    return freePartOnly ? screen->availableGeometry() : screen->geometry();
}

QPoint placeIn(const QRect &area, QSize outerSize, double aboveShare)
{
    // An 800-wide window on a 1920-wide area starts 560 in; a wider one than the area starts at
    // its edge.
    return {area.x() + std::max(0, (area.width() - outerSize.width()) / 2),
            area.y() +
                std::max(0, static_cast<int>((area.height() - outerSize.height()) * aboveShare))};
}

} // namespace platform
