#pragma once

#include "Color.h"

#include <QColor>
#include <QPalette>

// What a colour is drawn on. A colour of the desktop scheme takes the palette role that plays its
// part there: the window text of the scheme is the palette's WindowText on a window's face, but
// its Text on the field of a list, which the palette pairs with Base.
enum class TSurface { Face, Field };

// The one conversion of a colour value for painting: plain RGB as it is, a colour of the desktop
// scheme through the palette of the current theme, by the role that it plays on Surface. Made at
// each paint, so that a new palette is drawn at once and no stored colour changes with it.
QColor ToQColor(TColor Color, const QPalette& Palette, TSurface Surface);

// The palette role that a colour of the desktop scheme plays on Surface; NoRole for any other value.
QPalette::ColorRole SystemColorRole(TColor Color, TSurface Surface);
