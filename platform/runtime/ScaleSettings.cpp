#include "runtime/ScaleSettings.h"

#include <cstdlib>
#include <string_view>

namespace {

// The settings, and what a screen can have.
struct TScaleSetting {
    const char* Variable;
    double Min, Max;
    const char* Range;
};
constexpr TScaleSetting ScaleSettings[] = {
    {"QT_SCALE_FACTOR", 0.5, 4.0, "a screen's scale lies between 0.5 and 4"},
    {"QT_SCREEN_SCALE_FACTORS", 0.5, 4.0, "a screen's scale lies between 0.5 and 4"},
    {"QT_FONT_DPI", 48.0, 384.0, "a screen's font resolution lies between 48 and 384 dots per inch"},
};

// Every number of Value, a list separated by ";" whose entries may name their screen before "=",
// lies in Min to Max.
bool ScaleSettingIsPossible(std::string_view Value, double Min, double Max) {
    for (;;) {
        const std::size_t End = Value.find(';');
        std::string_view Entry = Value.substr(0, End);
        if (const std::size_t Equals = Entry.find('='); Equals != std::string_view::npos) Entry.remove_prefix(Equals + 1);
        const std::string Number(Entry);
        char* NumberEnd = nullptr;
        const double Scale = std::strtod(Number.c_str(), &NumberEnd);
        // Written so that NaN, which fails every comparison, lies outside the range too; the
        // simplification that clang-tidy offers would let it through.
        // NOLINTNEXTLINE(readability-simplify-boolean-expr)
        if (Number.empty() || NumberEnd != Number.c_str() + Number.size() || !(Scale >= Min && Scale <= Max)) return false;
        if (End == std::string_view::npos) return true;
        Value.remove_prefix(End + 1);
    }
}

}  // namespace

std::vector<std::string> IgnoreImpossibleScaleSettings() {
    std::vector<std::string> Ignored;
    for (const TScaleSetting& Setting : ScaleSettings) {
        const char* Value = std::getenv(Setting.Variable);
        if (!Value || !*Value || ScaleSettingIsPossible(Value, Setting.Min, Setting.Max)) continue;
        Ignored.push_back(std::string(Setting.Variable) + "=" + Value + " is ignored: " + Setting.Range + ".");
        unsetenv(Setting.Variable);
    }
    return Ignored;
}
