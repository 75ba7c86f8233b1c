/*
 * Exercises a list box from the strings it stores to the rows it paints. Each test builds a form,
 * fills the list through Items, then acts on it by code or as the user would, and compares the
 * index, the notices, the scroll bar or the pixels. Tests that need input or painting first show
 * the form and wait until its window is exposed; those of the strings and the observers never show
 * it.
 */
#include "Application.h"
#include "Gui.h"
#include "TestForm.h"
#include "qt/ListBoxView.h"

#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include <string>
#include <vector>

namespace {

// The list, and the form's other controls empty.
const std::string ListOnly = WithEveryControl(
    "object Form1: TTestForm\n"
    "  Width = 200\n"
    "  Height = 200\n"
    "  object ListBox1: TListBox\n"
    "    Width = 100\n"
    "    Height = 100\n"
    "    ItemHeight = 13\n"
    "  end\n"
    "end\n");

TEST(ListBoxStrings, HoldsEveryTextExactlyAsAdded) {
    TTestForm Form(Application, ListOnly);
    TStrings& Items = *Form.ListBox1->Items;
    // The NUL text needs its length, 8, or the string would end at "with". The bytes FF FE are not
    // valid UTF-8, so a store that went through Unicode text and back would change them.
    const std::string Texts[] = {"", "$00C00000", "clSilver", std::string("with\0NUL", 8), "\xFF\xFE", std::string(1000, 'x')};
    for (const auto& Text : Texts) Items.Add(Text);
    // Has to stop the test when it fails: the loop below runs to the list's count and would read
    // past Texts if the list held more.
    ASSERT_EQ(Items.Count(), 6);
    for (int I = 0; I < Items.Count(); ++I) EXPECT_EQ(Items.Get(I), Texts[I]) << I;
}

TEST(ListBoxStrings, IndexesOutsideTheListRaise) {
    TTestForm Form(Application, ListOnly);
    Form.ListBox1->Items->Add("one");
    // With one entry only index 0 is valid, so -1 and 1 are the nearest misses on either side.
    for (const int Index : {-1, 1, 1000}) {
        SCOPED_TRACE(Index);
        try {
            (void)Form.ListBox1->Items->Get(Index);
            // Unlike FAIL, this does not leave the test, so the remaining indexes are still tried.
            ADD_FAILURE() << "no error";
        } catch (const EListError& Error) {
            EXPECT_EQ(Error.Message(), "List index out of bounds (" + std::to_string(Index) + ")");
        }
        EXPECT_THROW((void)Form.ListBox1->Selected(Index), EListError);
    }
}

TEST(ListBoxStrings, AFullListRefusesAndKeepsWhatItHolds) {
    TTestForm Form(Application, ListOnly);
    TListBoxStrings& Items = *Form.ListBox1->Items;
    Items.SetMaxCount(2);
    Items.Add("a");
    Items.Add("b");
    try {
        Items.Add("c");
        FAIL() << "no error";
    } catch (const EOutOfResources& Error) {
        EXPECT_EQ(Error.Message(), "Unable to insert a line");
    }
    ASSERT_EQ(Items.Count(), 2);
    EXPECT_EQ(Items.Get(1), "b");
    // The refusal is not lasting: with room for one more, the same text goes in as entry 2.
    Items.SetMaxCount(3);
    Items.Add("c");
    EXPECT_EQ(Items.Get(2), "c");
    EXPECT_EQ(Items.MaxCount(), 3);
    // The limit belongs to the strings object: a new one over the same list box starts at the
    // default, not at the 3 set above.
    EXPECT_EQ(TListBoxStrings(*Form.ListBox1).MaxCount(), 2147483647);
}

TEST(ListBox, SelectionByCodeRaisesNoClickAndAppendsKeepIt) {
    TTestForm Form(Application, WithEveryControl("object Form1: TTestForm\n"
                                                 "  object ListBox1: TListBox\n"
                                                 "    OnClick = Button1Click\n"
                                                 "  end\n"
                                                 "end\n"));
    for (int I = 0; I < 5; ++I) Form.ListBox1->Items->Add(std::to_string(I));
    // OnClick is wired to the handler that counts in Clicks, so the zero checked below shows that
    // the selection ran no handler.
    Form.ListBox1->SetItemIndex(3);
    Form.ListBox1->Items->Add("5");
    EXPECT_EQ(Form.ListBox1->ItemIndex(), 3);
    EXPECT_TRUE(Form.ListBox1->Selected(3));
    EXPECT_FALSE(Form.ListBox1->Selected(2));
    EXPECT_EQ(Form.Clicks, 0);
    // Six entries make 5 the last valid index, and 6 the first to raise.
    EXPECT_THROW(Form.ListBox1->SetItemIndex(6), EListError);
}

TEST(ListBox, TheViewScrollsToKeepTheSelectionInViewAndTheWheelScrolls) {
    TTestForm Form(Application, WithEveryControl("object Form1: TTestForm\n"
                                                 "  Width = 300\n"
                                                 "  Height = 300\n"
                                                 "  object ListBox1: TListBox\n"
                                                 "    Width = 100\n"
                                                 "    Height = 134\n"
                                                 "    ItemHeight = 13\n"
                                                 "  end\n"
                                                 "end\n"));
    Form.Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(WidgetOf(Form)));
    // Every entry is empty but the one that the wheel brings to the top.
    const int Marked = QApplication::wheelScrollLines();
    // The mark sits as many rows down as one wheel notch scrolls, so a single notch from the top
    // brings it to the first row, whatever the desktop's setting.
    for (int I = 0; I < 1000; ++I) Form.ListBox1->Items->Add(I == Marked ? "MMMMMMMM" : "");
    auto* Area = static_cast<QAbstractScrollArea*>(WidgetOf(*Form.ListBox1));
    QScrollBar* Scroll = Area->verticalScrollBar();
    // Whole rows only: a viewport 132 pixels high gives 10, and the last of 1000 entries is then
    // in view with row 990 at the top.
    const int Rows = Area->viewport()->height() / 13;
    // Selected by code in the same turn as the appends, the last entry still comes into view.
    Form.ListBox1->SetItemIndex(999);
    EXPECT_EQ(Scroll->value(), 1000 - Rows);
    // The position is right at once, but the bar shows only after events have run, hence the wait.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Scroll->isVisible(); }));
    EXPECT_EQ(Scroll->maximum(), 1000 - Rows);
    WidgetOf(*Form.ListBox1)->setFocus();
    PressKey(*Form.ListBox1, Qt::Key_End);
    EXPECT_EQ(Scroll->value(), 1000 - Rows);
    PressKey(*Form.ListBox1, Qt::Key_Home);
    EXPECT_EQ(Scroll->value(), 0);
    // An angle of -120 is one notch towards the user. Home has just put the list at 0, so the bar,
    // which counts in rows, should land on Marked.
    QWheelEvent Wheel(QPointF(10, 10), Area->viewport()->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(Area->viewport(), &Wheel);
    EXPECT_EQ(Scroll->value(), Marked);
    // The painted rows follow the scrolling: the top row now shows the marked entry, the next one
    // nothing.
    const QImage Image = Area->viewport()->grab().toImage();
    // Looks for a dark pixel in the row's 13 logical pixels of height, which takes the list's
    // background to be light. The selected entry 0 has scrolled out by now, so its highlight
    // cannot pass for text.
    auto TextIn = [&](int Row) {
        const qreal Ratio = Image.devicePixelRatio();
        for (int Y = Row * 13; Y < (Row + 1) * 13; ++Y)
            for (int X = 0; X < 60; ++X)
                if (Image.pixelColor(static_cast<int>(X * Ratio), static_cast<int>(Y * Ratio)).lightness() < 128) return true;
        return false;
    };
    EXPECT_TRUE(TextIn(0));
    EXPECT_FALSE(TextIn(1));
    WidgetOf(Form)->close();
}

// A stock list's scroll bar offers Qt's menu on a right click (Scroll here, Top, Bottom, ...); the
// program shows no menu of its own.
TEST(ListBox, ARightClickOnTheScrollBarOpensNoMenu) {
    TTestForm Form(Application, ListOnly);
    for (int I = 0; I < 100; ++I) Form.ListBox1->Items->Add("entry");
    Form.Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(WidgetOf(Form)));
    QScrollBar* Scroll = static_cast<QAbstractScrollArea*>(WidgetOf(*Form.ListBox1))->verticalScrollBar();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Scroll->isVisible(); }));
    // A menu that opens runs its own loop until it is closed: the timer closes it and tells.
    std::string Opened;
    QTimer::singleShot(300, [&] {
        if (QWidget* Popup = QApplication::activePopupWidget()) {
            Opened = Popup->metaObject()->className();
            Popup->close();
        }
    });
    const QPoint Middle = Scroll->rect().center();
    QTest::mousePress(Scroll, Qt::RightButton, {}, Middle);
    QTest::mouseRelease(Scroll, Qt::RightButton, {}, Middle);
    // Qt asks for a context menu with an event of its own, so it is sent by hand after the press
    // and the release.
    QContextMenuEvent Request(QContextMenuEvent::Mouse, Middle, Scroll->mapToGlobal(Middle));
    QApplication::sendEvent(Scroll, &Request);
    // Longer than the timer's 300 ms: the timer must have fired before Opened is read, and before
    // the locals that its lambda refers to are gone.
    QTest::qWait(400);
    EXPECT_EQ(Opened, "") << "a menu opened";
    WidgetOf(Form)->close();
}

