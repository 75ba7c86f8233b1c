#pragma once

// Edges laid on whole pixels of the device, as the panel's edge and the list's frame are, so that
// they stay crisp and flush with the control at any scale factor.

#include <QRect>
#include <QWidget>

#include <algorithm>
#include <cmath>

// How wide such an edge is at a device pixel ratio: as many device pixels as the ratio rounds to.
inline int EdgeInDevicePixels(qreal Ratio) { return std::max(1, static_cast<int>(std::lround(Ratio))); }

// The device pixels that Widget covers, from its first to its last, at a device pixel ratio.
inline QRect DeviceRect(const QWidget& Widget, qreal Ratio) {
    return {0, 0, static_cast<int>(std::lround(Widget.width() * Ratio)), static_cast<int>(std::lround(Widget.height() * Ratio))};
}
