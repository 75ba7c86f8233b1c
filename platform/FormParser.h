#pragma once

// A form description as text, and as the tree that the text stands for. The text is one block
// per object,
//
//     object Form1: TForm1
//       Caption = 'Form1'
//       Font.Style = []
//       object Button1: TButton
//         OnClick = Button1Click
//       end
//     end
//
// with integers (decimal, or hexadecimal after "$"), quoted strings ('' stands for one quote),
// identifiers and sets of identifiers in brackets as values. Reading the text knows no control
// class and no property: what the names mean is the form builder's (FormBuilder.h).

#include "Errors.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A value as a form description writes it.
struct TPropertyValue {
    enum class TKind { Integer, String, Identifier, Set };
    TKind Kind = TKind::Integer;
    std::int64_t Integer = 0;
    std::string Text;                // a string, or an identifier
    std::vector<std::string> Items;  // the identifiers of a set
};

// "Name = Value", with the places of the name and of the value.
struct TPropertyNode {
    std::string Name;
    TTextPlace Place;
    TPropertyValue Value;
    TTextPlace ValuePlace;
};

// "object Name: ClassName", its properties and its objects in the order of the text, and the
// place of its "end".
struct TObjectNode {
    std::string Name;
    TTextPlace NamePlace;
    std::string ClassName;
    TTextPlace ClassPlace;
    std::vector<TPropertyNode> Properties;
    std::vector<TObjectNode> Children;
    TTextPlace EndPlace;
};

// The tree of Text, the description as it stands in the file FileName, which errors name.
// Raises EReadError at the place of the first fault of its syntax: a missing or unexpected
// character, a string without its closing quote, an integer beyond 32 bits, a name longer than
// MaxNameLength characters, objects nested more than MaxObjectDepth deep, text after the end of
// the outermost object.
TObjectNode ParseFormDescription(std::string_view FileName, std::string_view Text);
