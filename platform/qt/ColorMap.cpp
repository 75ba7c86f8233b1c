#include "ColorMap.h"

namespace {
// The palette role that plays the part of each colour of the desktop scheme, by index.
QPalette::ColorRole RoleOf(int Index) {
    switch (Index) {
        case 0: return QPalette::Button;             // scroll bar
        case 1: return QPalette::Window;             // desktop background
        case 2: return QPalette::Highlight;          // active caption
        case 3: return QPalette::Mid;                // inactive caption
        case 4: return QPalette::Window;             // menu
        case 5: return QPalette::Base;               // window background
        case 6: return QPalette::Shadow;             // window frame
        case 7: return QPalette::WindowText;         // menu text
        case 8: return QPalette::WindowText;         // window text
        case 9: return QPalette::HighlightedText;    // caption text
        case 10: return QPalette::Window;            // active border
        case 11: return QPalette::Window;            // inactive border
        case 12: return QPalette::Mid;               // application work space
        case 13: return QPalette::Highlight;         // selection
        case 14: return QPalette::HighlightedText;   // selected text
        case 15: return QPalette::Button;            // button face
        case 16: return QPalette::Dark;              // button shadow
        case 17: return QPalette::PlaceholderText;   // grey text
        case 18: return QPalette::ButtonText;        // button text
        case 19: return QPalette::BrightText;        // inactive caption text
        case 20: return QPalette::Light;             // button highlight
        case 21: return QPalette::Shadow;            // dark 3D shadow
        case 22: return QPalette::Midlight;          // 3D light
        case 23: return QPalette::ToolTipText;       // info text
        case 24: return QPalette::ToolTipBase;       // info background
        case 27: return QPalette::Highlight;         // gradient of the active caption
        case 28: return QPalette::Mid;               // gradient of the inactive caption
        default: return QPalette::NoRole;
    }
}
}  // namespace

QColor ToQColor(TColor Color, const QPalette& Palette) {
    const auto Bits = static_cast<std::uint32_t>(Color);
    if ((Bits & 0xFF000000u) == 0x80000000u) {
        const QPalette::ColorRole Role = RoleOf(static_cast<int>(Bits & 0xFFu));
        return Role == QPalette::NoRole ? QColor(Qt::black) : Palette.color(Role);
    }
    if ((Bits & 0xFF000000u) != 0) return QColor(Qt::black);  // clNone, clDefault and the like
    return QColor(static_cast<int>(Bits & 0xFF), static_cast<int>((Bits >> 8) & 0xFF), static_cast<int>((Bits >> 16) & 0xFF));
}
