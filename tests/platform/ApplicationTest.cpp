// The application object: the one dispatch point of handlers, the default error display, the title.

#include "Application.h"
#include "ErrorDisplay.h"
#include "Gui.h"
#include "TestForm.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

TEST(Dispatch, AnErrorInAHandlerGoesToTheErrorDisplayAndTheProgramGoesOn) {
    auto Form = std::make_unique<TTestForm>(Application, WithEveryControl("object Form1: TTestForm\n"
                                                                          "  object Button1: TButton\n"
                                                                          "    Width = 80\n"
                                                                          "    Height = 25\n"
                                                                          "    OnClick = Fail\n"
                                                                          "  end\n"
                                                                          "end\n"));
    Form->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(WidgetOf(*Form)));
    // Twice, because the second round shows that the error of the first left the button and its
    // handler working. Each round has its own answerer, so nothing seen in the first can pass for
    // the second's.
    for (int Time = 1; Time <= 2; ++Time) {
        SCOPED_TRACE(Time);
        // Made before the click: what it saw is read as soon as ClickButton returns, with no wait,
        // so the box has to come and be answered within the click.
        TMessageBoxAnswerer Answerer;
        ClickButton(*Form->Button1);
        ASSERT_TRUE(Answerer.Seen().Seen);
        EXPECT_EQ(Answerer.Seen().Text, "Something went wrong.");
        EXPECT_EQ(Answerer.Seen().Title, QString::fromStdString(Application->Title()));
        EXPECT_EQ(Answerer.Seen().Icon, QMessageBox::Critical);
    }
    WidgetOf(*Form)->close();
}

// A form of the tests' class with every control and nothing else, as CreateForm makes it.
class TPlainTestForm : public TTestForm {
public:
    explicit TPlainTestForm(TComponent* AOwner) : TTestForm(AOwner, WithEveryControl("object Form1: TTestForm\nend\n")) {}
};

// Holds only when the tests before it in the same process left no main form behind, as this one
// does by deleting both of its own.
TEST(Application, TheFirstFormCreatedIsTheMainFormUntilItIsDestroyed) {
    ASSERT_EQ(Application->MainForm(), nullptr);
    TPlainTestForm* First = nullptr;
    TPlainTestForm* Second = nullptr;
    Application->CreateForm(First);
    Application->CreateForm(Second);
    EXPECT_EQ(Application->MainForm(), First);
    // The later form goes first, to show that destroying a form other than the main one leaves the
    // main form as it is.
    delete Second;
    EXPECT_EQ(Application->MainForm(), First);
    // The application, its owner, hears that it goes, and holds no form that is gone.
    delete First;
    EXPECT_EQ(Application->MainForm(), nullptr);
}

// The icon of the program's identity is its windows' icon.
TEST(Application, TheProgramsIconIsItsWindowsIcon) {
    TTestForm Form(Application, WithEveryControl("object Form1: TTestForm\nend\n"));
    const QImage Icon = WidgetOf(Form)->windowIcon().pixmap(QSize(2, 1), 1.0).toImage();
    ASSERT_EQ(Icon.size(), QSize(2, 1));
    EXPECT_EQ(Icon.pixelColor(0, 0), QColor(Qt::white));
    EXPECT_EQ(Icon.pixelColor(1, 0), QColor(Qt::black));
}

// The directory goes, then everything from the first dot on; the first character stays as it is
// and the rest become lower case. So BRIGHT.COLOURS.BIN is cut to BRIGHT and becomes Bright.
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

// The last byte decides, by its place in ASCII: comma and bang come before the full stop and get
// none, while the slash, right after it, gets one. The byte A9 has to count as unsigned; as a
// negative char it would fall before the stop.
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
