// What assistive technology sees of a list box: a table of one column, an entry a row.

#include "Application.h"
#include "Gui.h"
#include "TestForm.h"

#include <gtest/gtest.h>

#include <QAccessible>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A list of 20 rows in view, whose clicks the form counts.
class TListForm : public TTestForm {
public:
    // Twenty rows of 13 pixels take 260 of the list's height of 264. The list shares the handler
    // Button1Click with the button, so Clicks counts the selections made in the list.
    explicit TListForm(TComponent* AOwner)
        : TTestForm(AOwner, WithEveryControl("object Form1: TTestForm\n"
                                             "  Width = 300\n"
                                             "  Height = 400\n"
                                             "  object ListBox1: TListBox\n"
                                             "    Width = 120\n"
                                             "    Height = 264\n"
                                             "    ItemHeight = 13\n"
                                             "    OnClick = Button1Click\n"
                                             "  end\n"
                                             "end\n")) {}
};
using TShownList = TShownForm<TListForm>;

std::string EntryText(int Row) { return "Entry " + std::to_string(Row); }

void AddEntries(TListBox& ListBox, int Count) {
    // Count is the total wanted, not the number to add. A list of 300 asked for 301 gets the one
    // new entry "Entry 300", and a list that already has enough is left alone.
    for (int Row = ListBox.Items->Count(); Row < Count; ++Row) ListBox.Items->Add(EntryText(Row));
}

// Qt keeps the interface and gives back the same one for the widget; the caller must not delete
// it, and must not use it after the window is gone.
QAccessibleInterface* ListOf(const TShownList& Window) {
    return QAccessible::queryAccessibleInterface(WidgetOf(*Window->ListBox1));
}

TEST(ListBoxAccessible, ExposesTheEntriesTheSelectionAndTheFocus) {
    TShownList Window;
    AddEntries(*Window->ListBox1, 300);
    ClickEntry(*Window->ListBox1, 1);
    QAccessibleInterface* List = ListOf(Window);
    ASSERT_NE(List, nullptr);
    EXPECT_EQ(List->role(), QAccessible::List);
    ASSERT_EQ(List->childCount(), 300);
    // The first and last rows, the selected one and one far out of view: a row need not be painted
    // to have an interface.
    for (const int Row : {0, 1, 222, 299}) {
        SCOPED_TRACE(Row);
        QAccessibleInterface* Item = List->child(Row);
        ASSERT_NE(Item, nullptr);
        EXPECT_EQ(Item->role(), QAccessible::ListItem);
        EXPECT_EQ(Item->text(QAccessible::Name).toStdString(), EntryText(Row));
        EXPECT_EQ(Item->state().selected, Row == 1);
        EXPECT_EQ(Item->state().focused, Row == 1);
        EXPECT_EQ(List->indexOfChild(Item), Row);
        EXPECT_EQ(Item, List->child(Row));  // one interface a row
        EXPECT_EQ(Item->parent(), List);
    }
    // The rows end at 299, and an index beyond them gives null instead of an interface with no
    // entry.
    EXPECT_EQ(List->child(300), nullptr);
    EXPECT_EQ(List->focusChild(), List->child(1));
    const QRect Second = List->child(1)->rect();
    // rect and childAt both work in screen coordinates, so the centre of a row's rectangle must
    // lead back to the same row.
    EXPECT_EQ(List->childAt(Second.center().x(), Second.center().y()), List->child(1));
    PressKey(*Window->ListBox1, Qt::Key_Down);
    // The key moves the selection from row 1 to row 2. The state is asked for anew, so interfaces
    // handed out earlier must not hold on to the old selection.
    EXPECT_TRUE(List->child(2)->state().selected);
    EXPECT_FALSE(List->child(1)->state().selected);
    // Appended entries are there for a tool at once.
    AddEntries(*Window->ListBox1, 301);
    // The interface from before the addition is used on purpose: it must follow the list without a
    // new query.
    EXPECT_EQ(List->childCount(), 301);
    EXPECT_EQ(List->child(300)->text(QAccessible::Name).toStdString(), EntryText(300));
}

