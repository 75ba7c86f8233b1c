#include "Application.h"
#include "Gui.h"
#include "TestForm.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

std::string ReadError(const std::string& Description) {
    try {
        TTestForm Form(Application, Description);
        return "no error";
    } catch (const EReadError& Error) {
        return Error.Message();
    }
}

// Line 4 holds the button's event; each case changes one line of this description.
const std::string Good = "object Form1: TTestForm\n"
                         "  Caption = 'Test'\n"
                         "  object Button1: TButton\n"
                         "    OnClick = Button1Click\n"
                         "  end\n"
                         "end\n";

std::string Replace(std::string Text, const std::string& Old, const std::string& New) {
    Text.replace(Text.find(Old), Old.size(), New);
    return Text;
}

TEST(FormReader, ErrorsNameTheResourceLineColumnObjectAndProperty) {
    const struct {
        const char* Name;
        std::string Description;
        const char* Message;
    } Rows[] = {
        {"unknown property", Replace(Good, "OnClick =", "OnClik ="), "TTestForm:4:5: Button1.OnClik: unknown property"},
        {"unknown handler", Replace(Good, "= Button1Click", "= Button2Click"),
         "TTestForm:4:15: Button1.OnClick: unknown handler 'Button2Click'"},
        {"unknown class", Replace(Good, ": TButton", ": TButon"), "TTestForm:3:19: Button1: unknown class 'TButon'"},
        {"unknown member", Replace(Good, "Button1: TButton", "Button2: TButton"),
         "TTestForm:3:10: Button2: unknown member of TTestForm"},
        {"member of another class", Replace(Good, "Button1: TButton", "Button1: TPanel"),
         "TTestForm:3:19: Button1: the member is not a TPanel"},
        {"value of another kind", Replace(Good, "'Test'", "12"), "TTestForm:2:13: Form1.Caption: expected a string, found an integer"},
        {"unknown colour", Replace(Good, "Caption = 'Test'", "Color = clNoSuchColour"),
         "TTestForm:2:11: Form1.Color: unknown colour 'clNoSuchColour'"},
        {"unknown font style", Replace(Good, "Caption = 'Test'", "Font.Style = [fsBold, fsWide]"),
         "TTestForm:2:16: Form1.Font.Style: unknown font style 'fsWide'"},
        {"unknown boolean", Replace(Good, "Caption = 'Test'", "OldCreateOrder = Maybe"),
         "TTestForm:2:20: Form1.OldCreateOrder: expected True or False, found 'Maybe'"},
        {"another form class", Replace(Good, ": TTestForm", ": TForm2"), "TTestForm:1:15: Form1: class 'TForm2' is not TTestForm"},
        {"a second object of one name",
         Replace(Good, "  end\n", "  end\n  object Button1: TButton\n  end\n"), "TTestForm:6:10: Button1: a second object of this name"},
        {"missing equals sign", Replace(Good, "OnClick =", "OnClick"), "TTestForm:4:13: expected '=', found 'B'"},
        {"string without its end", Replace(Good, "'Test'", "'Test"), "TTestForm:2:13: a string without its closing quote"},
        {"missing end", Replace(Good, "end\n", ""), "TTestForm:6:1: expected a name, found the end of the text"},
        {"text after the end", Good + "object", "TTestForm:7:1: text after the end of the form"},
        {"empty description", "", "TTestForm:1:1: expected a name, found the end of the text"},
    };
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        EXPECT_EQ(ReadError(Row.Description), Row.Message);
    }
}

TEST(FormReader, ReadsEveryKindOfValueAndBindsHandlers) {
    const std::string Description = "object Form1: TTestForm\n"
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
    const std::string Description = "object Form1: TTestForm\n"
                                    "  Left = 10\n"
                                    "  Top = 20\n"
                                    "  Width = 400\n"
                                    "  Height = 300\n"
                                    "  TextHeight = " + std::to_string(2 * Measured) + "\n"
                                    "  object ListBox1: TListBox\n"
                                    "    Left = 40\n"
                                    "    Top = 30\n"
                                    "    Width = 200\n"
                                    "    Height = 100\n"
                                    "    ItemHeight = " + std::to_string(2 * Measured) + "\n"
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

TEST(Dispatch, AnErrorInAHandlerGoesToTheErrorDisplayAndTheProgramGoesOn) {
    auto Form = std::make_unique<TTestForm>(Application, "object Form1: TTestForm\n"
                                                         "  object Button1: TButton\n"
                                                         "    Width = 80\n"
                                                         "    Height = 25\n"
                                                         "    OnClick = Fail\n"
                                                         "  end\n"
                                                         "end\n");
    Form->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(WidgetOf(*Form)));
    for (int Time = 1; Time <= 2; ++Time) {
        SCOPED_TRACE(Time);
        TMessageBoxAnswerer Answerer;
        ClickButton(*Form->Button1);
        ASSERT_TRUE(Answerer.Seen().Seen);
        EXPECT_EQ(Answerer.Seen().Text, "Something went wrong.");
        EXPECT_EQ(Answerer.Seen().Title, QString::fromStdString(Application->Title()));
        EXPECT_EQ(Answerer.Seen().Icon, QMessageBox::Critical);
    }
    WidgetOf(*Form)->close();
}

TEST(Application, TitleComesFromTheExecutablesName) {
    const struct {
        const char* Path;
        const char* Title;
    } Rows[] = {
        {"/usr/bin/brightcolours", "brightcolours"},
        {"/opt/Bright Colours/BrightColours.exe", "Brightcolours"},
        {"BRIGHT.COLOURS.BIN", "Bright"},
        {"relative/dir/x", "x"},
        {"/usr/bin/.hidden", ""},
    };
    for (const auto& Row : Rows) EXPECT_EQ(ApplicationTitleFrom(Row.Path), Row.Title) << Row.Path;
    EXPECT_EQ(Application->Title(), "platform_tests");
}

TEST(Application, ErrorMessagesGetAFullStopWhenTheyEndAfterIt) {
    const struct {
        std::string Message;
        std::string Shown;
    } Rows[] = {
        {"Unable to insert a line", "Unable to insert a line."},
        {"Ends with a stop.", "Ends with a stop."},
        {"Ends with a bang!", "Ends with a bang!"},
        {"Ends with a comma,", "Ends with a comma,"},
        {"Ends with a slash/", "Ends with a slash/."},
        {"Ends with a digit 7", "Ends with a digit 7."},
        {"Ends in a high byte \xC3\xA9", "Ends in a high byte \xC3\xA9."},
        {"", ""},
    };
    for (const auto& Row : Rows) EXPECT_EQ(DisplayMessage(Row.Message), Row.Shown) << Row.Message;
}

}  // namespace
