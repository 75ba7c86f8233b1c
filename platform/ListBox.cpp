#include "ListBox.h"

#include "qt/ListBoxView.h"

#include <new>
#include <stdexcept>

namespace {
TListBoxView& ViewOf(QWidget* Widget) { return *static_cast<TListBoxView*>(Widget); }
}  // namespace

void TListBoxStrings::Add(std::string_view Text) {
    if (Count() >= FMaxCount) throw EOutOfResources("Unable to insert a line");
    const std::size_t OldSize = FChars.size();
    try {
        FChars.append(Text);
        FEnds.push_back(FChars.size());
    } catch (const std::bad_alloc&) {
        FChars.resize(OldSize);
        throw EOutOfResources("Unable to insert a line");
    } catch (const std::length_error&) {
        FChars.resize(OldSize);
        throw EOutOfResources("Unable to insert a line");
    }
    FOwner.Appended();
}

std::string_view TListBoxStrings::Get(int Index) const {
    if (Index < 0 || Index >= Count()) TListBox::RaiseIndexError(Index);
    const std::size_t Index_ = static_cast<std::size_t>(Index);
    const std::size_t Begin = Index_ == 0 ? 0 : FEnds[Index_ - 1];
    return std::string_view(FChars).substr(Begin, FEnds[Index_] - Begin);
}

TListBox::TListBox(TComponent* AOwner)
    : TControl(AOwner, nullptr), FItems(std::make_unique<TListBoxStrings>(*this)), Items(FItems.get()) {
    FWidget = new TListBoxView(*this);
    Property("ItemHeight", &TListBox::SetItemHeight, ReadInteger);
    Event("OnClick", OnClick);
}

TListBox::~TListBox() = default;

void TListBox::RaiseIndexError(int Index) {
    throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
}

void TListBox::SetItemIndex(int Index) {
    if (Index < -1 || Index >= Items->Count()) RaiseIndexError(Index);
    if (Index == FItemIndex) return;
    const int Old = FItemIndex;
    FItemIndex = Index;
    ViewOf(FWidget).SelectionChanged(Old, Index);
}

void TListBox::UserSelect(int Index) {
    if (Index == FItemIndex) return;
    SetItemIndex(Index);
    Dispatch(OnClick);
}

void TListBox::SetItemHeight(int Value) {
    if (Value <= 0) throw EPropertyError("item height must be positive");
    FItemHeight = Value;
    ViewOf(FWidget).ItemHeightChanged();
}

void TListBox::ScaleBy(int M, int D) {
    TControl::ScaleBy(M, D);
    SetItemHeight(std::max(1, (FItemHeight * M + D / 2) / D));
}

void TListBox::Appended() { ViewOf(FWidget).Appended(); }
