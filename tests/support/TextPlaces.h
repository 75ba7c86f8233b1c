#pragma once

#include "Errors.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

// Whether Place lies inside Text, a form description, or just after its last character; places
// count from the first character after a byte order mark.
inline bool IsInside(TTextPlace Place, std::string_view Text) {
    if (Text.starts_with("\xEF\xBB\xBF")) Text.remove_prefix(3);
    int Line = 1;
    std::size_t LineStart = 0;
    for (std::size_t At = 0; At < Text.size() && Line < Place.Line; ++At)
        if (Text[At] == '\n') {
            ++Line;
            LineStart = At + 1;
        }
    if (Line != Place.Line || Place.Column < 1) return false;
    const std::size_t LineEnd = std::min(Text.find('\n', LineStart), Text.size());
    return static_cast<std::size_t>(Place.Column) <= LineEnd - LineStart + 1;
}
