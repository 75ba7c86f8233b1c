// The syntax of a form description, read with no control, no form and no window system.

#include "Errors.h"
#include "FormParser.h"
#include "Limits.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// Turns the exception into a value so that a table of cases can compare its parts. Only EReadError
// is caught: any other exception escapes and fails the test that called.
std::optional<EReadError> ParseError(const std::string& Text) {
    try {
        (void)ParseFormDescription("Test.form", Text);
        return std::nullopt;
    } catch (const EReadError& Error) {
        return Error;
    }
}

// Objects nested Depth deep below the form, each with one property.
std::string Nested(std::size_t Depth) {
    std::string Text = "object Form1: TForm1\n";
    for (std::size_t Level = 0; Level < Depth; ++Level) Text += "object P" + std::to_string(Level) + ": TPanel\n";
    // Runs one time more than the loop above, because the form needs its own end too. Nested(2)
    // opens Form1, P0 and P1 and closes with three ends.
    for (std::size_t Level = 0; Level <= Depth; ++Level) Text += "end\n";
    return Text;
}

// Places are a line and a column, both counted from 1. In "  Left = -10" the name stands at column
// 3 and the value at column 10, so the minus sign belongs to the value. Top is 2 to the power of
// 32, more than an int holds: the parser keeps it as 64 bits, and the range of the property is the
// reader's concern.
TEST(FormParser, GivesTheTreeOfObjectsPropertiesAndValuesWithTheirPlaces) {
    const TObjectNode Form = ParseFormDescription("Test.form",
                                                  "object Form1: TForm1\n"
                                                  "  Left = -10\n"
                                                  "  Color = $00C0C0C0\n"
                                                  "  Caption = 'It''s'\n"
                                                  "  Font.Style = [fsBold, fsItalic]\n"
                                                  "  Font.Charset = DEFAULT_CHARSET\n"
                                                  "  object Panel1: TPanel\n"
                                                  "    Caption = ''\n"
                                                  "    object Button1: TButton\n"
                                                  "      OnClick = Button1Click\n"
                                                  "    end\n"
                                                  "  end\n"
                                                  "  Top = 4294967296\n"
                                                  "  Style = []\n"
                                                  "end\n");
    using TKind = TPropertyValue::TKind;
    EXPECT_EQ(Form.Name, "Form1");
    EXPECT_EQ(Form.NamePlace, (TTextPlace{1, 8}));
    EXPECT_EQ(Form.ClassName, "TForm1");
    EXPECT_EQ(Form.ClassPlace, (TTextPlace{1, 15}));
    EXPECT_EQ(Form.EndPlace, (TTextPlace{15, 1}));
    const struct {
        const char* Name;
        TTextPlace Place, ValuePlace;
        TKind Kind;
        std::int64_t Integer;
        const char* Text;
        std::vector<std::string> Items;
    } Rows[] = {
        {"Left", {2, 3}, {2, 10}, TKind::Integer, -10, "", {}},
        {"Color", {3, 3}, {3, 11}, TKind::Integer, 0x00C0C0C0, "", {}},
        {"Caption", {4, 3}, {4, 13}, TKind::String, 0, "It's", {}},
        {"Font.Style", {5, 3}, {5, 16}, TKind::Set, 0, "", {"fsBold", "fsItalic"}},
        {"Font.Charset", {6, 3}, {6, 18}, TKind::Identifier, 0, "DEFAULT_CHARSET", {}},
        {"Top", {13, 3}, {13, 9}, TKind::Integer, 4294967296, "", {}},  // after the objects, kept
        {"Style", {14, 3}, {14, 11}, TKind::Set, 0, "", {}},
    };
    // The loop below indexes the properties by row, so a wrong count has to end the test here. The
    // count also shows that properties of the nested objects are not mixed into the form's own.
    ASSERT_EQ(Form.Properties.size(), std::size(Rows));
    for (std::size_t I = 0; I < std::size(Rows); ++I) {
        const auto& Row = Rows[I];
        const TPropertyNode& Property = Form.Properties[I];
        SCOPED_TRACE(Row.Name);
        EXPECT_EQ(Property.Name, Row.Name);
        EXPECT_EQ(Property.Place, Row.Place);
        EXPECT_EQ(Property.ValuePlace, Row.ValuePlace);
        EXPECT_EQ(Property.Value.Kind, Row.Kind);
        // All three value fields are compared whatever the kind, so those that the kind does not
        // use must stay at 0 or empty. For Caption, Integer is 0 and Items is empty; the doubled
        // quote in 'It''s' has become a single one in Text.
        EXPECT_EQ(Property.Value.Integer, Row.Integer);
        EXPECT_EQ(Property.Value.Text, Row.Text);
        EXPECT_EQ(Property.Value.Items, Row.Items);
    }
    // Button1 lies inside Panel1, so the form itself has one child, not two.
    ASSERT_EQ(Form.Children.size(), 1U);
    const TObjectNode& Panel = Form.Children[0];
    EXPECT_EQ(Panel.Name, "Panel1");
    EXPECT_EQ(Panel.ClassPlace, (TTextPlace{7, 18}));
    ASSERT_EQ(Panel.Properties.size(), 1U);
    // '' is a value of its own, a string of no characters, and not a missing one.
    EXPECT_EQ(Panel.Properties[0].Value.Kind, TKind::String);
    EXPECT_EQ(Panel.Properties[0].Value.Text, "");
    ASSERT_EQ(Panel.Children.size(), 1U);
    const TObjectNode& Button = Panel.Children[0];
    EXPECT_EQ(Button.NamePlace, (TTextPlace{9, 12}));
    EXPECT_EQ(Button.EndPlace, (TTextPlace{11, 5}));
    ASSERT_EQ(Button.Properties.size(), 1U);
    // The handler is still just a name here. Looking it up needs a form class, which the parser
    // does not have.
    EXPECT_EQ(Button.Properties[0].Value.Text, "Button1Click");
    EXPECT_TRUE(Button.Children.empty());
}

