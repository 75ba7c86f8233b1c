/*
 * Turns the "Font." values of a form description into parts of a TFont, and carries a finished
 * TFont over to a Qt widget. The readers sit in a table of names and functions, from which TForm
 * registers one property per entry. A reader either stores its part or throws EPropertyError with
 * the font unchanged.
 */
#include "Font.h"

#include "Errors.h"
#include "Limits.h"

#include <QFont>
#include <QWidget>

#include <array>
#include <cstdlib>

namespace {

void ReadCharset(const TPropertyValue& Value, TFont& Font) {
    if (ReadIdentifier(Value, "DEFAULT_CHARSET") != "DEFAULT_CHARSET") throw EPropertyError("expected DEFAULT_CHARSET");
    Font.Charset = TFontCharset::Default;
}

void ReadFontColor(const TPropertyValue& Value, TFont& Font) { Font.Color = ReadColor(Value); }

void ReadHeight(const TPropertyValue& Value, TFont& Font) {
    const int Height = ReadIntegerIn<-MaxFontHeight, MaxFontHeight>(Value);
    // With 0, ApplyFont would hand Qt a pixel size of 0, which QFont refuses.
    if (Height == 0) throw EPropertyError("a font height of 0 gives no size");
    Font.Height = Height;
}

void ReadName(const TPropertyValue& Value, TFont& Font) { Font.Name = ReadString(Value); }

void ReadStyle(const TPropertyValue& Value, TFont& Font) {
    if (Value.Kind != TPropertyValue::TKind::Set) throw EPropertyError("expected a set of font styles");
    // The styles gather in a copy with its four flags cleared, so the set replaces the old styles,
    // [] removes them, and an unknown name throws before Font changes.
    TFont Styled = Font;
    Styled.Bold = Styled.Italic = Styled.Underline = Styled.StrikeOut = false;
    for (const std::string& Style : Value.Items) {
        if (Style == "fsBold")
            Styled.Bold = true;
        else if (Style == "fsItalic")
            Styled.Italic = true;
        else if (Style == "fsUnderline")
            Styled.Underline = true;
        else if (Style == "fsStrikeOut")
            Styled.StrikeOut = true;
        else
            throw EPropertyError("unknown font style " + Quoted(Style));
    }
    Font = Styled;
}

constexpr std::array<TFontProperty, 5> Properties{{
    {"Font.Charset", ReadCharset},
    {"Font.Color", ReadFontColor},
    {"Font.Height", ReadHeight},
    {"Font.Name", ReadName},
    {"Font.Style", ReadStyle},
}};

}  // namespace

std::span<const TFontProperty> FontProperties() { return Properties; }

void ApplyFont(const TFont& Font, QWidget& Widget) {
    QFont Drawn(QString::fromStdString(Font.Name));
    // A negative height is the characters' height, the pixel size of a Qt font; a positive one
    // would include the internal leading, which Qt cannot set, and is taken as the pixel size too.
    Drawn.setPixelSize(std::abs(Font.Height));
    Drawn.setBold(Font.Bold);
    Drawn.setItalic(Font.Italic);
    Drawn.setUnderline(Font.Underline);
    Drawn.setStrikeOut(Font.StrikeOut);
    Widget.setFont(Drawn);
    // A QFont holds no colour, so a change of Font.Color alone shows only through this repaint.
    Widget.update();
}
