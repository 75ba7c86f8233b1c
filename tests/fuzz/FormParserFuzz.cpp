// Any bytes as a form description, parsed with no window system: the parser either gives a tree
// whose every place lies inside the text, or raises EReadError with a place inside the text and
// no object; nothing else escapes, and nothing leaks.

#include "Errors.h"
#include "FormParser.h"
#include "TextPlaces.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void CheckPlaces(const TObjectNode& Node, std::string_view Text) {
    for (const TTextPlace Place : {Node.NamePlace, Node.ClassPlace, Node.EndPlace})
        if (!IsInside(Place, Text)) std::abort();
    for (const TPropertyNode& Property : Node.Properties)
        if (Property.Name.empty() || !IsInside(Property.Place, Text) || !IsInside(Property.ValuePlace, Text)) std::abort();
    for (const TObjectNode& Child : Node.Children) CheckPlaces(Child, Text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    const std::string_view Text(reinterpret_cast<const char*>(Data), Size);
    try {
        CheckPlaces(ParseFormDescription("Test.form", Text), Text);
    } catch (const EReadError& Error) {
        if (Error.File() != "Test.form" || !Error.Place() || !IsInside(*Error.Place(), Text) || !Error.Object().empty())
            std::abort();
    }
    return 0;
}
