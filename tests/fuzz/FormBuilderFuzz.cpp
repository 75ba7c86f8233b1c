// Any description that the parser accepts, built into the tests' form: building either gives the
// form or raises EReadError with a place inside the text; nothing else escapes, and nothing leaks.

#include "Application.h"
#include "Errors.h"
#include "FormParser.h"
#include "TestForm.h"
#include "TestProgram.h"
#include "TextPlaces.h"
#include "runtime/Runtime.h"

#include <QByteArray>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    static TRuntime Runtime(TestProgram());  // the window system and the application object, for the whole run
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    const std::string_view Text(reinterpret_cast<const char*>(Data), Size);
    try {
        (void)ParseFormDescription("TestForm.form", Text);
    } catch (const EReadError&) {
        return -1;  // the parser's own target covers text that it refuses; not worth keeping here
    }
    try {
        const TTestForm Form{Application, Text};
    } catch (const EReadError& Error) {
        if (Error.File() != "TestForm.form" || !Error.Place() || !IsInside(*Error.Place(), Text)) std::abort();
    }
    return 0;
}
