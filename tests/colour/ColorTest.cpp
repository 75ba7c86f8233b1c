/*
 * Pins down how colour numbers turn into text and back. The first tests fix the byte layout and
 * the contents of the name table, which the later expectations build on. The next ones check
 * writing, parsing, rejected input with its message, and name lookup, mostly as rows whose labels
 * appear in a failure. The last tests close the loop by feeding what ColorToText writes to
 * TextToColor and demanding the same 32 bits. No test changes shared state, so they can run in any
 * order.
 */
#include "Color.h"
#include "Exception.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

using namespace std::string_literals;

namespace {

// The message that a text that is no integer raises.
std::string NotAnInteger(const std::string& Text) { return "'" + Text + "' is not a valid integer value"; }

// The message that TextToColor raised for Text, or "no error" with the value it returned.
std::string ErrorOf(const std::string& Text) {
    try {
        // An accepted text gives a string such as "no error: 255", which equals no expected
        // message, so the caller's comparison fails and shows the value.
        return "no error: " + std::to_string(TextToColor(Text));
    } catch (const EConvertError& Error) {
        return Error.Message();
    }
}

TEST(MakeColor, PutsRedLowGreenNextBlueThirdAndZeroOnTop) {
    // 224 is 0xE0, 64 is 0x40 and 32 is 0x20. Three different components expose any swap of bytes.
    EXPECT_EQ(MakeColor(32, 64, 224), 0x00E04020);
    EXPECT_EQ(MakeColor(255, 0, 0), 0x000000FF);
    EXPECT_EQ(MakeColor(0, 255, 0), 0x0000FF00);
    EXPECT_EQ(MakeColor(0, 0, 255), 0x00FF0000);
    EXPECT_EQ(MakeColor(255, 255, 255), 0x00FFFFFF);
}

TEST(ColorIdentTable, HasItsRowsInOrderWithUniqueValuesAndNames) {
    // This must stop the test on failure, because the lines below index rows up to 48 and a
    // shorter table would be read past its end.
    ASSERT_EQ(ColorIdentTable.size(), 49u);
    EXPECT_EQ(ColorIdentTable[0].Name, "clBlack");
    EXPECT_EQ(ColorIdentTable[8].Name, "clSilver");
    EXPECT_EQ(ColorIdentTable[8].Value, 0x00C0C0C0);
    EXPECT_EQ(ColorIdentTable[19].Name, "clMedGray");
    EXPECT_EQ(ColorIdentTable[24].Name, "clBtnFace");
    // The literal 0x8000000F does not fit a signed 32-bit integer, so it is unsigned and the cast
    // turns the same bits into a negative colour.
    EXPECT_EQ(ColorIdentTable[24].Value, static_cast<TColor>(0x8000000F));
    EXPECT_EQ(ColorIdentTable[29].Value, 0x20000000);  // clDefault
    EXPECT_EQ(ColorIdentTable[42].Value, 0x1FFFFFFF);  // clNone
    EXPECT_EQ(ColorIdentTable[48].Name, "clWindowText");
    EXPECT_EQ(ColorIdentTable[48].Value, static_cast<TColor>(0x80000008));

    // Sets drop duplicates, so a size of 49 proves that no two rows share a value, or a name once
    // case is folded.
    std::set<TColor> Values;
    std::set<std::string> UpperNames;
    std::set<int> SystemIndexes;
    for (const auto& Row : ColorIdentTable) {
        Values.insert(Row.Value);
        std::string Upper(Row.Name);
        // std::toupper is undefined for negative arguments, which a plain char can hold, hence the
        // step through unsigned char.
        for (char& C : Upper) C = static_cast<char>(std::toupper(static_cast<unsigned char>(C)));
        UpperNames.insert(Upper);
        // Only values with 0x80 as their top byte count here: 0x8000000F adds index 15, while
        // 0x20000000 and 0x1FFFFFFF are left out.
        if ((static_cast<std::uint32_t>(Row.Value) & 0xFF000000u) == 0x80000000u) SystemIndexes.insert(Row.Value & 0xFF);
    }
    EXPECT_EQ(Values.size(), 49u);
    EXPECT_EQ(UpperNames.size(), 49u);
    // Indexes 0 to 24, 27 and 28 have rows; 25 and 26 are gaps, and colours with those indexes are
    // written as hexadecimal digits.
    std::set<int> Expected{27, 28};
    for (int I = 0; I <= 24; ++I) Expected.insert(I);
    EXPECT_EQ(SystemIndexes, Expected);
}

TEST(ColorToText, WritesTheIdentifierOrEightUpperCaseHexDigits) {
    // A value with a row in the table must give its name, and any other a dollar and the eight
    // digits of its 32 bits. So -1 gives $FFFFFFFF, while INT_MIN has the bits 0x80000000, which
    // is system index 0 and therefore has a name.
    const struct {
        const char* Name;
        TColor Color;
        const char* Text;
    } Rows[] = {
        {"silver", MakeColor(192, 192, 192), "clSilver"},
        {"plain colour without a name", MakeColor(32, 64, 224), "$00E04020"},
        {"first catalogue colour", MakeColor(0, 0, 192), "$00C00000"},
        {"dark red", MakeColor(192, 0, 0), "$000000C0"},
        {"last catalogue colour", MakeColor(224, 224, 224), "$00E0E0E0"},
        {"zero is black", 0, "clBlack"},
        {"system colour with a row", static_cast<TColor>(0x8000000F), "clBtnFace"},
        {"system colour without a row", static_cast<TColor>(0x8000001A), "$8000001A"},
        {"minus one", -1, "$FFFFFFFF"},
        {"largest value", INT_MAX, "$7FFFFFFF"},
        {"smallest value is the scroll bar colour", INT_MIN, "clScrollBar"},
        {"special value none", 0x1FFFFFFF, "clNone"},
        {"special value default", 0x20000000, "clDefault"},
        {"hex letters are upper case", static_cast<TColor>(0xABCDEF01), "$ABCDEF01"},
    };
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        EXPECT_EQ(ColorToText(Row.Color), Row.Text);
    }
}

