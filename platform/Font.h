#pragma once

#include "Color.h"

#include <string>

enum class TFontCharset { Default };

// The font of a form; its controls draw with it.
struct TFont {
    TFontCharset Charset = TFontCharset::Default;
    TColor Color = clWindowText;
    int Height = -11;  // negative: the characters' height in pixels
    std::string Name = "MS Sans Serif";
    bool Bold = false, Italic = false, Underline = false, StrikeOut = false;
};