TEST(ListBox, TheSelectedRowIsHighlightedAndTheOthersKeepTheListBackground) {
    TTestForm Form(Application, ListOnly);
    Form.Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(WidgetOf(Form)));
    for (int I = 0; I < 3; ++I) Form.ListBox1->Items->Add("entry");
    ClickEntry(*Form.ListBox1, 1);
    WidgetOf(*Form.ListBox1)->clearFocus();  // the focus mark, drawn over the row, is not this test's
    const QImage Image = Viewport(*Form.ListBox1)->grab().toImage();
    const qreal Ratio = Image.devicePixelRatio();
    // Takes logical coordinates. The checks below read at 90 of the list's 100 pixels, right of
    // the short text, and 6 pixels into a row, so they meet background only.
    auto At = [&](int X, int Y) { return Image.pixelColor(static_cast<int>(X * Ratio), static_cast<int>(Y * Ratio)); };
    const QPalette& Colors = WidgetOf(*Form.ListBox1)->palette();
    EXPECT_EQ(At(90, 13 + 6), Colors.color(QPalette::Highlight));
    EXPECT_EQ(At(90, 6), Colors.color(QPalette::Base));
    EXPECT_EQ(At(90, 2 * 13 + 6), Colors.color(QPalette::Base));
    WidgetOf(Form)->close();
}

}  // namespace

