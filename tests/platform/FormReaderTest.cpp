/*
 * Builds forms from description texts and checks either the finished controls or the EReadError
 * that comes instead. Faulty texts are made from sound ones by changing or adding a single line,
 * so the expected place of the error can be stated or computed. ReadError carries a failure out of
 * the form's constructor as a value, and tables of cases compare its parts. The cases follow a
 * description through its stages: syntax, names and classes, ranges of values, scaling to the
 * screen's font, and the check that the published controls exist. Forms are owned by the shared
 * Application object but live on the stack, so each is gone when its block ends.
 */
#include "Application.h"
#include "TestForm.h"
#include "qt/WidgetOf.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include <optional>
#include <string>

namespace {

// The error that reading Description raises, or none.
std::optional<EReadError> ReadError(const std::string& Description) {
    // Reading happens in the form's constructor, so building the form is the whole trial. If it
    // succeeds, the form is destroyed before the function returns and nothing of it reaches the
    // next case.
    try {
        TTestForm Form(Application, Description);
        return std::nullopt;
    } catch (const EReadError& Error) {
        return Error;
    }
}

// Line 4 holds the button's event; each case changes one line of this description.
const std::string Good =
    "object Form1: TTestForm\n"
    "  Caption = 'Test'\n"
    "  object Button1: TButton\n"
    "    OnClick = Button1Click\n"
    "  end\n"
    "end\n";

std::string Replace(std::string Text, const std::string& Old, const std::string& New) {
    Text.replace(Text.find(Old), Old.size(), New);
    return Text;
}

// The message joins the parts as file:line:column, then Object.Property, then the problem, and
// leaves out parts that are empty. An unknown name is placed at the name itself (4:5 for OnClik),
// a wrong value at the value (4:15 for Button2Click), and a wrong class at the class name (3:19).
// A fault of syntax comes before objects are made, so it names neither object nor property.
TEST(FormReader, ErrorsNameTheFileLineColumnObjectAndProperty) {
    const struct {
        const char* Name;
        std::string Description;
        int Line, Column;
        const char* Object;
        const char* Property;
        const char* Problem;
        const char* Message;
    } Rows[] = {
        {"unknown property", Replace(Good, "OnClick =", "OnClik ="), 4, 5, "Button1", "OnClik", "unknown property",
         "TestForm.form:4:5: Button1.OnClik: unknown property"},
        {"unknown handler", Replace(Good, "= Button1Click", "= Button2Click"), 4, 15, "Button1", "OnClick",
         "unknown handler 'Button2Click'", "TestForm.form:4:15: Button1.OnClick: unknown handler 'Button2Click'"},
        {"unknown class", Replace(Good, ": TButton", ": TButon"), 3, 19, "Button1", "", "unknown class 'TButon'",
         "TestForm.form:3:19: Button1: unknown class 'TButon'"},
        {"unknown member", Replace(Good, "Button1: TButton", "Button2: TButton"), 3, 10, "Button2", "",
         "unknown member of TTestForm", "TestForm.form:3:10: Button2: unknown member of TTestForm"},
        {"member of another class", Replace(Good, "Button1: TButton", "Button1: TPanel"), 3, 19, "Button1", "",
         "the member is not a TPanel", "TestForm.form:3:19: Button1: the member is not a TPanel"},
        {"value of another kind", Replace(Good, "'Test'", "12"), 2, 13, "Form1", "Caption", "expected a string, found an integer",
         "TestForm.form:2:13: Form1.Caption: expected a string, found an integer"},
        {"unknown colour", Replace(Good, "Caption = 'Test'", "Color = clNoSuchColour"), 2, 11, "Form1", "Color",
         "unknown colour 'clNoSuchColour'", "TestForm.form:2:11: Form1.Color: unknown colour 'clNoSuchColour'"},
        {"unknown font style", Replace(Good, "Caption = 'Test'", "Font.Style = [fsBold, fsWide]"), 2, 16, "Form1", "Font.Style",
         "unknown font style 'fsWide'", "TestForm.form:2:16: Form1.Font.Style: unknown font style 'fsWide'"},
        {"unknown boolean", Replace(Good, "Caption = 'Test'", "OldCreateOrder = Maybe"), 2, 20, "Form1", "OldCreateOrder",
         "expected True or False, found 'Maybe'",
         "TestForm.form:2:20: Form1.OldCreateOrder: expected True or False, found 'Maybe'"},
        {"another form class", Replace(Good, ": TTestForm", ": TForm2"), 1, 15, "Form1", "", "class 'TForm2' is not TTestForm",
         "TestForm.form:1:15: Form1: class 'TForm2' is not TTestForm"},
        {"a second object of one name", Replace(Good, "  end\n", "  end\n  object Button1: TButton\n  end\n"), 6, 10, "Button1",
         "", "a second object of this name", "TestForm.form:6:10: Button1: a second object of this name"},
        // A fault of syntax, from the parser, as reading the form gives it.
        {"missing equals sign", Replace(Good, "OnClick =", "OnClick"), 4, 13, "", "", "expected '=', found 'B'",
         "TestForm.form:4:13: expected '=', found 'B'"},
    };
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        // Good has no ListBox1 and no Panel1, which is an error by itself. The rows hold only
        // because faults in the text are reported before the check for missing controls, so that
        // order must stay.
        const std::optional<EReadError> Error = ReadError(Row.Description);
        ASSERT_TRUE(Error.has_value());
        EXPECT_EQ(Error->File(), "TestForm.form");
        EXPECT_EQ(Error->Place(), (TTextPlace{Row.Line, Row.Column}));
        EXPECT_EQ(Error->Object(), Row.Object);
        EXPECT_EQ(Error->Property(), Row.Property);
        EXPECT_EQ(Error->Problem(), Row.Problem);
        EXPECT_EQ(Error->Message(), Row.Message);
    }
}

