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

// The colours of the desktop's scheme that have a name, by their index.
inline constexpr TColor clScrollBar = ColorIdent::System(0);
inline constexpr TColor clBackground = ColorIdent::System(1);
inline constexpr TColor clActiveCaption = ColorIdent::System(2);
inline constexpr TColor clInactiveCaption = ColorIdent::System(3);
inline constexpr TColor clMenu = ColorIdent::System(4);
inline constexpr TColor clWindow = ColorIdent::System(5);
inline constexpr TColor clWindowFrame = ColorIdent::System(6);
inline constexpr TColor clMenuText = ColorIdent::System(7);
inline constexpr TColor clWindowText = ColorIdent::System(8);
inline constexpr TColor clCaptionText = ColorIdent::System(9);
inline constexpr TColor clActiveBorder = ColorIdent::System(10);
inline constexpr TColor clInactiveBorder = ColorIdent::System(11);
inline constexpr TColor clAppWorkSpace = ColorIdent::System(12);
inline constexpr TColor clHighlight = ColorIdent::System(13);
inline constexpr TColor clHighlightText = ColorIdent::System(14);
inline constexpr TColor clBtnFace = ColorIdent::System(15);
inline constexpr TColor clBtnShadow = ColorIdent::System(16);
inline constexpr TColor clGrayText = ColorIdent::System(17);
inline constexpr TColor clBtnText = ColorIdent::System(18);
inline constexpr TColor clInactiveCaptionText = ColorIdent::System(19);
inline constexpr TColor clBtnHighlight = ColorIdent::System(20);
inline constexpr TColor cl3DDkShadow = ColorIdent::System(21);
inline constexpr TColor cl3DLight = ColorIdent::System(22);
inline constexpr TColor clInfoText = ColorIdent::System(23);
inline constexpr TColor clInfoBk = ColorIdent::System(24);
inline constexpr TColor clGradientActiveCaption = ColorIdent::System(27);
inline constexpr TColor clGradientInactiveCaption = ColorIdent::System(28);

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
    {clActiveBorder, "clActiveBorder"},
    {clActiveCaption, "clActiveCaption"},
    {clAppWorkSpace, "clAppWorkSpace"},
    {clBackground, "clBackground"},
    {clBtnFace, "clBtnFace"},
    {clBtnHighlight, "clBtnHighlight"},
    {clBtnShadow, "clBtnShadow"},
    {clBtnText, "clBtnText"},
    {clCaptionText, "clCaptionText"},
    {0x20000000, "clDefault"},
    {clGradientActiveCaption, "clGradientActiveCaption"},
    {clGradientInactiveCaption, "clGradientInactiveCaption"},
    {clGrayText, "clGrayText"},
    {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"},
    {clInactiveBorder, "clInactiveBorder"},
    {clInactiveCaption, "clInactiveCaption"},
    {clInactiveCaptionText, "clInactiveCaptionText"},
    {clInfoBk, "clInfoBk"},
    {clInfoText, "clInfoText"},
    {clMenu, "clMenu"},
    {clMenuText, "clMenuText"},
    {0x1FFFFFFF, "clNone"},
    {clScrollBar, "clScrollBar"},
    {cl3DDkShadow, "cl3DDkShadow"},
    {cl3DLight, "cl3DLight"},
    {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"},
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
