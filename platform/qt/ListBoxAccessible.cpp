#include "ListBoxAccessible.h"

#include "qt/ListBoxView.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>

#include <list>
#include <unordered_map>

namespace {

// One entry of a list box: a row of a table of one column, with its text as its name and one
// action, which selects it as the user does. It holds its row and asks the list for the rest.
class TListItemAccessible final : public QAccessibleInterface,
                                  public QAccessibleTableCellInterface,
                                  public QAccessibleActionInterface {
public:
    TListItemAccessible(TListBoxView* View, int Row) : FView(View), FRow(Row) {}

    bool isValid() const override { return FView && FRow < FView->RowCount(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return FView ? FView->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(FView.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    void setText(QAccessible::Text, const QString&) override {}

    void* interface_cast(QAccessible::InterfaceType Type) override {
        if (Type == QAccessible::TableCellInterface) return static_cast<QAccessibleTableCellInterface*>(this);
        if (Type == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }

    QString text(QAccessible::Text Kind) const override {
        if (Kind != QAccessible::Name || !isValid()) return {};
        const std::string_view Text = FView->RowText(FRow);
        return QString::fromUtf8(Text.data(), static_cast<qsizetype>(Text.size()));
    }

    // Where the row lies on the screen, in view or not.
    QRect rect() const override {
        if (!isValid()) return {};
        const QRect Rect = FView->RowRect(FRow);
        return {FView->viewport()->mapToGlobal(Rect.topLeft()), Rect.size()};
    }

    QAccessible::State state() const override {
        QAccessible::State State;
        if (!isValid()) {
            State.invalid = true;
            return State;
        }
        State.selectable = true;
        State.focusable = true;
        State.selected = isSelected();
        State.focused = FView->hasFocus() && FView->CaretRow() == FRow;
        const QRect Rect = FView->RowRect(FRow);
        State.offscreen = Rect.bottom() < 0 || Rect.top() >= FView->viewport()->height();
        return State;
    }

    // A cell of the table.
    bool isSelected() const override { return isValid() && FView->SelectedRow() == FRow; }
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return 0; }
    int rowIndex() const override { return FRow; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

    // Toggling an entry selects it, as the user's click does; the one selected entry of a list
    // that selects one cannot be toggled off, as with a click.
    QStringList actionNames() const override { return {toggleAction()}; }
    void doAction(const QString& Name) override {
        if (Name == toggleAction() && isValid()) FView->SelectAsUser(FRow);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<TListBoxView> FView;
    int FRow;
};

// The list itself, a table of one column to assistive technology. Entries are made when asked for,
// and the most recently used of them are kept, so that an entry keeps its identity while a tool
// works with it, and the memory stays the same however many entries a tool has read.
class TListBoxAccessible final : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit TListBoxAccessible(TListBoxView* View) : QAccessibleWidget(View, QAccessible::List) {}

    ~TListBoxAccessible() override {
        for (const auto& [Row, Entry] : FItems) QAccessible::deleteAccessibleInterface(Entry.Id);
    }

    TListBoxView* View() const { return static_cast<TListBoxView*>(widget()); }
    int Count() const { return View()->RowCount(); }
    int Selected() const { return View()->SelectedRow(); }

    void* interface_cast(QAccessible::InterfaceType Type) override {
        if (Type == QAccessible::TableInterface) return static_cast<QAccessibleTableInterface*>(this);
        return QAccessibleWidget::interface_cast(Type);
    }

    int childCount() const override { return Count(); }

    QAccessibleInterface* child(int Index) const override {
        if (Index < 0 || Index >= Count()) return nullptr;
        if (const auto Found = FItems.find(Index); Found != FItems.end()) {
            FRecent.splice(FRecent.begin(), FRecent, Found->second.Recent);
            return QAccessible::accessibleInterface(Found->second.Id);
        }
        if (FItems.size() == KeptEntries) {
            const int Oldest = FRecent.back();
            QAccessible::deleteAccessibleInterface(FItems.at(Oldest).Id);
            FItems.erase(Oldest);
            FRecent.pop_back();
        }
        auto* Item = new TListItemAccessible(View(), Index);
        FRecent.push_front(Index);
        FItems.emplace(Index, TEntry{QAccessible::registerAccessibleInterface(Item), FRecent.begin()});
        return Item;
    }

    int indexOfChild(const QAccessibleInterface* Child) const override {
        if (const auto* Item = dynamic_cast<const TListItemAccessible*>(Child); Item && Item->parent() == this)
            return Item->rowIndex();
        return -1;
    }

    QAccessibleInterface* childAt(int X, int Y) const override {
        const QPoint Point = View()->viewport()->mapFromGlobal(QPoint(X, Y));
        const int Row = View()->RowAt(Point);
        return Row >= 0 ? child(Row) : nullptr;
    }

    QAccessibleInterface* focusChild() const override {
        if (!View()->hasFocus() || Count() == 0) return nullptr;
        return child(View()->CaretRow());
    }

    // The table: one column, a row an entry, at most one selected.
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int Row, int Column) const override { return Column == 0 ? child(Row) : nullptr; }
    int selectedCellCount() const override { return Selected() >= 0 ? 1 : 0; }
    QList<QAccessibleInterface*> selectedCells() const override {
        if (Selected() < 0) return {};
        return {child(Selected())};
    }
    QString columnDescription(int) const override { return {}; }
    QString rowDescription(int) const override { return {}; }
    int selectedColumnCount() const override { return isColumnSelected(0) ? 1 : 0; }
    int selectedRowCount() const override { return Selected() >= 0 ? 1 : 0; }
    int columnCount() const override { return 1; }
    int rowCount() const override { return Count(); }
    QList<int> selectedColumns() const override { return isColumnSelected(0) ? QList<int>{0} : QList<int>{}; }
    QList<int> selectedRows() const override { return Selected() >= 0 ? QList<int>{Selected()} : QList<int>{}; }
    // The column is selected when every row is, which one selected entry makes only of a list of one.
    bool isColumnSelected(int Column) const override { return Column == 0 && Count() == 1 && Selected() == 0; }
    bool isRowSelected(int Row) const override { return Row >= 0 && Row == Selected(); }
    // A tool selects an entry the way the user does: the list's click event runs.
    bool selectRow(int Row) override {
        if (Row < 0 || Row >= Count()) return false;
        View()->SelectAsUser(Row);
        return true;
    }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    // Entries are only ever appended, so every kept entry still stands in its row.
    void modelChange(QAccessibleTableModelChangeEvent*) override {}

private:
    // Enough for every row of any view and for what a screen reader reads around the focus.
    static constexpr std::size_t KeptEntries = 1024;

    struct TEntry {
        QAccessible::Id Id;
        std::list<int>::iterator Recent;
    };
    mutable std::unordered_map<int, TEntry> FItems;
    mutable std::list<int> FRecent;  // rows of the kept entries, the most recently used first
};

QAccessibleInterface* Factory(const QString&, QObject* Object) {
    if (auto* View = dynamic_cast<TListBoxView*>(Object)) return new TListBoxAccessible(View);
    return nullptr;
}

void Send(TListBoxView& View, QAccessible::Event Type, int Row) {
    QAccessibleEvent Event(&View, Type);
    Event.setChild(Row);
    QAccessible::updateAccessibility(&Event);
}

}  // namespace

void InstallListBoxAccessibility() {
    static const bool Installed = [] {
        QAccessible::installFactory(Factory);
        return true;
    }();
    (void)Installed;
}

void NotifySelectionChanged(TListBoxView& View, int Old, int New) {
    // Each entry tells its own selected state, the old one first; the focus, where the list has
    // it, moves with the selection, and a screen reader speaks the entry that takes it.
    if (Old >= 0) Send(View, QAccessible::SelectionRemove, Old);
    if (New >= 0) Send(View, QAccessible::SelectionAdd, New);
    if (View.hasFocus()) NotifyFocus(View);
}

void NotifyFocus(TListBoxView& View) {
    // The entry at the caret takes the focus; an empty list takes it itself.
    Send(View, QAccessible::Focus, View.RowCount() > 0 ? View.CaretRow() : -1);
}

void NotifyRowsInserted(TListBoxView& View, int First, int Last) {
    QAccessibleTableModelChangeEvent Event(&View, QAccessibleTableModelChangeEvent::RowsInserted);
    Event.setFirstRow(First);
    Event.setLastRow(Last);
    QAccessible::updateAccessibility(&Event);
    // The AT-SPI bridge of Qt 6.4 passes no change of a table's rows on; the new last entry,
    // announced as created, tells a screen reader that the list has grown, in one event for the
    // whole run.
    Send(View, QAccessible::ObjectCreated, Last);
}