TEST(FormParser, AFaultOfSyntaxIsAReadErrorAtItsPlace) {
    // One character more than a name may have, 256 against the 255 that the message states. The
    // message quotes the first ExcerptLength of them and then an ellipsis.
    const std::string Long(MaxNameLength + 1, 'n');
    const struct {
        const char* Name;
        std::string Text;
        std::string Message;
    } Rows[] = {
        {"empty text", "", "Test.form:1:1: expected a name, found the end of the text"},
        {"another first word", "objekt Form1: TForm1\nend\n", "Test.form:1:1: expected 'object', found 'objekt'"},
        {"missing colon", "object Form1 TForm1\nend\n", "Test.form:1:14: expected ':', found 'T'"},
        {"missing equals sign", "object Form1: TForm1\n  Left 1\nend\n", "Test.form:2:8: expected '=', found '1'"},
        {"missing value", "object Form1: TForm1\n  Left =", "Test.form:2:9: expected a name, found the end of the text"},
        {"string without its end", "object Form1: TForm1\n  Caption = 'Test\nend\n",
         "Test.form:2:13: a string without its closing quote"},
        {"string at the end of the text", "object Form1: TForm1\n  Caption = '",
         "Test.form:2:13: a string without its closing quote"},
        {"set without its end", "object Form1: TForm1\n  Font.Style = [fsBold\nend\n", "Test.form:3:1: expected ']', found 'e'"},
        {"set with an empty item", "object Form1: TForm1\n  Font.Style = [fsBold,]\nend\n",
         "Test.form:2:24: expected a name, found ']'"},
        {"a minus sign alone", "object Form1: TForm1\n  Left = -\nend\n", "Test.form:2:10: expected an integer"},
        {"a dollar sign alone", "object Form1: TForm1\n  Left = $\nend\n", "Test.form:2:10: expected an integer"},
        {"an integer beyond 32 bits", "object Form1: TForm1\n  Left = 4294967297\nend\n", "Test.form:2:10: expected an integer"},
        {"an integer beyond 64 bits", "object Form1: TForm1\n  Left = $10000000000000000\nend\n",
         "Test.form:2:10: expected an integer"},
        {"a name ending in a dot", "object Form1: TForm1\n  Font. = 1\nend\n",
         "Test.form:2:8: expected a name after '.', found ' '"},
        {"a name of a digit first", "object Form1: TForm1\n  1Left = 1\nend\n", "Test.form:2:3: expected a name, found '1'"},
        {"missing end", "object Form1: TForm1\n  object Panel1: TPanel\n  end\n",
         "Test.form:4:1: expected a name, found the end of the text"},
        {"text after the end", "object Form1: TForm1\nend\nobject", "Test.form:3:1: text after the end of the form"},
        {"a name too long", "object " + Long + ": TForm1\nend\n",
         "Test.form:1:8: a name longer than 255 characters: '" + std::string(ExcerptLength, 'n') + "\u2026'"},
        {"objects nested too deep", Nested(MaxObjectDepth + 1), "Test.form:66:1: objects nested more than 64 deep"},
        {"a lone high byte", "\xC3object", "Test.form:1:1: expected a name, found the byte \\xC3"},
        {"a byte order mark twice", "\xEF\xBB\xBF\xEF\xBB\xBF", "Test.form:1:1: expected a name, found the byte \\xEF"},
        {"a control character", "object Form1\x01", "Test.form:1:13: expected ':', found the byte \\x01"},
        {"a NUL byte", std::string("object\0", 7), "Test.form:1:7: expected a name, found the byte \\x00"},
    };
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        const std::optional<EReadError> Error = ParseError(Row.Text);
        ASSERT_TRUE(Error.has_value());
        // The whole message is compared, so the file name, the place and the wording are all fixed
        // by the table. A printable character is quoted as it is, while control characters and
        // high bytes appear as hexadecimal, such as \x01.
        EXPECT_EQ(Error->Message(), Row.Message);
        EXPECT_EQ(Error->File(), "Test.form");
        EXPECT_TRUE(Error->Place().has_value());
        EXPECT_EQ(Error->Object(), "");  // syntax belongs to no object yet
    }
}

