#include "runtime/SilentBuses.h"

#include "runtime/Bounded.h"
#include "runtime/TimeLimits.h"

#include <dbus/dbus.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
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

// The message that a client sends first once authenticated: org.freedesktop.DBus.Hello, serial 1,
// little-endian, no body.
std::string HelloMessage() {
    std::string Message = {'l', 1, 0, 1};
    const auto Append32 = [&Message](std::uint32_t Value) {
        for (int Byte = 0; Byte < 4; ++Byte) Message += static_cast<char>((Value >> (8 * Byte)) & 0xFF);
    };
    const auto Align = [&Message](std::size_t To) { Message.resize((Message.size() + To - 1) / To * To, '\0'); };
    Append32(0);  // the body's length
    Append32(1);  // the serial
    Append32(0);  // the header fields' length, set below
    constexpr struct {
        char Code, Type;
        const char* Value;
    } Fields[] = {
        {1, 'o', "/org/freedesktop/DBus"}, {2, 's', "org.freedesktop.DBus"}, {3, 's', "Hello"}, {6, 's', "org.freedesktop.DBus"}};
    for (const auto& Field : Fields) {
        Align(8);
        Message += {Field.Code, 1, Field.Type, '\0'};
        const std::string_view Value(Field.Value);
        Append32(static_cast<std::uint32_t>(Value.size()));
        Message += Value;
        Message += '\0';
    }
    const auto FieldsLength = static_cast<std::uint32_t>(Message.size() - 16);
    for (int Byte = 0; Byte < 4; ++Byte)
        Message[12 + static_cast<std::size_t>(Byte)] = static_cast<char>((FieldsLength >> (8 * Byte)) & 0xFF);
    Align(8);
    return Message;
}

// What came of a step of the probe.
enum class TAnswer { Answered, Silent, Refused };

// Waits for the peer's next line, each read at most the socket's time limit; the line without its
// end in Line.
TAnswer ReadLine(int Fd, std::string& Line) {
    Line.clear();
    char Byte = 0;
    while (Line.size() < 4096) {
        const ssize_t Count = recv(Fd, &Byte, 1, 0);
        if (Count < 0 && errno == EINTR) continue;
        if (Count < 0) return errno == EAGAIN || errno == EWOULDBLOCK ? TAnswer::Silent : TAnswer::Refused;
        if (Count == 0) return TAnswer::Refused;
        if (Byte == '\n') {
            if (!Line.empty() && Line.back() == '\r') Line.pop_back();
            return TAnswer::Answered;
        }
        Line += Byte;
    }
    return TAnswer::Answered;
}

bool SendAll(int Fd, std::string_view Bytes) {
    return send(Fd, Bytes.data(), Bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(Bytes.size());
}

// Connects to Socket, each later read and write on the connection waiting at most Limit; -1 when
// the connection was not made, Answer then Silent when the peer's queue of connections stayed full.
int ConnectWithin(const TSocketAddress& Socket, std::chrono::milliseconds Limit, TAnswer& Answer) {
    Answer = TAnswer::Refused;
    const int Fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (Fd < 0) return -1;
    LimitSocketWaits(Fd, Limit);
    if (connect(Fd, reinterpret_cast<const sockaddr*>(&Socket.Address), Socket.Length) == 0) {
        Answer = TAnswer::Answered;
        return Fd;
    }
    if (errno == EAGAIN || errno == EINPROGRESS) Answer = TAnswer::Silent;
    close(Fd);
    return -1;
}

// Waits for the peer's next byte, at most the connection's limit.
TAnswer ReadByte(int Fd) {
    char Byte = 0;
    ssize_t Count = 0;
    while ((Count = recv(Fd, &Byte, 1, 0)) < 0 && errno == EINTR) {}
    if (Count > 0) return TAnswer::Answered;
    return Count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) ? TAnswer::Silent : TAnswer::Refused;
}

