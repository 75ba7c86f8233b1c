#pragma once

#include <string>
#include <string_view>

// An ordered list of texts.
class TStrings {
public:
    virtual ~TStrings() = default;

    // Appends Text as the last entry; raises EOutOfResources "Unable to insert a line" when the
    // list cannot take it, and then holds what it held before.
    virtual void Add(std::string_view Text) = 0;
    virtual int Count() const = 0;
    // The text of entry Index exactly as it was added; raises EListError outside the list.
    virtual std::string_view Get(int Index) const = 0;
};
