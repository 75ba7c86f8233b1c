// Any bytes as the description of a form: reading either builds the form or raises EReadError
// with a place inside the text; nothing else escapes, and nothing leaks.

#include "Application.h"
#include "Errors.h"
#include "Runtime.h"
#include "TestForm.h"

#include <QByteArray>
#include <QtGlobal>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

// Whether Place lies inside Text or just after its last character.
bool IsInside(TTextPlace Place, std::string_view Text) {
    if (Text.starts_with("\xEF\xBB\xBF")) Text.remove_prefix(3);
    int Line = 1;
    std::size_t LineStart = 0;
    for (std::size_t At = 0; At < Text.size() && Line < Place.Line; ++At)
        if (Text[At] == '\n') {
            ++Line;
            LineStart = At + 1;
        }
    if (Line != Place.Line || Place.Column < 1) return false;
    const std::size_t LineEnd = std::min(Text.find('\n', LineStart), Text.size());
    return static_cast<std::size_t>(Place.Column) <= LineEnd - LineStart + 1;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    static TRuntime Runtime;  // the window system and the application object, for the whole run
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    const std::string_view Text(reinterpret_cast<const char*>(Data), Size);
    try {
        const TTestForm Form{Application, Text};
    } catch (const EReadError& Error) {
        if (Error.File() != "TestForm.form" || !Error.Place() || !IsInside(*Error.Place(), Text)) std::abort();
    }
    return 0;
}
