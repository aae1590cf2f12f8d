#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace platform {

// The screen that `anchor`'s window is on, or the primary one: all of it, or only the part
// that panels leave free. An empty rectangle where there is no screen at all.
QRect screenArea(const QWidget *anchor, bool freePartOnly);

// Where a window of `outerSize` goes on `area`: centred across it, with `aboveShare` of the
// height left over above the window (a half centres it), never left of or above the area.
QPoint placeIn(const QRect &area, QSize outerSize, double aboveShare = 0.5);

} // namespace platform