namespace {

// The search begins with the entry at From itself and goes once round. "cl" from 2 passes the lone
// "c", which is shorter than the prefix, and wraps to clSilver at 1. The byte C9 is the capital of
// E9 in Latin-1, yet finds nothing, since only ASCII letters are folded.
TEST(ListBoxStrings, FindPrefixWrapsRoundAndFoldsOnlyAsciiLetters) {
    TTestForm Form(Application, ListOnly);
    TListBoxStrings& Items = *Form.ListBox1->Items;
    for (const char* Text : {"$00C00000", "clSilver", "$00E00000", "c", "\xE9t\xE9"}) Items.Add(Text);
    const struct {
        const char* Name;
        const char* Prefix;
        int From;
        int Found;
    } Rows[] = {
        {"from the start", "$", 0, 0},
        {"from the middle", "$", 1, 2},
        {"wraps round", "$", 3, 0},
        {"any letter case", "CLS", 0, 1},
        {"a prefix longer than an entry", "cl", 2, 1},
        {"the whole text", "$00E00000", 0, 2},
        {"no entry", "z", 0, -1},
        {"a high byte matches itself", "\xE9", 0, 4},
        {"a high byte is not folded", "\xC9", 0, -1},
        {"a start beyond the end wraps", "c", 9, 1},
    };
    for (const auto& Row : Rows) EXPECT_EQ(Items.FindPrefix(Row.Prefix, Row.From), Row.Found) << Row.Name;
}

}  // namespace

