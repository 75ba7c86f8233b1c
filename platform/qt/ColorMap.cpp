/*
 * Turns a stored colour value into one that Qt can paint with. The top byte picks the way: 0x80
 * marks a colour of the desktop scheme, which goes through a table of roles and then the palette
 * passed in; 0 marks plain RGB, read from the low three bytes; other values give black. A check at
 * compile time keeps the role table in step with the table of colour names, so a scheme colour
 * added to just one of them stops the build.
 */
#include "ColorMap.h"

#include <algorithm>
#include <utility>

namespace {

// The palette roles that play the part of each named colour of the desktop scheme: on a face (a
// window, a panel) and on a field (a list), which the palette fills with Base and writes on in Text.
struct TRoleRow {
    TColor Color;
    QPalette::ColorRole OnFace;
    QPalette::ColorRole OnField;
};
// Only clWindowText differs between the two columns; the other rows play the same role on either
// surface.
constexpr TRoleRow SystemColorRoles[] = {
    {clScrollBar, QPalette::Button, QPalette::Button},
    {clBackground, QPalette::Window, QPalette::Window},
    {clActiveCaption, QPalette::Highlight, QPalette::Highlight},
    {clInactiveCaption, QPalette::Mid, QPalette::Mid},
    {clMenu, QPalette::Window, QPalette::Window},
    {clWindow, QPalette::Base, QPalette::Base},
    {clWindowFrame, QPalette::Shadow, QPalette::Shadow},
    {clMenuText, QPalette::WindowText, QPalette::WindowText},
    {clWindowText, QPalette::WindowText, QPalette::Text},
    {clCaptionText, QPalette::HighlightedText, QPalette::HighlightedText},
    {clActiveBorder, QPalette::Window, QPalette::Window},
    {clInactiveBorder, QPalette::Window, QPalette::Window},
    {clAppWorkSpace, QPalette::Mid, QPalette::Mid},
    {clHighlight, QPalette::Highlight, QPalette::Highlight},
    {clHighlightText, QPalette::HighlightedText, QPalette::HighlightedText},
    {clBtnFace, QPalette::Window, QPalette::Window},
    {clBtnShadow, QPalette::Dark, QPalette::Dark},
    {clGrayText, QPalette::PlaceholderText, QPalette::PlaceholderText},
    {clBtnText, QPalette::ButtonText, QPalette::ButtonText},
    {clInactiveCaptionText, QPalette::BrightText, QPalette::BrightText},
    {clBtnHighlight, QPalette::Light, QPalette::Light},
    {cl3DDkShadow, QPalette::Shadow, QPalette::Shadow},
    {cl3DLight, QPalette::Midlight, QPalette::Midlight},
    {clInfoText, QPalette::ToolTipText, QPalette::ToolTipText},
    {clInfoBk, QPalette::ToolTipBase, QPalette::ToolTipBase},
    {clGradientActiveCaption, QPalette::Highlight, QPalette::Highlight},
    {clGradientInactiveCaption, QPalette::Mid, QPalette::Mid},
};

// Tests the top byte alone, so a value such as 0x80001234 counts as a scheme colour even though no
// row may hold it.
constexpr bool IsSystemColor(TColor Color) { return (static_cast<std::uint32_t>(Color) & 0xFF000000u) == 0x80000000u; }

// Every named colour of the scheme has exactly one role, and every role row names one of them.
constexpr bool EveryNamedSystemColorHasOneRole() {
    std::size_t Named = 0;
    for (const TIdentMapEntry& Entry : ColorIdentTable) {
        if (!IsSystemColor(Entry.Value)) continue;
        ++Named;
        if (std::count_if(std::begin(SystemColorRoles), std::end(SystemColorRoles),
                          [&](const TRoleRow& Row) { return Row.Color == Entry.Value; }) != 1)
            return false;
    }
    // By now each name has matched exactly one row, so a higher row count means a row whose colour
    // has no name.
    return Named == std::size(SystemColorRoles);
}
static_assert(EveryNamedSystemColorHasOneRole(), "the palette roles and the named colours of the scheme differ");

}  // namespace

QPalette::ColorRole SystemColorRole(TColor Color, TSurface Surface) {
    for (const TRoleRow& Row : SystemColorRoles)
        if (Row.Color == Color) return Surface == TSurface::Face ? Row.OnFace : Row.OnField;
    return QPalette::NoRole;
}

QColor ToQColor(TColor Color, const QPalette& Palette, TSurface Surface) {
    if (IsSystemColor(Color)) {
        const QPalette::ColorRole Role = SystemColorRole(Color, Surface);
        // A scheme value without a row has no palette entry to read, so it is drawn black.
        return Role == QPalette::NoRole ? QColor(Qt::black) : Palette.color(Role);
    }
    const auto Bits = static_cast<std::uint32_t>(Color);
    if ((Bits & 0xFF000000u) != 0) return {Qt::black};  // clNone, clDefault and the like
    // Red sits in the lowest byte and blue in the third: 0x00FF8000 gives red 0, green 128, blue
    // 255.
    return {static_cast<int>(Bits & 0xFF), static_cast<int>((Bits >> 8) & 0xFF), static_cast<int>((Bits >> 16) & 0xFF)};
}
