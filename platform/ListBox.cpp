/*
 * Keeps a list's texts in one character block with an end offset for each entry, alongside the
 * selection, colours and row height that the control stores. A change is stored first and then
 * announced to the observers, so that what they read back is already the new state. An added text
 * travels from the strings to their owning list box, which passes on the new entry's index.
 */
#include "ListBox.h"

#include "Errors.h"

#include "qt/ListBoxView.h"

#include <algorithm>
#include <new>
#include <stdexcept>

void TListBoxStrings::Add(std::string_view Text) {
    if (Count() >= FMaxCount) throw EOutOfResources("Unable to insert a line");
    const std::size_t OldSize = FChars.size();
    try {
        FChars.append(Text);
        FEnds.push_back(FChars.size());
        FLongest = std::max(FLongest, Text.size());
    } catch (const std::bad_alloc&) {
        // The append may have succeeded before the offset failed. Left there, the stray characters
        // would join the next entry: after "ab", a failed "cd" and then "e" would read as "cde".
        FChars.resize(OldSize);
        throw EOutOfResources("Unable to insert a line");
    } catch (const std::length_error&) {
        FChars.resize(OldSize);
        throw EOutOfResources("Unable to insert a line");
    }
    FOwner.Appended();
}

namespace {
char UpperAscii(char C) { return C >= 'a' && C <= 'z' ? static_cast<char>(C - 'a' + 'A') : C; }
}  // namespace

int TListBoxStrings::FindPrefix(std::string_view Prefix, int From) const {
    const int N = Count();
    if (N == 0) return -1;
    if (Prefix.empty()) return From % N;
    const char First = UpperAscii(Prefix.front());
    // Reads the one block of characters from entry to entry; most entries differ in their first byte.
    auto Matches = [&](std::size_t Row) {
        const std::size_t Begin = Row == 0 ? 0 : FEnds[Row - 1];
        // The length test comes first, so an empty entry is rejected before its first byte is read
        // and no match runs on into the next entry.
        if (FEnds[Row] - Begin < Prefix.size() || UpperAscii(FChars[Begin]) != First) return false;
        for (std::size_t I = 1; I < Prefix.size(); ++I)
            if (UpperAscii(FChars[Begin + I]) != UpperAscii(Prefix[I])) return false;
        return true;
    };
    // From must not be negative, but may pass the end: with 3 entries, 3 starts at entry 0.
    const auto Start = static_cast<std::size_t>(From % N);
    for (std::size_t Row = Start; Row < FEnds.size(); ++Row)
        if (Matches(Row)) return static_cast<int>(Row);
    for (std::size_t Row = 0; Row < Start; ++Row)
        if (Matches(Row)) return static_cast<int>(Row);
    return -1;
}

TListBox::TListBox(TComponent* AOwner) : TControl(AOwner), FItems(std::make_unique<TListBoxStrings>(*this)), Items(FItems.get()) {
    Realize(new TListBoxView(*this));
    Property("Color", &TListBox::SetColor, ReadColor);
    Property("ItemHeight", &TListBox::SetItemHeight, ReadInteger);
    Event("OnClick", OnClick);
}

TListBox::~TListBox() = default;

void RaiseListIndexError(int Index) { throw EListError("List index out of bounds (" + std::to_string(Index) + ")"); }

void TListBox::SetItemIndex(int Index) {
    if (Index < -1 || Index >= Items->Count()) RaiseListIndexError(Index);
    if (Index == FItemIndex) return;
    const int Old = FItemIndex;
    FItemIndex = Index;
    Notify(&TListBoxObserver::SelectionChanged, Old, Index);
}

void TListBox::SelectAsUser(int Index) {
    // Picking the selected entry again raises no OnClick.
    if (Index == FItemIndex) return;
    SetItemIndex(Index);
    Dispatch(OnClick);
}

void TListBox::SetColor(TColor Value) {
    FColor = Value;
    Notify(&TListBoxObserver::ColorChanged);
}

void TListBox::SetItemHeight(int Value) {
    FItemHeight = CheckRange(Value, 1, MaxSize);
    Notify(&TListBoxObserver::ItemHeightChanged);
}

// SetItemHeight refuses 0, hence the floor of 1 on the scaled height.
void TListBox::ScaleBy(int M, int D) {
    TControl::ScaleBy(M, D);
    // A row stays at least one pixel high, however small the font.
    SetItemHeight(std::max(1, Scaled("ItemHeight", FItemHeight, M, D, 0, MaxSize)));
}

void TListBox::Appended() { Notify(&TListBoxObserver::Appended, Items->Count() - 1); }
