#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A D-Bus peer that takes a connection and then does not answer as a bus does holds the window
// system's start for ever: libdbus, under Qt's D-Bus and its accessibility bridge, waits for the
// peer's authentication and for the answer to its Hello without a bound. So the session's buses
// are asked first, through libsystemd's sd-bus, which speaks the protocol without waiting itself,
// with one deadline for the whole question.

// What asking a bus found.
enum class TBusAnswer {
    Answers,  // it authenticated the program and answered its Hello, as a bus does
    Absent,   // nothing takes the connection there: the window system finds that out at once itself
    Faulty,   // it took the connection, and gave no well-formed answer in time
};

// Asks the bus at Address (a D-Bus address) to authenticate the program and to answer its Hello,
// within Limit.
TBusAnswer AskBus(std::string_view Address, std::chrono::milliseconds Limit);

// What the question of the session's buses found.
struct TSessionBuses {
    std::vector<std::string> GivenUp;  // a line for each bus given up, for standard error
    // Whether the window system's accessibility bridge may look for the accessibility bus on the
    // X11 display: accessibility is switched on, or the session bus could not tell.
    bool AccessibilityMayBeOn = true;
};

// When the session bus (DBUS_SESSION_BUS_ADDRESS) or the accessibility bus does not answer as a
// bus does within BusAnswerLimit in all, the program starts without it (and so without assistive
// technology): its variable then names an address of no transport, which fails at once. The
// accessibility bus is looked for where the window system's accessibility bridge looks for it
// before any window system exists: AT_SPI_BUS_ADDRESS, then the session bus, which hands it out
// once accessibility is switched on. Neither a bus nor the accessibility bus is started for the
// question.
TSessionBuses GiveUpSilentBuses();

// When the accessibility bus at Address, which the X11 display names, does not answer within
// BusAnswerLimit, the program starts without it, as GiveUpSilentBuses does, and gives the line for
// standard error; BeforeGivingUp runs first, while the environment is still as it was (the threads
// that read it are to be ended there).
std::optional<std::string> GiveUpSilentAccessibilityBus(const std::string& Address, const std::function<void()>& BeforeGivingUp);
