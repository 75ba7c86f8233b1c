#pragma once

#include "Color.h"

#include <QColor>
#include <QPalette>

// The one conversion of a colour value for painting: plain RGB as it is, a colour of the desktop
// scheme through the palette of the current theme.
QColor ToQColor(TColor Color, const QPalette& Palette);
