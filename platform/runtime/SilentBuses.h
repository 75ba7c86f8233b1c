#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A D-Bus peer that accepts a connection and never answers holds the window system's start for
// ever: libdbus waits for the peer's greeting, and for the answer to its Hello, without a time
// limit, and the accessibility bridge waits for libdbus. The session's buses are asked once,
// briefly, before the window system starts.

// Whether the bus at Address (its first entry, of the unix transport with a path= or abstract=)
// accepts a connection and then says nothing within Limit, to the first words of a client or,
// once it has authenticated the program, to its Hello. A bus that refuses, or is not there, is
// not silent: the window system finds that out at once itself. Other transports are not tried.
bool BusIsSilent(std::string_view Address, std::chrono::milliseconds Limit);

// When the session bus (DBUS_SESSION_BUS_ADDRESS) or the accessibility bus is silent for a
// second, the program starts without it (and so without assistive technology). A bus counts as
// silent when it takes the connection and says nothing, or authenticates the program and then
// does not answer its Hello. The accessibility bus is looked for here where the window system's
// accessibility bridge looks for it before any window system exists: AT_SPI_BUS_ADDRESS, then the
// session bus, which hands it out once accessibility is switched on; the X11 display's root window
// is asked once the window system has started (GiveUpSilentAccessibilityBus). Gives a line for
// each bus given up, for standard error.
std::vector<std::string> GiveUpSilentBuses();

// When the accessibility bus at Address is silent for a second, the program starts without it, as
// GiveUpSilentBuses does, and gives the line for standard error; BeforeGivingUp runs first, while
// the environment is still as it was (the threads that read it are to be ended there). Asked when
// no AT_SPI_BUS_ADDRESS has named the bus.
std::optional<std::string> GiveUpSilentAccessibilityBus(const std::string& Address, const std::function<void()>& BeforeGivingUp);
