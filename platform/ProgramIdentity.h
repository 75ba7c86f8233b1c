#pragma once

#include <string>

// Who the program is, as the desktop and standard error name it. The program's entry gives it to
// the run-time: the component library knows no program of its own.
struct TProgramIdentity {
    // The name of the process, as the window system and the program's lines on standard error
    // name it: "brightcolours".
    std::string ProcessName;
    // The reverse-DNS name under which the desktop finds the program's entry and icon for its
    // windows: "org.brightcolours.BrightColours".
    std::string ApplicationId;
    // The icon stored with the program under the name MAINICON, its windows' icon: an XPM image, as
    // its lines.
    const char* const* Icon = nullptr;
};
