#pragma once

// The font of a form, which its controls draw with: its parts, how a form description gives
// them, and how the window system draws it.

#include "Color.h"
#include "PropertyValue.h"

#include <span>
#include <string>

class QWidget;

enum class TFontCharset { Default };

struct TFont {
    TFontCharset Charset = TFontCharset::Default;
    TColor Color = clWindowText;
    int Height = -11;  // negative: the characters' height in pixels
    std::string Name = "MS Sans Serif";
    bool Bold = false, Italic = false, Underline = false, StrikeOut = false;
};

// A part of the font as a description names it ("Font.Height"), and how its value is read into a
// font: raises EPropertyError for a value that the part cannot take, and leaves the font as it was.
struct TFontProperty {
    const char* Name;
    void (*Read)(const TPropertyValue& Value, TFont& Font);
};
// Font.Charset (DEFAULT_CHARSET), Font.Color, Font.Height (-MaxFontHeight to MaxFontHeight, not
// 0), Font.Name (a string) and Font.Style (a set of fsBold, fsItalic, fsUnderline, fsStrikeOut).
std::span<const TFontProperty> FontProperties();

// Sets Font on Widget, the Qt font of its pixel size, name and styles, and has it repainted (in
// the font's colour, which the controls draw their text in).
void ApplyFont(const TFont& Font, QWidget& Widget);
