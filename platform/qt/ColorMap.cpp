#include "ColorMap.h"

#include <algorithm>
#include <utility>

namespace {

// The palette role that plays the part of each named colour of the desktop scheme.
constexpr std::pair<TColor, QPalette::ColorRole> SystemColorRoles[] = {
    {clScrollBar, QPalette::Button},
    {clBackground, QPalette::Window},
    {clActiveCaption, QPalette::Highlight},
    {clInactiveCaption, QPalette::Mid},
    {clMenu, QPalette::Window},
    {clWindow, QPalette::Base},
    {clWindowFrame, QPalette::Shadow},
    {clMenuText, QPalette::WindowText},
    {clWindowText, QPalette::WindowText},
    {clCaptionText, QPalette::HighlightedText},
    {clActiveBorder, QPalette::Window},
    {clInactiveBorder, QPalette::Window},
    {clAppWorkSpace, QPalette::Mid},
    {clHighlight, QPalette::Highlight},
    {clHighlightText, QPalette::HighlightedText},
    {clBtnFace, QPalette::Button},
    {clBtnShadow, QPalette::Dark},
    {clGrayText, QPalette::PlaceholderText},
    {clBtnText, QPalette::ButtonText},
    {clInactiveCaptionText, QPalette::BrightText},
    {clBtnHighlight, QPalette::Light},
    {cl3DDkShadow, QPalette::Shadow},
    {cl3DLight, QPalette::Midlight},
    {clInfoText, QPalette::ToolTipText},
    {clInfoBk, QPalette::ToolTipBase},
    {clGradientActiveCaption, QPalette::Highlight},
    {clGradientInactiveCaption, QPalette::Mid},
};

constexpr bool IsSystemColor(TColor Color) { return (static_cast<std::uint32_t>(Color) & 0xFF000000u) == 0x80000000u; }

// Every named colour of the scheme has exactly one role, and every role row names one of them.
constexpr bool EveryNamedSystemColorHasOneRole() {
    std::size_t Named = 0;
    for (const TIdentMapEntry& Entry : ColorIdentTable) {
        if (!IsSystemColor(Entry.Value)) continue;
        ++Named;
        if (std::count_if(std::begin(SystemColorRoles), std::end(SystemColorRoles),
                          [&](const auto& Row) { return Row.first == Entry.Value; }) != 1)
            return false;
    }
    return Named == std::size(SystemColorRoles);
}
static_assert(EveryNamedSystemColorHasOneRole(), "the palette roles and the named colours of the scheme differ");

QPalette::ColorRole RoleOf(TColor Color) {
    for (const auto& [System, Role] : SystemColorRoles)
        if (System == Color) return Role;
    return QPalette::NoRole;
}

}  // namespace

QColor ToQColor(TColor Color, const QPalette& Palette) {
    if (IsSystemColor(Color)) {
        const QPalette::ColorRole Role = RoleOf(Color);
        return Role == QPalette::NoRole ? QColor(Qt::black) : Palette.color(Role);
    }
    const auto Bits = static_cast<std::uint32_t>(Color);
    if ((Bits & 0xFF000000u) != 0) return {Qt::black};  // clNone, clDefault and the like
    return {static_cast<int>(Bits & 0xFF), static_cast<int>((Bits >> 8) & 0xFF), static_cast<int>((Bits >> 16) & 0xFF)};
}
