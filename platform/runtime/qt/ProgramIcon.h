#pragma once

class QIcon;

// The program's icon, MAINICON, stored with the program as XPM text under :/icons/MAINICON: its
// strings are taken from the text and decoded by Qt's built-in XPM reader, with no guessing of
// the format, no MIME look-up and no image plugin. An empty icon when the text is not a whole
// XPM image.
QIcon ProgramIcon();