TEST(FormReader, AFormClassWithoutAStoredDescriptionRaises) {
    // This test program stores no description for the tests' form class.
    try {
        // With the owner as its only argument the form looks for a description stored for its
        // class, instead of being handed one.
        TTestForm Form(Application);
        FAIL() << "no error";
    } catch (const EReadError& Error) {
        EXPECT_EQ(Error.Message(), "no stored form description for the class TTestForm");
        // No text was read, so there is no file to name either, and the message starts with the
        // problem itself.
        EXPECT_EQ(Error.File(), "");
        EXPECT_FALSE(Error.Place().has_value());  // no place, not a place 0:0
    }
}

// Covers integers, strings, hexadecimal and named colours, sets and handler names in one
// description. The positions and sizes are not compared: with TextHeight = 13 they depend on the
// height of this screen's font.
TEST(FormReader, ReadsEveryKindOfValueAndBindsHandlers) {
    const std::string Description =
        "object Form1: TTestForm\n"
        "  Left = 10\n"
        "  Top = 20\n"
        "  Width = 300\n"
        "  Height = 200\n"
        "  Caption = 'It''s here'\n"
        "  Color = $00C0C0C0\n"
        "  Font.Color = clRed\n"
        "  Font.Height = -11\n"
        "  Font.Style = [fsBold, fsItalic]\n"
        "  TextHeight = 13\n"
        "  object Button1: TButton\n"
        "    Left = 5\n"
        "    Top = 6\n"
        "    Width = 70\n"
        "    Height = 20\n"
        "    Caption = 'Go'\n"
        "    OnClick = Button1Click\n"
        "  end\n"
        "  object ListBox1: TListBox\n"
        "    ItemHeight = 13\n"
        "    OnClick = Button1Click\n"
        "  end\n"
        "  object Panel1: TPanel\n"
        "    Caption = 'Shown'\n"
        "  end\n"
        "end\n";
    TTestForm Form(Application, Description);
    EXPECT_EQ(Form.Name(), "Form1");
    EXPECT_EQ(Form.Caption(), "It's here");
    EXPECT_EQ(Form.Color(), 0x00C0C0C0);
    // clRed is 0x000000FF: red sits in the lowest byte of a colour, not in the highest of the
    // three.
    EXPECT_EQ(Form.Font().Color, 0x000000FF);
    EXPECT_TRUE(Form.Font().Bold && Form.Font().Italic && !Form.Font().Underline);
    // The reader fills the form's members by object name, so a null pointer here means that
    // Button1 was not bound. The checks after it go through the pointer and need it set.
    ASSERT_NE(Form.Button1, nullptr);
    EXPECT_EQ(Form.Button1->Caption(), "Go");
    EXPECT_EQ(Form.Button1->Name(), "Button1");
    // The form owns the control, not the Application object that owns the form.
    EXPECT_EQ(Form.Button1->Owner(), &Form);
    ASSERT_NE(Form.ListBox1, nullptr);
    ASSERT_NE(Form.Panel1, nullptr);
    EXPECT_EQ(Form.Panel1->Caption(), "Shown");
    // The description bound OnClick by the name Button1Click. The click must reach that method of
    // this very form, which raises Clicks from 0 to 1.
    Form.Button1->Click();
    EXPECT_EQ(Form.Clicks, 1);
}