TEST(TextToInteger, ReadsEveryNotation) {
    // Hexadecimal text describes a bit pattern, so $80000000 is INT_MIN, whereas decimal text must
    // lie in the signed range. Leading zeros do not count towards either limit. The magnitude
    // 2147483648 is valid only behind a minus sign, as it is one more than INT_MAX.
    const struct {
        const char* Name;
        std::string Text;
        std::int32_t Value;
    } Rows[] = {
        {"dollar", "$FF", 255},
        {"dollar, lower-case digits", "$00e04020", 0x00E04020},
        {"0x", "0xff", 255},
        {"0X", "0XFF", 255},
        {"x", "xFF", 255},
        {"X", "XfF", 255},
        {"eight digits give the 32 bits", "$FFFFFFFF", -1},
        {"sign bit alone", "$80000000", INT_MIN},
        {"leading zeros are free in hexadecimal", "$0000000000FFFFFFFF", -1},
        {"only zeros", "$0000000000", 0},
        {"one zero after the prefix", "0x0", 0},
        {"decimal", "255", 255},
        {"plus sign", "+255", 255},
        {"minus sign", "-1", -1},
        {"two leading blanks", "  255", 255},
        {"blanks before a prefix", " $FF", 255},
        {"blanks before a sign", "   -7", -7},
        {"leading zeros in decimal", "000255", 255},
        {"lone zero", "0", 0},
        {"negative zero", "-0", 0},
        {"largest decimal", "2147483647", INT_MAX},
        {"smallest decimal", "-2147483648", INT_MIN},
        {"smallest decimal with leading zeros", "-0002147483648", INT_MIN},
        {"very long run of leading zeros", "$" + std::string(1 << 20, '0') + "1F", 31},
    };
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        EXPECT_EQ(TextToInteger(Row.Text), Row.Value);
        // None of these texts is a colour name, so TextToColor must give the same number as the
        // integer parser.
        EXPECT_EQ(TextToColor(Row.Text), Row.Value);
    }
}

