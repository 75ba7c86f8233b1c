#include "ListBoxAccessible.h"

#include "ListBox.h"
#include "qt/ListBoxView.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>

#include <unordered_map>

namespace {

class TListBoxAccessible;

// One entry of a list box. It holds its row and asks the list for everything else.
class TListItemAccessible final : public QAccessibleInterface {
public:
    TListItemAccessible(TListBoxView* View, int Row) : FView(View), FRow(Row) {}

    bool isValid() const override { return FView && FRow < FView->ListBox().Items->Count(); }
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

    QString text(QAccessible::Text Kind) const override {
        if (Kind != QAccessible::Name || !isValid()) return {};
        const std::string_view Text = FView->ListBox().Items->Get(FRow);
        return QString::fromUtf8(Text.data(), static_cast<qsizetype>(Text.size()));
    }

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
        State.selected = FView->ListBox().ItemIndex() == FRow;
        State.focused = FView->hasFocus() && FView->CaretRow() == FRow;
        const QRect Rect = FView->RowRect(FRow);
        State.offscreen = Rect.bottom() < 0 || Rect.top() >= FView->viewport()->height();
        return State;
    }

    int Row() const { return FRow; }

private:
    QPointer<TListBoxView> FView;
    int FRow;
};

// The list itself. Entries are made when asked for and kept until the list goes, so that each
// row has one interface for as long as the list lives.
class TListBoxAccessible final : public QAccessibleWidget {
public:
    explicit TListBoxAccessible(TListBoxView* View) : QAccessibleWidget(View, QAccessible::List) {}

    ~TListBoxAccessible() override {
        for (const auto& [Row, Id] : FItems) QAccessible::deleteAccessibleInterface(Id);
    }

    TListBoxView* View() const { return static_cast<TListBoxView*>(widget()); }

    int childCount() const override { return View()->ListBox().Items->Count(); }

    QAccessibleInterface* child(int Index) const override {
        if (Index < 0 || Index >= childCount()) return nullptr;
        if (const auto Found = FItems.find(Index); Found != FItems.end()) return QAccessible::accessibleInterface(Found->second);
        auto* Item = new TListItemAccessible(View(), Index);
        FItems.emplace(Index, QAccessible::registerAccessibleInterface(Item));
        return Item;
    }

    int indexOfChild(const QAccessibleInterface* Child) const override {
        if (const auto* Item = dynamic_cast<const TListItemAccessible*>(Child); Item && Item->parent() == this)
            return Item->Row();
        return -1;
    }

    QAccessibleInterface* childAt(int X, int Y) const override {
        const QPoint Point = View()->viewport()->mapFromGlobal(QPoint(X, Y));
        const int Row = View()->RowAt(Point);
        return Row >= 0 ? child(Row) : nullptr;
    }

    QAccessibleInterface* focusChild() const override {
        if (!View()->hasFocus() || childCount() == 0) return nullptr;
        return child(View()->CaretRow());
    }

private:
    mutable std::unordered_map<int, QAccessible::Id> FItems;
};

QAccessibleInterface* Factory(const QString&, QObject* Object) {
    if (auto* View = dynamic_cast<TListBoxView*>(Object)) return new TListBoxAccessible(View);
    return nullptr;
}

}  // namespace

void InstallListBoxAccessibility() {
    static const bool Installed = [] {
        QAccessible::installFactory(Factory);
        return true;
    }();
    (void)Installed;
}

void NotifySelectionChanged(TListBoxView& View, int Row) {
    QAccessibleEvent Event(&View, QAccessible::Selection);
    Event.setChild(Row);
    QAccessible::updateAccessibility(&Event);
}

void NotifyFocus(TListBoxView& View) {
    QAccessibleEvent Event(&View, QAccessible::Focus);
    Event.setChild(View.CaretRow());
    QAccessible::updateAccessibility(&Event);
}
