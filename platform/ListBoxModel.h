#pragma once

#include "Color.h"
#include "Font.h"
#include "Observers.h"

#include <cstddef>
#include <string_view>

// What a list box tells the objects that show it, after each change of what they show. Each
// notification does nothing unless an observer needs it.
class TListBoxObserver {
public:
    // Index, the last entry, was appended.
    virtual void Appended(int /*Index*/) {}
    // The selection moved from Old to New; either may be -1, for no entry.
    virtual void SelectionChanged(int /*Old*/, int /*New*/) {}
    virtual void ItemHeightChanged() {}
    virtual void ColorChanged() {}

protected:
    ~TListBoxObserver() = default;
};

// What the objects that show a list box read of it, and the one act of the user that they hand
// back to it.
class TListBoxModel : public TObservers<TListBoxObserver> {
public:
    virtual int ItemCount() const = 0;
    // The text of entry Index; raises EListError outside the list.
    virtual std::string_view ItemText(int Index) const = 0;
    // The length of the longest entry, in bytes.
    virtual std::size_t LongestItem() const = 0;
    // The first entry from From on, wrapping round at the end, whose text begins with Prefix when
    // ASCII letters are compared without case; -1 when none does.
    virtual int FindItem(std::string_view Prefix, int From) const = 0;
    // The selected entry, or -1.
    virtual int ItemIndex() const = 0;
    virtual int ItemHeight() const = 0;
    // The background's colour; the entries are drawn in the font's colour.
    virtual TColor Color() const = 0;
    virtual const TFont& Font() const = 0;

    // Selects Index as the user does, by mouse, key or assistive technology.
    virtual void SelectAsUser(int Index) = 0;

protected:
    TListBoxModel() = default;
    ~TListBoxModel() = default;
};
