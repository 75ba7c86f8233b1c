#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

// A D-Bus peer that accepts a connection and never answers holds the window system's start for
// ever: libdbus waits for the peer's greeting without a time limit, and the accessibility bridge
// waits for libdbus. The session's buses are asked once, briefly, before the window system
// starts.

// Whether the bus at Address (its first entry, of the unix transport with a path= or abstract=)
// accepts a connection and then says nothing within Limit. A bus that refuses, or is not there, is
// not silent: the window system finds that out at once itself. Other transports are not tried.
bool BusIsSilent(std::string_view Address, std::chrono::milliseconds Limit);

// For the session bus (DBUS_SESSION_BUS_ADDRESS) and the accessibility bus (AT_SPI_BUS_ADDRESS):
// when the one named is silent for a second, the program starts without it (and so without
// assistive technology). Gives a line for each bus given up, for standard error.
std::vector<std::string> GiveUpSilentBuses();