TEST(FormReader, ScalesPositionsAndSizesWhenTheFontsTextHeightDiffers) {
    // Stored for a font twice as high as the one this screen has: everything halves.
    TTestForm Measure(Application, WithEveryControl("object Form1: TTestForm\nend\n"));
    // The height of the text depends on the fonts of the machine, so it is measured on a first
    // form and not written as a number. Twice that height as TextHeight makes the scale exactly
    // one half on any screen.
    const int Measured = Measure.TextHeight();
    const std::string Description =
        "object Form1: TTestForm\n"
        "  Left = 10\n"
        "  Top = 20\n"
        "  Width = 400\n"
        "  Height = 300\n"
        "  TextHeight = " +
        std::to_string(2 * Measured) +
        "\n"
        "  object ListBox1: TListBox\n"
        "    Left = 40\n"
        "    Top = 30\n"
        "    Width = 200\n"
        "    Height = 100\n"
        "    ItemHeight = " +
        std::to_string(2 * Measured) +
        "\n"
        "  end\n"
        "end\n";
    TTestForm Form(Application, WithEveryControl(Description));
    // Each number of the list box is halved: Left 40 to 20, Top 30 to 15, Width 200 to 100 and
    // Height 100 to 50. The row height follows the same scale, from twice the measured height to
    // the height itself.
    EXPECT_EQ(WidgetOf(*Form.ListBox1)->geometry(), QRect(20, 15, 100, 50));
    EXPECT_EQ(Form.ListBox1->ItemHeight(), Measured);
    EXPECT_EQ(Form.Left(), 10);  // the window keeps its place
    EXPECT_EQ(Form.Top(), 20);
    EXPECT_EQ(Form.Width(), 200);
    EXPECT_EQ(Form.Height(), 150);
    // After reading, TextHeight tells the height of the font in use, not the number that was
    // stored.
    EXPECT_EQ(Form.TextHeight(), Measured);
}

}  // namespace

namespace {

// The description with Line ("Name = value") added first in the block of Object, and the place
// of the value in it.
std::pair<std::string, TTextPlace> WithLine(const std::string& Object, const std::string& Line) {
    // Starts from a description with all the controls, so that the added line is the one thing
    // that can fail.
    std::string Text = WithEveryControl("object Form1: TTestForm\nend\n");
    // The first character after the header line of the object. Object must occur in the text: if
    // it did not, both searches would give npos, npos + 1 is 0, and the line would land in front
    // of the whole description.
    const std::size_t At = Text.find('\n', Text.find("object " + Object)) + 1;
    const std::string Indented = "    " + Line + "\n";
    Text.insert(At, Indented);
    // The line's number is the count of line ends before it, plus one. The insertion does not
    // disturb that count, as it only moves text from At onwards.
    const int LineNumber = static_cast<int>(std::count(Text.begin(), Text.begin() + static_cast<std::ptrdiff_t>(At), '\n')) + 1;
    // find counts from 0 and columns from 1, and the value follows the equals sign after one
    // space, hence the 3. In "    Left = 5" the sign has index 9 and the value column 12. Line
    // must therefore be written with exactly one space after the sign.
    return {Text, {LineNumber, static_cast<int>(Indented.find('=')) + 3}};
}

// Two ranges apply in turn. Top = 4294967296 is still an integer to the parser but no int, so the
// message names the range of int. Left = 2147483647 is an int, yet lies beyond the 16384 that a
// position may have. A font height of 0 lies inside -1000 to 1000 and is refused on its own, with
// its own wording.
TEST(FormReader, AValueOutsideItsRangeIsAReadErrorNamingPlaceAndRange) {
    const struct {
        const char* Name;
        std::string Object, Line;
        const char* Property;
        const char* Problem;
    } Rows[] = {
        {"a position at the low end of int", "Panel1", "Left = -2147483648", "Left",
         "-2147483648 lies outside the range -16384 to 16384"},
        {"a position at the high end of int", "Button1", "Left = 2147483647", "Left",
         "2147483647 lies outside the range -16384 to 16384"},
        {"a negative size", "ListBox1", "Height = -2147483648", "Height", "-2147483648 lies outside the range 0 to 8192"},
        {"a size beyond the largest", "ListBox1", "Width = 8193", "Width", "8193 lies outside the range 0 to 8192"},
        {"an integer beyond int", "Panel1", "Top = 4294967296", "Top",
         "4294967296 lies outside the range -2147483648 to 2147483647"},
        {"a row higher than the largest size", "ListBox1", "ItemHeight = 2147483647", "ItemHeight",
         "2147483647 lies outside the range 1 to 8192"},
        {"a row of no height", "ListBox1", "ItemHeight = 0", "ItemHeight", "0 lies outside the range 1 to 8192"},
        {"a font beyond the largest", "Form1", "Font.Height = -1001", "Font.Height",
         "-1001 lies outside the range -1000 to 1000"},
        {"a font of no size", "Form1", "Font.Height = 0", "Font.Height", "a font height of 0 gives no size"},
        {"no text height", "Form1", "TextHeight = 0", "TextHeight", "0 lies outside the range 1 to 1000"},
        {"no resolution", "Form1", "PixelsPerInch = 0", "PixelsPerInch", "0 lies outside the range 1 to 10000"},
    };
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        const auto [Description, ValuePlace] = WithLine(Row.Object, Row.Line);
        const std::optional<EReadError> Error = ReadError(Description);
        ASSERT_TRUE(Error.has_value());
        EXPECT_EQ(Error->Object(), Row.Object);
        EXPECT_EQ(Error->Property(), Row.Property);
        EXPECT_EQ(Error->Problem(), Row.Problem);
        EXPECT_EQ(Error->Place(), ValuePlace);
    }
}