// Whether the peer at Address takes a connection and then says nothing within Limit: to a
// client's first words (authentication as this user), or, once it has authenticated the
// program, to its Hello. A peer that refuses the program, or is not there, is not silent.
bool ProbeIsUnanswered(std::string_view Address, std::chrono::milliseconds Limit) {
    const std::optional<TSocketAddress> Socket = SocketOf(Address);
    if (!Socket) return false;
    TAnswer Answer = TAnswer::Refused;
    const int Fd = ConnectWithin(*Socket, Limit, Answer);
    if (Fd < 0) return Answer == TAnswer::Silent;
    // The user's id as the EXTERNAL mechanism names it: its decimal digits, each in hex.
    std::string Id;
    for (const char Digit : std::to_string(getuid())) Id += "3" + std::string(1, Digit);
    std::string Line;
    Answer = SendAll(Fd, std::string("\0AUTH EXTERNAL ", 15) + Id + "\r\n") ? ReadLine(Fd, Line) : TAnswer::Refused;
    // Authenticated: the bus must answer the Hello too. Any other answer ("REJECTED …") is an
    // answer.
    if (Answer == TAnswer::Answered && Line.starts_with("OK "))
        Answer = SendAll(Fd, "BEGIN\r\n" + HelloMessage()) ? ReadByte(Fd) : TAnswer::Refused;
    close(Fd);
    return Answer == TAnswer::Silent;
}

// A private connection of libdbus's, closed and released with its owner.
struct TCloseConnection {
    void operator()(DBusConnection* Connection) const {
        dbus_connection_close(Connection);
        dbus_connection_unref(Connection);
    }
};
using TConnection = std::unique_ptr<DBusConnection, TCloseConnection>;

struct TUnrefMessage {
    void operator()(DBusMessage* Message) const { dbus_message_unref(Message); }
};
using TMessage = std::unique_ptr<DBusMessage, TUnrefMessage>;

struct TError {
    DBusError Error{};
    TError() { dbus_error_init(&Error); }
    ~TError() { dbus_error_free(&Error); }
    TError(const TError&) = delete;
    TError& operator=(const TError&) = delete;
};

int Milliseconds(std::chrono::milliseconds Limit) { return static_cast<int>(std::min<long long>(Limit.count(), 1 << 30)); }

// Sends Call on Connection and waits at most Limit for its reply; nothing when no reply came in
// time or the call failed.
TMessage Ask(DBusConnection* Connection, DBusMessage* Call, std::chrono::milliseconds Limit) {
    TError Error;
    return TMessage(dbus_connection_send_with_reply_and_block(Connection, Call, Milliseconds(Limit), &Error.Error));
}

// A connection of libdbus's to the session bus at Address, registered with the bus; nothing when
// that fails. libdbus waits for the bus to authenticate the program without a limit, so the bus
// is asked only once the probe has found that it answers.
TConnection Greeted(const std::string& Address) {
    TError Error;
    TConnection Connection(dbus_connection_open_private(Address.c_str(), &Error.Error));
    if (!Connection) return nullptr;
    dbus_connection_set_exit_on_disconnect(Connection.get(), FALSE);
    const TMessage Hello(dbus_message_new_method_call(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS, "Hello"));
    if (!Hello || !Ask(Connection.get(), Hello.get(), BusAnswerLimit)) return nullptr;
    return Connection;
}

// The boolean that a reply of Properties.Get carries, or nothing.
std::optional<bool> BooleanOf(DBusMessage* Reply) {
    DBusMessageIter Body;
    DBusMessageIter Variant;
    if (!Reply || !dbus_message_iter_init(Reply, &Body) || dbus_message_iter_get_arg_type(&Body) != DBUS_TYPE_VARIANT)
        return std::nullopt;
    dbus_message_iter_recurse(&Body, &Variant);
    if (dbus_message_iter_get_arg_type(&Variant) != DBUS_TYPE_BOOLEAN) return std::nullopt;
    dbus_bool_t Value = FALSE;
    dbus_message_iter_get_basic(&Variant, &Value);
    return Value != FALSE;
}