TEST(TextToInteger, RejectsEveryOtherTextNamingItWhole) {
    const struct {
        const char* Name;
        // A std::string keeps embedded NULs; a plain C string would cut the row "25", NUL, "5"
        // down to the valid number 25. Some literals below are split in two because an octal or
        // hexadecimal escape would otherwise swallow the digits after it.
        std::string Text;
    } Rows[] = {
        {"empty text", ""},
        {"blanks only", "   "},
        {"dollar alone", "$"},
        {"0x alone", "0x"},
        {"x alone", "x"},
        {"minus alone", "-"},
        {"plus alone", "+"},
        {"one past the largest", "2147483648"},
        {"one below the smallest", "-2147483649"},
        {"far out of range", "99999999999999999999"},
        {"nine significant hex digits", "$100000000"},
        {"sign before the prefix", "-$FF"},
        {"plus before the prefix", "+$FF"},
        {"sign after the prefix", "$-1"},
        {"two signs", "--1"},
        {"blank after the sign", "- 1"},
        {"trailing blank", "255 "},
        {"blank inside", "2 55"},
        {"hash prefix", "#FF0000"},
        {"fraction", "1.5"},
        {"hex digits without a prefix", "FF"},
        {"hex digit in decimal", "12A"},
        {"non-hex letter", "$FG"},
        {"tab is not a blank", "\t255"},
        {"newline after the number", "255\n"},
        {"non-breaking space is not a blank",
         "\xA0"
         "255"},
        {"byte above 0x7F", "$FF\xFF"},
        {"embedded NUL",
         "25\0"
         "5"s},
        {"NUL after the number", "255\0"s},
        {"leading NUL",
         "\0"
         "255"s},
        {"identifier with a blank before it", " clSilver"},
        {"identifier with a blank after it", "clSilver "},
        {"identifier with a letter more", "clSilverX"},
        {"identifier with a letter less", "clSilve"},
        {"very long run of nines", std::string(1 << 20, '9')},
    };
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        try {
            TextToColor(Row.Text);
            // This failure does not end the test, so the remaining rows are still tried.
            ADD_FAILURE() << "TextToColor accepted the text";
        } catch (const EConvertError& Error) {
            EXPECT_EQ(Error.Message(), NotAnInteger(Row.Text));
        }
        // The parser is also called directly, so a text cannot pass merely because TextToColor
        // rejects it.
        EXPECT_THROW(TextToInteger(Row.Text), EConvertError);
    }
}

TEST(TextToInteger, ErrorMessageKeepsTheTextExactlyAsPassed) {
    // The parser skips leading blanks in numbers, yet the message must still show the blank.
    EXPECT_EQ(ErrorOf(" clRed"), "' clRed' is not a valid integer value");
    // The s suffix is needed on both sides: without it each string would end at the NUL.
    EXPECT_EQ(ErrorOf("a\0b"s), "'a\0b' is not a valid integer value"s);
    // An EConvertError is an Exception, and what() gives the same message.
    try {
        TextToColor("nothing");
        FAIL();
    } catch (const Exception& Error) {
        EXPECT_STREQ(Error.what(), "'nothing' is not a valid integer value");
    }
}