// The counterpart of the faults above: the longest name, the integers at both limits and the
// deepest nesting must still be read. $100000000 is 4294967296 in hexadecimal, so the limit is the
// same in both notations.
TEST(FormParser, ValuesAndNestingAtTheEndsOfTheirRangesAreRead) {
    const std::string Longest(MaxNameLength, 'n');
    const TObjectNode Form = ParseFormDescription("Test.form", "object " + Longest +
                                                                   ": TForm1\n"
                                                                   "  Left = -4294967296\n"
                                                                   "  Top = $100000000\n"
                                                                   "end\n");
    EXPECT_EQ(Form.Name, Longest);
    EXPECT_EQ(Form.Properties[0].Value.Integer, -4294967296);
    EXPECT_EQ(Form.Properties[1].Value.Integer, 4294967296);
    const TObjectNode Root = ParseFormDescription("Test.form", Nested(MaxObjectDepth));
    const TObjectNode* Deepest = &Root;
    std::size_t Depth = 0;
    // Each object of Nested has at most one child, so following the first child reaches the
    // bottom. The form itself is not counted, which makes 64 steps for 64 nested objects.
    while (!Deepest->Children.empty()) {
        Deepest = &Deepest->Children.front();
        ++Depth;
    }
    EXPECT_EQ(Depth, MaxObjectDepth);
    // Side by side, objects are no deeper than one.
    std::string Siblings = "object Form1: TForm1\n";
    // Makes 65 objects, one more than may be nested. They are accepted because each is closed
    // before the next opens; a parser that counted objects without stepping back at an end would
    // refuse the last one.
    for (std::size_t I = 0; I <= MaxObjectDepth; ++I) Siblings += "object P" + std::to_string(I) + ": TPanel\nend\n";
    EXPECT_EQ(ParseFormDescription("Test.form", Siblings + "end\n").Children.size(), MaxObjectDepth + 1);
}

TEST(FormParser, AByteOrderMarkAndWindowsLineEndsAreNoPartOfTheText) {
    // The same text with and without the mark must give the same tree. A carriage return taken as
    // part of the value would make it "clRed\r" and fail the last check.
    for (const std::string Text : {"\xEF\xBB\xBFobject Form1: TForm1\r\n  Colour = clRed\r\nend\r\n",
                                   "object Form1: TForm1\r\n  Colour = clRed\r\nend\r\n"}) {
        const TObjectNode Form = ParseFormDescription("Test.form", Text);
        EXPECT_EQ(Form.Name, "Form1");
        ASSERT_EQ(Form.Properties.size(), 1U);
        // Places count from the first character after the mark.
        EXPECT_EQ(Form.Properties[0].Place, (TTextPlace{2, 3}));
        EXPECT_EQ(Form.Properties[0].Value.Text, "clRed");
    }
}

}  // namespace
