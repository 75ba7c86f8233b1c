#include "Application.h"
#include "TestForm.h"
#include "qt/WidgetOf.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// The error that reading Description raises, or none.
std::optional<EReadError> ReadError(const std::string& Description) {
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
        {"missing equals sign", Replace(Good, "OnClick =", "OnClick"), 4, 13, "", "", "expected '=', found 'B'",
         "TestForm.form:4:13: expected '=', found 'B'"},
        {"string without its end", Replace(Good, "'Test'", "'Test"), 2, 13, "", "", "a string without its closing quote",
         "TestForm.form:2:13: a string without its closing quote"},
        {"missing end", Replace(Good, "end\n", ""), 6, 1, "", "", "expected a name, found the end of the text",
         "TestForm.form:6:1: expected a name, found the end of the text"},
        {"text after the end", Good + "object", 7, 1, "", "", "text after the end of the form",
         "TestForm.form:7:1: text after the end of the form"},
        {"empty description", "", 1, 1, "", "", "expected a name, found the end of the text",
         "TestForm.form:1:1: expected a name, found the end of the text"},
    };
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.Name);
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
        TTestForm Form(Application);
        FAIL() << "no error";
    } catch (const EReadError& Error) {
        EXPECT_EQ(Error.Message(), "no stored form description for the class TTestForm");
        EXPECT_EQ(Error.File(), "");
    }
}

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
        "end\n";
    TTestForm Form(Application, Description);
    EXPECT_EQ(Form.Name(), "Form1");
    EXPECT_EQ(Form.Caption(), "It's here");
    EXPECT_EQ(Form.Color(), 0x00C0C0C0);
    EXPECT_EQ(Form.Font().Color, 0x000000FF);
    EXPECT_TRUE(Form.Font().Bold && Form.Font().Italic && !Form.Font().Underline);
    ASSERT_NE(Form.Button1, nullptr);
    EXPECT_EQ(Form.Button1->Caption(), "Go");
    EXPECT_EQ(Form.Button1->Name(), "Button1");
    EXPECT_EQ(Form.Button1->Owner(), &Form);
    ASSERT_NE(Form.ListBox1, nullptr);
    EXPECT_EQ(Form.Panel1, nullptr);  // not in this description
    Form.Button1->Click();
    EXPECT_EQ(Form.Clicks, 1);
}

TEST(FormReader, ScalesPositionsAndSizesWhenTheFontsTextHeightDiffers) {
    // Stored for a font twice as high as the one this screen has: everything halves.
    TTestForm Measure(Application, "object Form1: TTestForm\nend\n");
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
    TTestForm Form(Application, Description);
    EXPECT_EQ(WidgetOf(*Form.ListBox1)->geometry(), QRect(20, 15, 100, 50));
    EXPECT_EQ(Form.ListBox1->ItemHeight(), Measured);
    EXPECT_EQ(Form.Left(), 10);  // the window keeps its place
    EXPECT_EQ(Form.Top(), 20);
    EXPECT_EQ(Form.Width(), 200);
    EXPECT_EQ(Form.Height(), 150);
    EXPECT_EQ(Form.TextHeight(), Measured);
}

}  // namespace