TEST(FindIdentColor, MatchesWholeNamesInAnyAsciiLetterCase) {
    EXPECT_EQ(FindIdentColor("clSilver"), 0x00C0C0C0);
    EXPECT_EQ(FindIdentColor("clsilver"), 0x00C0C0C0);
    EXPECT_EQ(FindIdentColor("CLSILVER"), 0x00C0C0C0);
    EXPECT_EQ(FindIdentColor("cLsIlVeR"), 0x00C0C0C0);
    EXPECT_EQ(FindIdentColor("CL3DDKSHADOW"), static_cast<TColor>(0x80000015));
    EXPECT_EQ(FindIdentColor("clgradientinactivecaption"), static_cast<TColor>(0x8000001C));
    // Each stored name must lead back to its own value, which holds only while names stay unique
    // regardless of case.
    for (const auto& Row : ColorIdentTable) EXPECT_EQ(FindIdentColor(Row.Name), Row.Value) << Row.Name;

    // Only a to z fold: a byte 0x20 away from a digit or from a Latin-1 letter is another byte.
    EXPECT_EQ(FindIdentColor("cl\x13"
                             "DLight"),
              std::nullopt);
    EXPECT_EQ(FindIdentColor("CL\x13"
                             "DLIGHT"),
              std::nullopt);
    // 0xD3 is the letter S, 0x53, with its top bit set, so a comparison of seven bits would match
    // wrongly.
    EXPECT_EQ(FindIdentColor("cl\xD3ilver"), std::nullopt);
    // The trailing NUL counts as a ninth byte, so the lengths differ.
    EXPECT_EQ(FindIdentColor("clSilver\0"s), std::nullopt);
    EXPECT_EQ(FindIdentColor(""), std::nullopt);
    EXPECT_EQ(FindIdentColor("cl"), std::nullopt);
}

TEST(FindColorIdent, GivesTheStoredNameOrNothing) {
    EXPECT_EQ(FindColorIdent(0x00C0C0C0), "clSilver");
    EXPECT_EQ(FindColorIdent(static_cast<TColor>(0x80000008)), "clWindowText");
    // One step away from silver finds nothing: the lookup is exact and does not pick the nearest
    // colour.
    EXPECT_EQ(FindColorIdent(0x00C0C0C1), std::nullopt);
    EXPECT_EQ(FindColorIdent(static_cast<TColor>(0x80000019)), std::nullopt);  // index 25 has no row
}

TEST(TextToColor, ReadingThenWritingNormalises) {
    // 255 is 0x000000FF, which is full red because red sits in the low byte.
    EXPECT_EQ(ColorToText(TextToColor("255")), "clRed");
    EXPECT_EQ(ColorToText(TextToColor("clsilver")), "clSilver");
    EXPECT_EQ(ColorToText(TextToColor("0x00e04020")), "$00E04020");
}

void ExpectReadsBack(TColor Color) {
    const std::string Text = ColorToText(Color);
    // A failed ASSERT_EQ returns from this helper only, so the calling loops go on to their next
    // colour.
    ASSERT_EQ(TextToColor(Text), Color) << Text;
}

TEST(ColorText, ReadsBackEveryTableRowAndBoundary) {
    for (const auto& Row : ColorIdentTable) ExpectReadsBack(Row.Value);
    // These are the ends of the signed range and the neighbours of clNone, clDefault and the
    // largest plain RGB value, where an off-by-one would show.
    std::vector<TColor> Boundaries{0,          1,          -1,         INT_MAX,    INT_MIN,    INT_MIN + 1,
                                   0x00FFFFFF, 0x01000000, 0x1FFFFFFE, 0x1FFFFFFF, 0x20000000, 0x20000001};
    // Covers all 256 low bytes under the 0x80 prefix, so both named system colours and gaps such
    // as index 25 are read back.
    for (std::uint32_t Index = 0; Index <= 0xFF; ++Index) Boundaries.push_back(static_cast<TColor>(0x80000000u | Index));
    for (const TColor Color : Boundaries) ExpectReadsBack(Color);
}

TEST(ColorText, ReadsBackTenMillionSpreadValues) {
    // Multiplying by an odd constant walks distinct values spread over the whole 32-bit range.
    for (std::uint32_t I = 0; I < 10'000'000; ++I) {
        // The product wraps modulo 2^32, which is well defined for unsigned integers: I = 1 gives
        // 0x9E3779B9 and I = 2 gives 0x3C6EF372.
        const auto Color = static_cast<TColor>(I * 0x9E3779B9u);
        const std::string Text = ColorToText(Color);
        // FAIL returns from the test, so the first mismatch ends the run.
        if (TextToColor(Text) != Color) FAIL() << Text << " does not read back to " << Color;
    }
}

}  // namespace