// A token of megabytes is refused at its first characters beyond its range, and a message quotes
// only its beginning: laying out a message of megabytes in a box takes minutes.
TEST(FormReader, TextsAndNamesHaveALengthRangeAndMessagesQuoteTheirBeginningOnly) {
    // 10 << 20 is 10485760, the count of bytes that the messages below must state.
    const std::string Ten = std::string(10 << 20, 'a');
    // With "cl" in front, 62 letters make the 64 characters that a message quotes of a long name.
    // The property name in the table reaches the same 64 with its 'P' and 63 letters.
    const std::string Beginning = std::string(62, 'a');
    const struct {
        const char* Name;
        std::string Object, Line, Property;  // the property when the fault is its value's
        std::string Problem;
        int Column;  // of the fault, on the value's line
    } Rows[] = {
        {"a caption of 10 MB", "Panel1", "Caption = '" + Ten + "'", "Caption",
         "a text of 10485760 bytes, longer than the 1024 that it may have", 15},
        {"a font name of 10 MB", "Form1", "Font.Name = '" + Ten + "'", "Font.Name",
         "a text of 10485760 bytes, longer than the 1024 that it may have", 17},
        {"a colour name of 10 MB", "Form1", "Color = cl" + Ten, "",
         "a name longer than 255 characters: 'cl" + Beginning + "\u2026'", 13},
        {"a property name of 1 MB", "Panel1", "P" + std::string(1 << 20, 'p') + " = 1", "",
         "a name longer than 255 characters: 'P" + std::string(63, 'p') + "\u2026'", 5},
        {"an unknown property of the longest name", "Panel1", std::string(255, 'P') + " = 1", std::string(255, 'P'),
         "unknown property", 5},
    };
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        const auto [Description, ValuePlace] = WithLine(Row.Object, Row.Line);
        const std::optional<EReadError> Error = ReadError(Description);
        ASSERT_TRUE(Error.has_value());
        EXPECT_EQ(Error->Problem(), Row.Problem);
        // The line comes from WithLine but the column from the row, because two rows have their
        // fault in the property's name. That begins at column 5, after the four spaces of
        // indentation, and not at the value.
        EXPECT_EQ(Error->Place(), (TTextPlace{ValuePlace.Line, Row.Column}));
        // The unknown property has 255 letters, so its message stays below 200 bytes only if the
        // name is shortened there too. Cutting the printed message to 400 keeps a failure of this
        // check from flooding the log.
        EXPECT_LT(Error->Message().size(), 200U) << Error->Message().substr(0, 400);
        // An over-long name is refused before it can belong to a property, so those rows leave
        // Property empty and skip the check. Where it is checked, Property holds the full name,
        // even though the message shows only a part.
        if (!Row.Property.empty()) {
            EXPECT_EQ(Error->Property(), Row.Property);
        }
    }
}

// The limit counts the characters between the quotes: exactly 1024 are accepted and must arrive
// uncut.
TEST(FormReader, ATextAtTheEndOfItsRangeIsRead) {
    const auto [Description, Place] = WithLine("Panel1", "Caption = '" + std::string(1024, 'c') + "'");
    TTestForm Form(Application, Description);
    EXPECT_EQ(Form.Panel1->Caption(), std::string(1024, 'c'));
}

