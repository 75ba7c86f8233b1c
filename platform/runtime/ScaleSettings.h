#pragma once

// The window system's scale settings that a user may give (QT_SCALE_FACTOR,
// QT_SCREEN_SCALE_FACTORS, QT_FONT_DPI), checked before it starts.

#include <string>
#include <vector>

// A scale setting that no screen can have would make the window system compute sizes that
// overflow or allocate without bound; each such setting is taken out of the environment. Gives a
// line for each one, for standard error: "QT_SCALE_FACTOR=0 is ignored: a screen's scale lies
// between 0.5 and 4."
std::vector<std::string> IgnoreImpossibleScaleSettings();