namespace {

TEST(ListBox, TheTypeAheadTextEndsOneByteBeyondTheLongestEntry) {
    TTestForm Form(Application, ListOnly);
    Form.Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(WidgetOf(Form)));
    for (const char* Text : {"$00C00000", "clSilver", "$00E0E0E0"}) Form.ListBox1->Items->Add(Text);
    ClickEntry(*Form.ListBox1, 0);
    // Typed in one go: the search goes on across all the keys, and no entry is longer than nine bytes.
    TypeText(*Form.ListBox1, ("clS" + std::string(200, 'x')).c_str());
    const auto* View = WidgetOf<TListBoxView>(*Form.ListBox1);
    // The longest entry has nine bytes, so ten are kept of the 203 typed: "clS" and seven x. A
    // text of ten bytes can match no entry, so further ones could not change the result.
    EXPECT_EQ(View->TypedText(), "clSxxxxxxx");
    // "clS" selected clSilver; the x that followed matched nothing and left the selection there.
    EXPECT_EQ(Form.ListBox1->ItemIndex(), 1);
    WidgetOf(Form)->close();
}

}  // namespace

namespace {

// What a list has told an observer, a line a notice.
class TRecordingObserver final : public TListBoxObserver {
public:
    // Kept in the order heard and compared as a whole, so a missing, extra or misplaced notice
    // fails the test.
    std::vector<std::string> Heard;
    void Appended(int Row) override { Heard.push_back("appended " + std::to_string(Row)); }
    void SelectionChanged(int Old, int New) override {
        Heard.push_back("selection " + std::to_string(Old) + " to " + std::to_string(New));
    }
    void ItemHeightChanged() override { Heard.emplace_back("item height"); }
    void ColorChanged() override { Heard.emplace_back("colour"); }
};

TEST(ListBox, TellsItsObserversOfEachChangeAfterItIsMade) {
    TTestForm Form(Application, ListOnly);
    TListBox& List = *Form.ListBox1;
    TRecordingObserver Observer;
    List.AddObserver(Observer);
    List.Items->Add("a");
    List.Items->Add("b");
    List.SetItemIndex(1);
    List.SetItemIndex(1);  // no change, nothing to tell
    List.SelectAsUser(0);
    // -1 is a valid index here and clears the selection, where other indexes outside the list
    // raise.
    List.SetItemIndex(-1);
    List.SetItemHeight(20);
    List.SetColor(0x000000FF);
    List.Items->SetMaxCount(2);
    EXPECT_THROW(List.Items->Add("c"), EOutOfResources);  // refused: nothing appended
    // The observer is declared after the form and so is destroyed before it; the list must have
    // let go of it by then. The "c" added next does go in, but is not heard.
    List.RemoveObserver(Observer);
    List.Items->SetMaxCount(3);
    List.Items->Add("c");
    EXPECT_EQ(Observer.Heard, (std::vector<std::string>{"appended 0", "appended 1", "selection -1 to 1", "selection 1 to 0",
                                                        "selection 0 to -1", "item height", "colour"}));
}

}  // namespace