// The limits themselves belong to the ranges, on both sides: -16384 and 16384 for positions, 0 and
// 8192 for sizes. A height of 0 is a valid size, unlike a row height of 0, which starts at 1.
TEST(FormReader, ValuesAtTheEndsOfTheirRangesAreRead) {
    TTestForm Form(Application, WithEveryControl("object Form1: TTestForm\n"
                                                 "  object Panel1: TPanel\n"
                                                 "    Left = -16384\n"
                                                 "    Top = 16384\n"
                                                 "    Width = 8192\n"
                                                 "    Height = 0\n"
                                                 "  end\n"
                                                 "  object ListBox1: TListBox\n"
                                                 "    ItemHeight = 8192\n"
                                                 "  end\n"
                                                 "end\n"));
    // The text above gives no TextHeight, and the numbers reach the widget as they were stored.
    EXPECT_EQ(WidgetOf(*Form.Panel1)->geometry(), QRect(-16384, 16384, 8192, 0));
    EXPECT_EQ(Form.ListBox1->ItemHeight(), 8192);
}

TEST(FormReader, ScalingToTheFontThatLeavesARangeFailsAtTheTextHeight) {
    // A font of 1000 pixels stored as if its text were one pixel high: everything grows a
    // thousandfold, and the panel's width, the first size of the first control, leaves its range.
    const std::string Description = WithEveryControl(
        "object Form1: TTestForm\n"
        "  Width = 696\n"
        "  Font.Height = -1000\n"
        "  TextHeight = 1\n"
        "  object Panel1: TPanel\n"
        "    Width = 225\n"
        "  end\n"
        "end\n");
    // 225 is a valid width by itself, so the error can come from the scaling alone. Any text
    // height from 37 pixels up is enough: 225 times 36 is 8100 and still fits, 225 times 37 is
    // 8325 and exceeds 8192.
    const std::optional<EReadError> Error = ReadError(Description);
    ASSERT_TRUE(Error.has_value());
    EXPECT_EQ(Error->Place(), (TTextPlace{4, 16}));
    EXPECT_EQ(Error->Object(), "Form1");
    EXPECT_EQ(Error->Property(), "TextHeight");
    // The measured height and the scaled width vary with the fonts installed, so a pattern stands
    // in for those numbers. The divisor 1 is the stored TextHeight and is fixed.
    EXPECT_THAT(Error->Problem(), testing::MatchesRegex("scaling to the font's text height [0-9]+, Panel1.Width 225 scaled by "
                                                        "[0-9]+/1 becomes [0-9]+, outside the range 0 to 8192"));
}

// The descriptions are written out in full here, since WithEveryControl would add the very objects
// that have to be missing. With all three absent, the error names Button1 alone: reading stops at
// the first one not found.
TEST(FormReader, EveryPublishedControlMustBeCreated) {
    const struct {
        const char* Name;
        std::string Description;
        const char* Missing;
    } Rows[] = {
        {"no panel", "object Form1: TTestForm\n  object Button1: TButton\n  end\n  object ListBox1: TListBox\n  end\nend\n",
         "Panel1"},
        {"no list", "object Form1: TTestForm\n  object Button1: TButton\n  end\n  object Panel1: TPanel\n  end\nend\n",
         "ListBox1"},
        {"nothing", "object Form1: TTestForm\nend\n", "Button1"},
    };
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        const std::optional<EReadError> Error = ReadError(Row.Description);
        ASSERT_TRUE(Error.has_value());
        EXPECT_EQ(Error->Object(), Row.Missing);
        EXPECT_EQ(Error->Problem(), "published by TTestForm, but no object of the description");
        // The place is the form's own end.
        const int Lines = static_cast<int>(std::count(Row.Description.begin(), Row.Description.end(), '\n'));
        EXPECT_EQ(Error->Place(), (TTextPlace{Lines, 1}));
    }
}

TEST(FormReader, AByteOrderMarkAndWindowsLineEndsAreRead) {
    std::string Description = WithEveryControl("object Form1: TTestForm\n  Caption = 'Test'\nend\n");
    // The carriage return pushes the line end found to At + 1, so the search goes on from At + 2.
    // Starting one earlier would find the same line end again and never finish.
    for (std::size_t At = Description.find('\n'); At != std::string::npos; At = Description.find('\n', At + 2))
        Description.insert(At, "\r");
    for (const std::string& Text : {"\xEF\xBB\xBF" + Description, Description}) {
        TTestForm Form(Application, Text);
        // A carriage return kept by mistake, or a mark taken for text, would show up here as a
        // changed caption or as an error before it.
        EXPECT_EQ(Form.Caption(), "Test");
    }
}

}  // namespace
