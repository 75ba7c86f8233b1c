#include "SilentBuses.h"

#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace {

// A value of a D-Bus address, whose bytes other than the plain ones are written as %XX.
std::optional<std::string> Unescaped(std::string_view Value) {
    std::string Text;
    for (std::size_t I = 0; I < Value.size(); ++I) {
        if (Value[I] != '%') {
            Text += Value[I];
            continue;
        }
        if (I + 2 >= Value.size()) return std::nullopt;
        const auto Digit = [](char C) {
            if (C >= '0' && C <= '9') return C - '0';
            const char Lower = static_cast<char>(C | 0x20);
            if (Lower >= 'a' && Lower <= 'f') return Lower - 'a' + 10;
            return -1;
        };
        const int High = Digit(Value[I + 1]);
        const int Low = Digit(Value[I + 2]);
        if (High < 0 || Low < 0) return std::nullopt;
        Text += static_cast<char>(High * 16 + Low);
        I += 2;
    }
    return Text;
}

// A socket's address and the length of it that names it.
struct TSocketAddress {
    sockaddr_un Address{};
    socklen_t Length = 0;
};

// The socket address of the first entry of a D-Bus address "unix:path=/run/user/1000/bus,guid=…"
// or "unix:abstract=/tmp/dbus-…"; nothing for another transport.
std::optional<TSocketAddress> SocketOf(std::string_view Address) {
    Address = Address.substr(0, Address.find(';'));
    if (!Address.starts_with("unix:")) return std::nullopt;
    Address.remove_prefix(5);
    while (!Address.empty()) {
        const std::string_view Pair = Address.substr(0, Address.find(','));
        Address.remove_prefix(std::min(Address.size(), Pair.size() + 1));
        const bool Path = Pair.starts_with("path=");
        if (!Path && !Pair.starts_with("abstract=")) continue;
        const std::optional<std::string> Name = Unescaped(Pair.substr(Pair.find('=') + 1));
        TSocketAddress Socket;
        Socket.Address.sun_family = AF_UNIX;
        // A path ends with a NUL byte; an abstract name starts with one, and its length ends it.
        const std::size_t Room = sizeof Socket.Address.sun_path - 1;
        if (!Name || Name->empty() || Name->size() > Room) return std::nullopt;
        std::memcpy(Socket.Address.sun_path + (Path ? 0 : 1), Name->data(), Name->size());
        Socket.Length = static_cast<socklen_t>(Path ? sizeof Socket.Address : offsetof(sockaddr_un, sun_path) + 1 + Name->size());
        return Socket;
    }
    return std::nullopt;
}

}  // namespace

bool BusIsSilent(std::string_view Address, std::chrono::milliseconds Limit) {
    const std::optional<TSocketAddress> Socket = SocketOf(Address);
    if (!Socket) return false;
    const int Fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (Fd < 0) return false;
    // Each step waits at most Limit: a connection to a peer whose queue of connections is full,
    // and the answer.
    const auto Seconds = std::chrono::duration_cast<std::chrono::seconds>(Limit);
    const timeval Timeout{
        static_cast<time_t>(Seconds.count()),
        static_cast<suseconds_t>(std::chrono::duration_cast<std::chrono::microseconds>(Limit - Seconds).count())};
    (void)setsockopt(Fd, SOL_SOCKET, SO_SNDTIMEO, &Timeout, sizeof Timeout);
    (void)setsockopt(Fd, SOL_SOCKET, SO_RCVTIMEO, &Timeout, sizeof Timeout);
    // The greeting of a client that names no way to authenticate: a bus answers it at once with
    // the ways it offers ("REJECTED EXTERNAL").
    constexpr char Greeting[] = "\0AUTH\r\n";
    bool Silent = false;
    if (connect(Fd, reinterpret_cast<const sockaddr*>(&Socket->Address), Socket->Length) != 0) {
        Silent = errno == EAGAIN || errno == EINPROGRESS;
    } else if (send(Fd, Greeting, sizeof Greeting - 1, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof Greeting - 1)) {
        char Answer = 0;
        Silent = recv(Fd, &Answer, 1, 0) < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
    close(Fd);
    return Silent;
}

std::vector<std::string> GiveUpSilentBuses() {
    std::vector<std::string> GivenUp;
    constexpr struct {
        const char* Variable;
        const char* What;
    } Buses[] = {
        {"DBUS_SESSION_BUS_ADDRESS", "the session bus"},
        {"AT_SPI_BUS_ADDRESS", "the accessibility bus"},
    };
    for (const auto& Bus : Buses) {
        const char* Address = std::getenv(Bus.Variable);
        if (!Address || !*Address || !BusIsSilent(Address, std::chrono::seconds(1))) continue;
        GivenUp.push_back(std::string(Bus.What) + " at " + Address +
                          " does not answer; the program starts without it, and without assistive technology.");
        // An address of no transport fails at once, where an empty one would have the bus
        // library look for a bus or launch one.
        setenv(Bus.Variable, "none:", 1);
    }
    return GivenUp;
}
