#pragma once

// The ranges of the values that a form description may give, each with its reason once. A value
// outside its range is a read error that names the place and the range.

#include <cstddef>

// A control's position, relative to its parent, and its size. A window larger than the largest
// screens or placed beyond them has no use, and within these every rectangle, sum of a position
// and a size, scaled size and backing store of the library stays well inside int.
inline constexpr int MinPosition = -16384;
inline constexpr int MaxPosition = 16384;
inline constexpr int MaxSize = 8192;

// The largest font height and stored text height, in pixels: the font's pixel size, and the
// divisor of scaling to the font.
inline constexpr int MaxFontHeight = 1000;

// The resolution that the form was designed at, in dots per inch.
inline constexpr int MinPixelsPerInch = 1;
inline constexpr int MaxPixelsPerInch = 10000;

// The longest text of a string property (a caption, a font's name): more than any window, button
// or panel shows, and short enough that each paint of it and each message that quotes it stay
// quick.
inline constexpr std::size_t MaxTextLength = 1024;

// The longest name of an object, a class, a property or a value: longer than any that a designer
// gives, short enough for every message that names one.
inline constexpr std::size_t MaxNameLength = 255;

// The deepest nesting of objects below the form: controls stand on one another a few levels deep,
// and a description is read one level of the stack a level.
inline constexpr std::size_t MaxObjectDepth = 64;
