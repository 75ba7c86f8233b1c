#include "ListBoxAccessible.h"

#include "ListBoxModel.h"
#include "qt/AccessibleEntries.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QPointer>

#include <chrono>
#include <utility>

namespace {

class TListBoxAccessible;

// One entry of a list box: a row of a table of one column, with its text as its name and one
// action, which selects it as the user does. It holds its row and asks the list for the rest, and
// the view where the row lies.
class TListItemAccessible final : public QAccessibleInterface,
                                  public QAccessibleTableCellInterface,
                                  public QAccessibleActionInterface {
public:
    TListItemAccessible(QAbstractScrollArea* View, TListBoxRows& Rows, const TListBoxAccessible& List, int Row)
        : FView(View), FRows(Rows), FList(List), FRow(Row) {}

    // The rows are the view's own, and go with it.
    bool isValid() const override { return FView && FRow < FRows.List().ItemCount(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return FView ? FView->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(FView.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessible::Role role() const override {
        Used();
        return QAccessible::ListItem;
    }
    void setText(QAccessible::Text, const QString&) override {}

    void* interface_cast(QAccessible::InterfaceType Type) override {
        if (Type == QAccessible::TableCellInterface) return static_cast<QAccessibleTableCellInterface*>(this);
        if (Type == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }

    QString text(QAccessible::Text Kind) const override {
        Used();
        if (Kind != QAccessible::Name || !isValid()) return {};
        const std::string_view Text = FRows.List().ItemText(FRow);
        return QString::fromUtf8(Text.data(), static_cast<qsizetype>(Text.size()));
    }

    // Where the row lies on the screen, in view or not.
    QRect rect() const override {
        if (!isValid()) return {};
        const QRect Rect = FRows.RowRect(FRow);
        return {FView->viewport()->mapToGlobal(Rect.topLeft()), Rect.size()};
    }

    QAccessible::State state() const override {
        Used();
        QAccessible::State State;
        if (!isValid()) {
            State.invalid = true;
            return State;
        }
        State.selectable = true;
        State.focusable = true;
        State.selected = isSelected();
        State.focused = FView->hasFocus() && FRows.CaretRow() == FRow;
        const QRect Rect = FRows.RowRect(FRow);
        State.offscreen = Rect.bottom() < 0 || Rect.top() >= FView->viewport()->height();
        return State;
    }

    // A cell of the table.
    bool isSelected() const override { return isValid() && FRows.List().ItemIndex() == FRow; }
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
        if (Name == toggleAction() && isValid()) FRows.List().SelectAsUser(FRow);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    // A tool asks about the entry.
    void Used() const;

    QPointer<QAbstractScrollArea> FView;
    TListBoxRows& FRows;
    const TListBoxAccessible& FList;
    int FRow;
};

// The list itself, a table of one column to assistive technology. Entries are made when asked for,
// and kept as TAccessibleEntries says, so that an entry keeps its identity while a tool works with
// it or has yet to read an event that names it, and the memory stays bounded however many entries
// the list holds or a tool reads.
class TListBoxAccessible final : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    TListBoxAccessible(QAbstractScrollArea* View, TListBoxRows& Rows)
        : QAccessibleWidget(View, QAccessible::List),
          FRows(Rows),
          FEntries({KeptEntries, MostRetired, RetireAfter},
                   [](TAccessibleEntries::TId Id) { QAccessible::deleteAccessibleInterface(Id); }) {}
    TListBoxAccessible(const TListBoxAccessible&) = delete;
    TListBoxAccessible& operator=(const TListBoxAccessible&) = delete;

    void Used() const { FEntries.Used(); }

    QAbstractScrollArea* View() const { return static_cast<QAbstractScrollArea*>(widget()); }
    int Count() const { return FRows.List().ItemCount(); }
    int Selected() const { return FRows.List().ItemIndex(); }

    void* interface_cast(QAccessible::InterfaceType Type) override {
        if (Type == QAccessible::TableInterface) return static_cast<QAccessibleTableInterface*>(this);
        return QAccessibleWidget::interface_cast(Type);
    }

    int childCount() const override { return Count(); }

    QAccessibleInterface* child(int Index) const override {
        if (Index < 0 || Index >= Count()) return nullptr;
        if (const auto Id = FEntries.Find(Index)) return QAccessible::accessibleInterface(*Id);
        auto* Item = new TListItemAccessible(View(), FRows, *this, Index);
        FEntries.Add(Index, QAccessible::registerAccessibleInterface(Item));
        return Item;
    }

    int indexOfChild(const QAccessibleInterface* Child) const override {
        if (const auto* Item = dynamic_cast<const TListItemAccessible*>(Child); Item && Item->parent() == this)
            return Item->rowIndex();
        return -1;
    }

    QAccessibleInterface* childAt(int X, int Y) const override {
        const QPoint Point = View()->viewport()->mapFromGlobal(QPoint(X, Y));
        const int Row = FRows.RowAt(Point);
        return Row >= 0 ? child(Row) : nullptr;
    }

    QAccessibleInterface* focusChild() const override {
        if (!View()->hasFocus() || Count() == 0) return nullptr;
        return child(FRows.CaretRow());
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
        FRows.List().SelectAsUser(Row);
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
    // A bound should a tool never stop asking, about 4 MB: the entries of nine minutes of a held
    // arrow key.
    static constexpr std::size_t MostRetired = 16384;
    // A screen reader that has asked nothing about the entries for this long has read the events
    // that named them: it speaks each within a fraction of a second.
    static constexpr std::chrono::seconds RetireAfter{10};

    TListBoxRows& FRows;
    mutable TAccessibleEntries FEntries;
};

void TListItemAccessible::Used() const { FList.Used(); }

QAccessibleInterface* Factory(const QString&, QObject* Object) {
    auto* Rows = dynamic_cast<TListBoxRows*>(Object);
    auto* View = qobject_cast<QAbstractScrollArea*>(Object);
    if (Rows && View) return new TListBoxAccessible(View, *Rows);
    return nullptr;
}

// Tells assistive technology of what changes in a list, for as long as the list's view lives:
// an observer of the list of its own, beside the view.
class TListBoxAnnouncer final : public QObject, public TListBoxObserver {
public:
    // The list is kept apart from the rows: the view, whose rows they are, has gone by the time
    // its children, this among them, go.
    TListBoxAnnouncer(QAbstractScrollArea& View, TListBoxRows& Rows)
        : QObject(&View), FView(View), FRows(Rows), FList(Rows.List()) {
        FList.AddObserver(*this);
        FView.installEventFilter(this);
    }
    ~TListBoxAnnouncer() override { FList.RemoveObserver(*this); }
    TListBoxAnnouncer(const TListBoxAnnouncer&) = delete;
    TListBoxAnnouncer& operator=(const TListBoxAnnouncer&) = delete;

    // A run of appends within one handler is told once, when the handler has finished.
    void Appended(int Index) override {
        if (FFirstUnannounced >= 0 || !QAccessible::isActive()) return;
        FFirstUnannounced = Index;
        QMetaObject::invokeMethod(this, &TListBoxAnnouncer::AnnounceAppended, Qt::QueuedConnection);
    }

    // Each entry tells its own selected state, the old one first; the focus, where the list has
    // it, moves with the selection, and a screen reader speaks the entry that takes it. The rows
    // appended so far are told before their selection.
    void SelectionChanged(int Old, int New) override {
        if (!QAccessible::isActive()) return;
        AnnounceAppended();
        if (Old >= 0) Send(QAccessible::SelectionRemove, Old);
        if (New >= 0) Send(QAccessible::SelectionAdd, New);
        if (FView.hasFocus()) AnnounceFocus();
    }

protected:
    bool eventFilter(QObject*, QEvent* Event) override {
        if (Event->type() == QEvent::FocusIn && QAccessible::isActive()) AnnounceFocus();
        return false;
    }

private:
    void AnnounceAppended() {
        if (FFirstUnannounced < 0) return;
        const int First = std::exchange(FFirstUnannounced, -1);
        if (!QAccessible::isActive()) return;
        QAccessibleTableModelChangeEvent Event(&FView, QAccessibleTableModelChangeEvent::RowsInserted);
        Event.setFirstRow(First);
        Event.setLastRow(FList.ItemCount() - 1);
        QAccessible::updateAccessibility(&Event);
        // The AT-SPI bridge (Qt 6.4, 6.8 and 6.11) passes no change of a table's rows on; the new last entry,
        // announced as created, tells a screen reader that the list has grown, in one event for
        // the whole run.
        Send(QAccessible::ObjectCreated, FList.ItemCount() - 1);
    }

    // The entry at the caret takes the focus; an empty list takes it itself.
    void AnnounceFocus() { Send(QAccessible::Focus, FList.ItemCount() > 0 ? FRows.CaretRow() : -1); }

    void Send(QAccessible::Event Type, int Row) {
        QAccessibleEvent Event(&FView, Type);
        Event.setChild(Row);
        QAccessible::updateAccessibility(&Event);
    }

    QAbstractScrollArea& FView;
    TListBoxRows& FRows;
    TListBoxModel& FList;
    int FFirstUnannounced = -1;  // the first appended entry not yet told of
};

}  // namespace

void MakeListBoxAccessible(QAbstractScrollArea& View, TListBoxRows& Rows) {
    static const bool Installed = [] {
        QAccessible::installFactory(Factory);
        return true;
    }();
    (void)Installed;
    new TListBoxAnnouncer(View, Rows);  // a child of the view, and goes with it
}