// The accessibility bus that the session bus hands out (org.a11y.Bus.GetAddress) once
// accessibility is switched on (org.a11y.Status IsEnabled or ScreenReaderEnabled), as the window
// system's accessibility bridge asks for it; empty when it is off or not there. Each question
// waits at most Limit.
std::string AccessibilityBusOfSession(DBusConnection* Session, std::chrono::milliseconds Limit) {
    constexpr const char* Service = "org.a11y.Bus";
    constexpr const char* Path = "/org/a11y/bus";
    bool On = false;
    for (const char* Property : {"IsEnabled", "ScreenReaderEnabled"}) {
        const TMessage Get(dbus_message_new_method_call(Service, Path, DBUS_INTERFACE_PROPERTIES, "Get"));
        const char* Interface = "org.a11y.Status";
        if (!Get ||
            !dbus_message_append_args(Get.get(), DBUS_TYPE_STRING, &Interface, DBUS_TYPE_STRING, &Property, DBUS_TYPE_INVALID))
            return "";
        const TMessage Reply = Ask(Session, Get.get(), Limit);
        // No such service: the desktop has no accessibility bus to hand out.
        if (!Reply) return "";
        if (BooleanOf(Reply.get()).value_or(false)) {
            On = true;
            break;
        }
    }
    if (!On) return "";
    const TMessage GetAddress(dbus_message_new_method_call(Service, Path, Service, "GetAddress"));
    if (!GetAddress) return "";
    const TMessage Reply = Ask(Session, GetAddress.get(), Limit);
    const char* Address = nullptr;
    TError Error;
    if (!Reply || !dbus_message_get_args(Reply.get(), &Error.Error, DBUS_TYPE_STRING, &Address, DBUS_TYPE_INVALID) || !Address)
        return "";
    return Address;
}

}  // namespace

bool BusIsSilent(std::string_view Address, std::chrono::milliseconds Limit) { return ProbeIsUnanswered(Address, Limit); }

namespace {

constexpr std::chrono::milliseconds Limit = BusAnswerLimit;

// The line of a bus given up; its variable then names an address of no transport, which fails at
// once, where an empty one would have the bus library look for a bus or launch one.
std::string GiveUp(const char* Variable, const std::string& What, const std::string& Address) {
    setenv(Variable, "none:", 1);
    return What + " at " + Address + " does not answer; the program starts without it, and without assistive technology.";
}

}  // namespace

std::vector<std::string> GiveUpSilentBuses() {
    std::vector<std::string> GivenUp;
    // The session bus, which the accessibility bridge asks for the accessibility bus where no
    // variable names that.
    std::string Address;
    if (const char* Variable = std::getenv("AT_SPI_BUS_ADDRESS"); Variable && *Variable) Address = Variable;
    if (const char* Session = std::getenv("DBUS_SESSION_BUS_ADDRESS"); Session && *Session) {
        if (BusIsSilent(Session, Limit))
            GivenUp.push_back(GiveUp("DBUS_SESSION_BUS_ADDRESS", "the session bus", Session));
        else if (Address.empty())
            if (const TConnection Connection = Greeted(Session)) Address = AccessibilityBusOfSession(Connection.get(), Limit);
    }
    if (!Address.empty() && BusIsSilent(Address, Limit))
        GivenUp.push_back(GiveUp("AT_SPI_BUS_ADDRESS", "the accessibility bus", Address));
    return GivenUp;
}

std::optional<std::string> GiveUpSilentAccessibilityBus(const std::string& Address, const std::function<void()>& BeforeGivingUp) {
    if (Address.empty() || !BusIsSilent(Address, Limit)) return std::nullopt;
    BeforeGivingUp();
    return GiveUp("AT_SPI_BUS_ADDRESS", "the accessibility bus", Address);
}
