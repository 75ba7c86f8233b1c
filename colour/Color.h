#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A colour value. A plain RGB colour is 0x00BBGGRR; 0x80000000 plus an index names a colour of the
// desktop's colour scheme; 0x1FFFFFFF and 0x20000000 are the special values clNone and clDefault.
// Every 32-bit value is a valid colour and has a text.
using TColor = std::int32_t;

// Packs three 8-bit components into a plain RGB colour, red in the lowest byte.
constexpr TColor MakeColor(std::uint8_t R, std::uint8_t G, std::uint8_t B) noexcept {
    return static_cast<TColor>(R | (G << 8) | (B << 16));
}

struct TIdentMapEntry {
    TColor Value;
    std::string_view Name;
};

namespace ColorIdent {
// A colour of the desktop's scheme, by its index.
constexpr TColor System(std::uint8_t Index) noexcept { return static_cast<TColor>(0x80000000u + Index); }
}  // namespace ColorIdent

// The named colours that code refers to by name.
inline constexpr TColor clBtnFace = ColorIdent::System(15);
inline constexpr TColor clWindow = ColorIdent::System(5);
inline constexpr TColor clWindowText = ColorIdent::System(8);

// The named colours, searched from the first row to the last. No two rows share a value, and no
// two names are equal even ignoring letter case.
inline constexpr std::array<TIdentMapEntry, 49> ColorIdentTable{{
    {0x00000000, "clBlack"},
    {0x00000080, "clMaroon"},
    {0x00008000, "clGreen"},
    {0x00008080, "clOlive"},
    {0x00800000, "clNavy"},
    {0x00800080, "clPurple"},
    {0x00808000, "clTeal"},
    {0x00808080, "clGray"},
    {0x00C0C0C0, "clSilver"},
    {0x000000FF, "clRed"},
    {0x0000FF00, "clLime"},
    {0x0000FFFF, "clYellow"},
    {0x00FF0000, "clBlue"},
    {0x00FF00FF, "clFuchsia"},
    {0x00FFFF00, "clAqua"},
    {0x00FFFFFF, "clWhite"},
    {0x00C0DCC0, "clMoneyGreen"},
    {0x00F0CAA6, "clSkyBlue"},
    {0x00F0FBFF, "clCream"},
    {0x00A4A0A0, "clMedGray"},
    {ColorIdent::System(10), "clActiveBorder"},
    {ColorIdent::System(2), "clActiveCaption"},
    {ColorIdent::System(12), "clAppWorkSpace"},
    {ColorIdent::System(1), "clBackground"},
    {clBtnFace, "clBtnFace"},
    {ColorIdent::System(20), "clBtnHighlight"},
    {ColorIdent::System(16), "clBtnShadow"},
    {ColorIdent::System(18), "clBtnText"},
    {ColorIdent::System(9), "clCaptionText"},
    {0x20000000, "clDefault"},
    {ColorIdent::System(27), "clGradientActiveCaption"},
    {ColorIdent::System(28), "clGradientInactiveCaption"},
    {ColorIdent::System(17), "clGrayText"},
    {ColorIdent::System(13), "clHighlight"},
    {ColorIdent::System(14), "clHighlightText"},
    {ColorIdent::System(11), "clInactiveBorder"},
    {ColorIdent::System(3), "clInactiveCaption"},
    {ColorIdent::System(19), "clInactiveCaptionText"},
    {ColorIdent::System(24), "clInfoBk"},
    {ColorIdent::System(23), "clInfoText"},
    {ColorIdent::System(4), "clMenu"},
    {ColorIdent::System(7), "clMenuText"},
    {0x1FFFFFFF, "clNone"},
    {ColorIdent::System(0), "clScrollBar"},
    {ColorIdent::System(21), "cl3DDkShadow"},
    {ColorIdent::System(22), "cl3DLight"},
    {clWindow, "clWindow"},
    {ColorIdent::System(6), "clWindowFrame"},
    {clWindowText, "clWindowText"},
}};

// The name of the row whose value equals Color, exactly as stored; nothing when no row has it.
std::optional<std::string_view> FindColorIdent(TColor Color) noexcept;

// The value of the row whose name equals Text once the ASCII letters of both are upper-cased;
// nothing when no row matches. Nothing else is folded and nothing is trimmed.
std::optional<TColor> FindIdentColor(std::string_view Text) noexcept;

// Reads the whole text as a signed 32-bit integer: leading spaces, then either a hexadecimal
// number after "$", "0x", "0X", "x" or "X" (at most eight significant digits, taken as the 32 bits
// of the result) or a decimal number with an optional sign, in range. Raises EConvertError
// "'<Text>' is not a valid integer value" on anything else.
std::int32_t TextToInteger(std::string_view Text);

// The colour's identifier where it has one, otherwise "$" and eight upper-case hexadecimal digits.
std::string ColorToText(TColor Color);

// An identifier in any letter case, otherwise an integer as TextToInteger reads it.
// Raises EConvertError for any other text.
TColor TextToColor(std::string_view Text);
