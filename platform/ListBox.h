#pragma once

#include "Color.h"
#include "Control.h"
#include "ListBoxModel.h"
#include "Strings.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

class TListBox;

// Raises EListError "List index out of bounds (<Index>)".
[[noreturn]] void RaiseListIndexError(int Index);

// The entries of a list box: one block of characters and the end of each entry in it, about
// seventeen bytes an entry for the texts of colours.
class TListBoxStrings final : public TStrings {
public:
    explicit TListBoxStrings(TListBox& Owner) : FOwner(Owner) {}

    void Add(std::string_view Text) override;
    int Count() const override { return static_cast<int>(FEnds.size()); }
    std::string_view Get(int Index) const override {
        if (Index < 0 || Index >= Count()) RaiseListIndexError(Index);
        const auto At = static_cast<std::size_t>(Index);
        const std::size_t Begin = At == 0 ? 0 : FEnds[At - 1];
        return std::string_view(FChars).substr(Begin, FEnds[At] - Begin);
    }

    // The first entry from From on, wrapping round at the end, whose text begins with Prefix when
    // ASCII letters are compared without case; -1 when none does.
    int FindPrefix(std::string_view Prefix, int From) const;

    // The length of the longest entry, in bytes.
    std::size_t LongestLength() const { return FLongest; }

    // The most entries the list takes. Lower only to exercise a full list.
    int MaxCount() const { return FMaxCount; }
    void SetMaxCount(int Value) { FMaxCount = Value; }

private:
    TListBox& FOwner;
    std::string FChars;
    std::vector<std::uint64_t> FEnds;
    std::size_t FLongest = 0;
    int FMaxCount = std::numeric_limits<int>::max();
};

// A list of texts with at most one selected entry, drawn one line an entry.
class TListBox : public TListBoxModel, public TControl {
    std::unique_ptr<TListBoxStrings> FItems;  // declared first: Items points into it

public:
    explicit TListBox(TComponent* AOwner);
    ~TListBox() override;

    TListBoxStrings* const Items;

    // The selected entry, or -1 when none is.
    int ItemIndex() const override { return FItemIndex; }
    // Selects Index (or nothing, for -1) without raising OnClick.
    void SetItemIndex(int Index);
    // Selects Index as the user does, by mouse, key or assistive technology: a change of the
    // selection raises OnClick.
    void SelectAsUser(int Index) override;
    // Whether entry Index is the selected one; raises EListError outside the list.
    bool Selected(int Index) const {
        if (Index < 0 || Index >= Items->Count()) RaiseListIndexError(Index);
        return Index == FItemIndex;
    }

    // The colour of the list's background; its entries are drawn in the font's colour.
    TColor Color() const override { return FColor; }
    void SetColor(TColor Value);

    int ItemHeight() const override { return FItemHeight; }
    void SetItemHeight(int Value);

    // Raised after each change of the selection that the user makes.
    TNotifyEvent OnClick;

    const TFont& Font() const override { return TControl::Font(); }

    void ScaleBy(int M, int D) override;

private:
    friend class TListBoxStrings;
    void Appended();

    // What its view and assistive technology read.
    int ItemCount() const override { return Items->Count(); }
    std::string_view ItemText(int Index) const override { return Items->Get(Index); }
    std::size_t LongestItem() const override { return Items->LongestLength(); }
    int FindItem(std::string_view Prefix, int From) const override { return Items->FindPrefix(Prefix, From); }

    int FItemIndex = -1;
    TColor FColor = clWindow;
    int FItemHeight = 13;
};
