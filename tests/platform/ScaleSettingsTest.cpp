/*
 * Checks that IgnoreImpossibleScaleSettings unsets a scale variable whose value is out of range or
 * not a number, returns one line for each variable it unset, and leaves possible values as they
 * were. The process environment is the shared state: a guard object clears the three variables,
 * the test sets its own values and makes the call, and the guard's destructor restores what was
 * there.
 */
#include "runtime/ScaleSettings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr const char* Variables[] = {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_FONT_DPI"};

// The scale settings of the environment replaced by a table row's for the test's life, and put
// back after it.
class TScaleEnvironment {
public:
    TScaleEnvironment() {
        for (const char* Name : Variables) {
            const char* Value = std::getenv(Name);
            // The value is copied before unsetenv, after which the pointer from getenv may no
            // longer hold. An empty optional marks a variable that was not set, which differs from
            // one set to an empty string.
            FSaved.emplace_back(Value ? std::optional<std::string>(Value) : std::nullopt);
            unsetenv(Name);
        }
    }
    // Entries of FSaved match Variables by index. Those that were not set before are unset again,
    // so a test's value does not leak out.
    ~TScaleEnvironment() {
        for (std::size_t I = 0; I < std::size(Variables); ++I)
            if (FSaved[I])
                setenv(Variables[I], FSaved[I]->c_str(), 1);
            else
                unsetenv(Variables[I]);
    }
    TScaleEnvironment(const TScaleEnvironment&) = delete;
    TScaleEnvironment& operator=(const TScaleEnvironment&) = delete;

private:
    std::vector<std::optional<std::string>> FSaved;
};

constexpr const char* ScaleRange = " is ignored: a screen's scale lies between 0.5 and 4.";
constexpr const char* DpiRange = " is ignored: a screen's font resolution lies between 48 and 384 dots per inch.";

TEST(ScaleSettings, ASettingNoScreenCanHaveIsTakenOutOfTheEnvironmentWithALineThatSaysSo) {
    // Both limits are inclusive: 0.5 and 4 stay, while 0.49 and 4.01 go. In a list of screens one
    // bad item condemns the whole variable, as in "a=1;b=0", and an empty item counts as bad
    // although a wholly empty QT_SCALE_FACTOR is kept.
    const struct {
        const char* Variable;
        const char* Value;
        const char* Range;  // nullptr for a setting that a screen can have
    } Rows[] = {
        {"QT_SCALE_FACTOR", "0", ScaleRange},
        {"QT_SCALE_FACTOR", "0.49", ScaleRange},
        {"QT_SCALE_FACTOR", "4.01", ScaleRange},
        {"QT_SCALE_FACTOR", "1000", ScaleRange},
        {"QT_SCALE_FACTOR", "-1", ScaleRange},
        {"QT_SCALE_FACTOR", "abc", ScaleRange},
        {"QT_SCALE_FACTOR", "2x", ScaleRange},
        {"QT_SCALE_FACTOR", "nan", ScaleRange},
        {"QT_SCALE_FACTOR", "inf", ScaleRange},
        {"QT_SCALE_FACTOR", "0.5", nullptr},
        {"QT_SCALE_FACTOR", "2", nullptr},
        {"QT_SCALE_FACTOR", "4", nullptr},
        {"QT_SCALE_FACTOR", "", nullptr},  // empty: Qt takes it as not set
        {"QT_SCREEN_SCALE_FACTORS", "a=1;b=0", ScaleRange},
        {"QT_SCREEN_SCALE_FACTORS", "1;;2", ScaleRange},
        {"QT_SCREEN_SCALE_FACTORS", "a=", ScaleRange},
        {"QT_SCREEN_SCALE_FACTORS", "a=1;b=1.5", nullptr},
        {"QT_SCREEN_SCALE_FACTORS", "1.25;2", nullptr},
        {"QT_FONT_DPI", "0", DpiRange},
        {"QT_FONT_DPI", "47", DpiRange},
        {"QT_FONT_DPI", "385", DpiRange},
        {"QT_FONT_DPI", "48", nullptr},
        {"QT_FONT_DPI", "384", nullptr},
    };
    for (const auto& Row : Rows) {
        SCOPED_TRACE(std::string(Row.Variable) + "=" + Row.Value);
        // Made anew for each row and before setenv, so that the call sees this row's variable
        // alone.
        const TScaleEnvironment Environment;
        setenv(Row.Variable, Row.Value, 1);
        const std::vector<std::string> Said = IgnoreImpossibleScaleSettings();
        if (Row.Range) {
            EXPECT_EQ(Said, std::vector<std::string>{std::string(Row.Variable) + "=" + Row.Value + Row.Range});
            EXPECT_EQ(std::getenv(Row.Variable), nullptr);
        } else {
            EXPECT_TRUE(Said.empty());
            ASSERT_NE(std::getenv(Row.Variable), nullptr);
            EXPECT_STREQ(std::getenv(Row.Variable), Row.Value);
        }
    }
}

TEST(ScaleSettings, EachImpossibleSettingIsNamedInItsOwnLineAndThePossibleOneStays) {
    const TScaleEnvironment Environment;
    setenv("QT_SCALE_FACTOR", "0", 1);
    setenv("QT_SCREEN_SCALE_FACTORS", "1.5", 1);
    setenv("QT_FONT_DPI", "9999", 1);
    // The comparison also fixes the order of the lines: the scale factor comes before the font
    // resolution, and the valid setting between them adds none.
    EXPECT_EQ(IgnoreImpossibleScaleSettings(), (std::vector<std::string>{std::string("QT_SCALE_FACTOR=0") + ScaleRange,
                                                                         std::string("QT_FONT_DPI=9999") + DpiRange}));
    EXPECT_STREQ(std::getenv("QT_SCREEN_SCALE_FACTORS"), "1.5");
}

}  // namespace