// Rows and cells are the same interfaces as the children of the list, so both ways of access give
// equal pointers. Clicks follows the steps: 1 after row 222 is selected, still 1 after the refused
// and repeated calls, and 2 after the action on row 0.
TEST(ListBoxAccessible, IsATableOfOneColumnWhoseRowsAToolSelectsAsTheUserDoes) {
    TShownList Window;
    AddEntries(*Window->ListBox1, 300);
    QAccessibleInterface* List = ListOf(Window);
    QAccessibleTableInterface* Table = List->tableInterface();
    ASSERT_NE(Table, nullptr);
    EXPECT_EQ(Table->rowCount(), 300);
    EXPECT_EQ(Table->columnCount(), 1);
    EXPECT_EQ(Table->cellAt(222, 0), List->child(222));
    // There is no second column, so the cell is null although the row exists.
    EXPECT_EQ(Table->cellAt(222, 1), nullptr);
    EXPECT_EQ(Table->selectedRowCount(), 0);

    // Selecting a row goes the way of the user's selection: the click event runs.
    EXPECT_TRUE(Table->selectRow(222));
    EXPECT_EQ(Window->ListBox1->ItemIndex(), 222);
    EXPECT_EQ(Window->Clicks, 1);
    EXPECT_EQ(Table->selectedRows(), QList<int>{222});
    EXPECT_EQ(Table->selectedCells(), QList<QAccessibleInterface*>{List->child(222)});
    QAccessibleTableCellInterface* Cell = List->child(222)->tableCellInterface();
    ASSERT_NE(Cell, nullptr);
    EXPECT_TRUE(Cell->isSelected());
    EXPECT_EQ(Cell->rowIndex(), 222);
    EXPECT_EQ(Cell->columnIndex(), 0);
    EXPECT_EQ(Cell->table(), List);
    // The one selected entry stays selected, as a click on it leaves it.
    EXPECT_FALSE(Table->unselectRow(222));
    EXPECT_EQ(Window->ListBox1->ItemIndex(), 222);
    // One past the last row: the call reports failure, and the later count shows that no click
    // came of it.
    EXPECT_FALSE(Table->selectRow(300));
    EXPECT_TRUE(Table->selectRow(222));  // the same row again: no change, no click
    EXPECT_EQ(Window->Clicks, 1);

    // Each entry's action selects it the same way.
    QAccessibleActionInterface* Action = List->child(0)->actionInterface();
    ASSERT_NE(Action, nullptr);
    ASSERT_EQ(Action->actionNames(), QStringList{QAccessibleActionInterface::toggleAction()});
    // The action bears Qt's standard name for toggling, but here it selects the entry as selectRow
    // does, with its click event.
    Action->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(Window->ListBox1->ItemIndex(), 0);
    EXPECT_EQ(Window->Clicks, 2);
}

TEST(ListBoxAccessible, EveryRowHasItsOwnPlaceInViewOrNot) {
    TShownList Window;
    AddEntries(*Window->ListBox1, 300);
    QAccessibleInterface* List = ListOf(Window);
    const int Height = Window->ListBox1->ItemHeight();
    const QRect First = List->child(0)->rect();
    // Rows 19 and 20 lie on either side of the lower edge, the last in view and the first beyond
    // it.
    for (const int Row : {1, 19, 20, 100, 299}) {
        SCOPED_TRACE(Row);
        const QRect Rect = List->child(Row)->rect();
        // Places follow from the row number alone, in view or not. With rows 13 pixels high, row
        // 299 lies 3887 pixels below the first.
        EXPECT_EQ(Rect.topLeft(), First.topLeft() + QPoint(0, Row * Height));
        EXPECT_EQ(Rect.size(), First.size());
    }
    EXPECT_FALSE(List->child(0)->state().offscreen);
    EXPECT_TRUE(List->child(299)->state().offscreen);
}

// However many entries a tool reads in one run, the objects that exist stay bounded, the oldest
// going first; the entry that it keeps working with keeps its identity throughout.
TEST(ListBoxAccessible, TheEntriesKeptForToolsStayBoundedHoweverManyAreRead) {
    TShownList Window;
    AddEntries(*Window->ListBox1, 40000);
    QAccessibleInterface* List = ListOf(Window);
    ASSERT_EQ(List->childCount(), 40000);
    QAccessibleInterface* Focused = List->child(5);
    std::vector<QAccessible::Id> Ids;
    for (int Row = 0; Row < List->childCount(); ++Row) {
        Ids.push_back(QAccessible::uniqueId(List->child(Row)));
        ASSERT_EQ(List->child(5), Focused);
    }
    const auto Alive = [&](QAccessible::Id Id) { return QAccessible::accessibleInterface(Id) != nullptr; };
    const auto Kept = std::ranges::count_if(Ids, Alive);
    EXPECT_LE(Kept, 1024 + 16384);
    EXPECT_GE(Kept, 1024);
    EXPECT_FALSE(Alive(Ids[10]));    // among the first read, long gone
    EXPECT_TRUE(Alive(Ids[30000]));  // among the last, a screen reader may still ask about it
    EXPECT_EQ(List->child(39999)->text(QAccessible::Name).toStdString(), EntryText(39999));
}

}  // namespace
