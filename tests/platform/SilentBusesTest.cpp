// The question of a bus before the window system starts: only a bus that authenticates the
// program and answers its Hello as a bus does answers; a peer that takes the connection and then
// says nothing, garbage, a wrong answer, too little or too slowly is faulty, given up within the
// question's limit; where nothing takes the connection, nothing is given up.

#include "runtime/SilentBuses.h"

#include <gtest/gtest.h>

#include <csignal>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// What a peer writes to a client, never raising SIGPIPE when the client has gone.
bool Say(int Client, const std::string& Words) {
    return send(Client, Words.data(), Words.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(Words.size());
}

std::string Heard(int Client) {
    char Words[512];
    const ssize_t Count = recv(Client, Words, sizeof Words, 0);
    return Count > 0 ? std::string(Words, static_cast<std::size_t>(Count)) : std::string();
}

// A method return of serial 1 that answers the call of serial ReplySerial with the string Body,
// as a bus answers a Hello with the client's unique name; little-endian.
std::string MethodReturn(std::uint32_t ReplySerial, const std::string& Body) {
    std::string Message = {'l', 2, 0, 1};
    const auto Append32 = [&Message](std::uint32_t Value) {
        for (int Byte = 0; Byte < 4; ++Byte) Message += static_cast<char>((Value >> (8 * Byte)) & 0xFF);
    };
    const auto Align = [&Message](std::size_t To) { Message.resize((Message.size() + To - 1) / To * To, '\0'); };
    Append32(static_cast<std::uint32_t>(4 + Body.size() + 1));  // the body's length
    Append32(1);                                                // the serial
    Append32(0);                                                // the header fields' length, set below
    Message += {5, 1, 'u', '\0'};                               // REPLY_SERIAL
    Append32(ReplySerial);
    Align(8);
    Message += {8, 1, 'g', '\0', 1, 's', '\0'};  // SIGNATURE "s"
    const auto FieldsLength = static_cast<std::uint32_t>(Message.size() - 16);
    for (int Byte = 0; Byte < 4; ++Byte)
        Message[12 + static_cast<std::size_t>(Byte)] = static_cast<char>((FieldsLength >> (8 * Byte)) & 0xFF);
    Align(8);
    Append32(static_cast<std::uint32_t>(Body.size()));
    Message += Body;
    Message += '\0';
    return Message;
}

// Authenticates a client as a bus does, its file descriptors refused.
bool Authenticate(int Client) {
    if (Heard(Client).find("AUTH") == std::string::npos) return false;
    return Say(Client, "OK 0123456789abcdef0123456789abcdef\r\n");
}

// A peer listening on a unix socket, at a path or under an abstract name, that takes connections
// and answers each as Answer says, on a thread of its own.
class TPeer {
public:
    TPeer(const std::string& Name, bool Abstract, std::function<void(int)> Answer)
        : FFd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_un Address{};
        Address.sun_family = AF_UNIX;
        std::memcpy(Address.sun_path + (Abstract ? 1 : 0), Name.data(), Name.size());
        const auto Length = static_cast<socklen_t>(Abstract ? offsetof(sockaddr_un, sun_path) + 1 + Name.size() : sizeof Address);
        if (bind(FFd, reinterpret_cast<const sockaddr*>(&Address), Length) != 0 || listen(FFd, 4) != 0) std::abort();
        FAnswering = std::thread([this, Answer = std::move(Answer)] {
            for (;;) {
                const int Client = accept(FFd, nullptr, nullptr);
                if (Client < 0) return;
                FClients.push_back(Client);
                if (Answer) Answer(Client);
            }
        });
    }
    ~TPeer() {
        shutdown(FFd, SHUT_RDWR);
        for (const int Client : FClients) shutdown(Client, SHUT_RDWR);
        FAnswering.join();
        for (const int Client : FClients) close(Client);
        close(FFd);
    }
    TPeer(const TPeer&) = delete;
    TPeer& operator=(const TPeer&) = delete;

private:
    int FFd;
    std::vector<int> FClients;
    std::thread FAnswering;
};

// A real bus, Debian's dbus-daemon, for as long as the test needs one.
class TDaemon {
public:
    TDaemon() {
        int Pipe[2];
        if (pipe(Pipe) != 0) std::abort();
        posix_spawn_file_actions_t Actions;
        posix_spawn_file_actions_init(&Actions);
        posix_spawn_file_actions_adddup2(&Actions, Pipe[1], 1);
        posix_spawn_file_actions_addclose(&Actions, Pipe[0]);
        char Program[] = "dbus-daemon";
        char Session[] = "--session";
        char NoFork[] = "--nofork";
        char Print[] = "--print-address=1";
        char* Args[] = {Program, Session, NoFork, Print, nullptr};
        if (posix_spawnp(&FPid, Program, &Actions, nullptr, Args, environ) != 0) std::abort();
        posix_spawn_file_actions_destroy(&Actions);
        close(Pipe[1]);
        char Byte = 0;
        while (read(Pipe[0], &Byte, 1) == 1 && Byte != '\n') FAddress += Byte;
        close(Pipe[0]);
    }
    ~TDaemon() {
        kill(FPid, SIGTERM);
        waitpid(FPid, nullptr, 0);
    }
    TDaemon(const TDaemon&) = delete;
    TDaemon& operator=(const TDaemon&) = delete;
    const std::string& Address() const { return FAddress; }

private:
    pid_t FPid = 0;
    std::string FAddress;
};

std::string Unique(const std::string& What) { return "brightcolours-test-" + std::to_string(getpid()) + "-" + What; }

TEST(SilentBuses, ABusThatAnswersItsHelloAnswers) {
    const TDaemon Bus;
    ASSERT_FALSE(Bus.Address().empty()) << "dbus-daemon did not start";
    EXPECT_EQ(AskBus(Bus.Address(), 2s), TBusAnswer::Answers);
}

TEST(SilentBuses, APeerThatDoesNotAnswerAsABusIsFaultyAndWhereNobodyIsThereNothingIsAbsent) {
    const std::string Folder = ::testing::TempDir();
    const auto Silent = [](int) {};
    const auto Garbage = [](int Client) { (void)Say(Client, std::string(4096, '\x7F') + "\r\nOK\r\n"); };
    const auto Rejects = [](int Client) {
        (void)Heard(Client);
        (void)Say(Client, "REJECTED EXTERNAL\r\n");
    };
    const auto Stalls = [](int Client) { (void)Authenticate(Client); };
    const auto WrongSerial = [](int Client) {
        if (Authenticate(Client)) (void)Say(Client, MethodReturn(7, ":1.42"));
    };
    const auto Truncated = [](int Client) {
        if (Authenticate(Client)) (void)Say(Client, MethodReturn(1, ":1.42").substr(0, 20));
    };
    // A byte at a time, for ever, each well within the limit of the whole question: each byte an
    // answer in time, the whole never one.
    const auto Dribbles = [](int Client) {
        while (Say(Client, "O")) std::this_thread::sleep_for(20ms);
    };
    const struct {
        const char* Name;
        std::string Listen;  // where the peer listens; none when empty
        bool Abstract;
        std::function<void(int)> Answer;
        std::string Address;
        TBusAnswer Expected;
    } Rows[] = {
        {"silent at a path", Folder + Unique("a"), false, Silent,
         "unix:path=" + Folder + Unique("a") + ",guid=0123456789abcdef0123456789abcdef", TBusAnswer::Faulty},
        {"silent under an abstract name", Unique("b"), true, Silent, "unix:abstract=" + Unique("b"), TBusAnswer::Faulty},
        {"garbage", Folder + Unique("c"), false, Garbage, "unix:path=" + Folder + Unique("c"), TBusAnswer::Faulty},
        {"rejecting the program", Folder + Unique("d"), false, Rejects, "unix:path=" + Folder + Unique("d"), TBusAnswer::Faulty},
        {"authenticating, then stalling", Folder + Unique("e"), false, Stalls, "unix:path=" + Folder + Unique("e"),
         TBusAnswer::Faulty},
        {"answering another call than the Hello", Folder + Unique("f"), false, WrongSerial, "unix:path=" + Folder + Unique("f"),
         TBusAnswer::Faulty},
        {"half an answer", Folder + Unique("g"), false, Truncated, "unix:path=" + Folder + Unique("g"), TBusAnswer::Faulty},
        {"dribbling", Folder + Unique("h"), false, Dribbles, "unix:path=" + Folder + Unique("h"), TBusAnswer::Faulty},
        {"a path written with escapes", Folder + Unique("i"), false, Silent, "unix:path=" + Folder + Unique("%69"),
         TBusAnswer::Faulty},
        {"the first entry is asked", Folder + Unique("j"), false, Silent,
         "unix:path=" + Folder + Unique("j") + ";unix:path=/nowhere", TBusAnswer::Faulty},
        {"nobody there", "", false, nullptr, "unix:path=" + Folder + Unique("k"), TBusAnswer::Absent},
        {"no address", "", false, nullptr, "nonsense", TBusAnswer::Absent},
        {"an address of no bus's form", "", false, nullptr, "unix:path=/tmp/x,guid=0123", TBusAnswer::Absent},
    };
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        if (!Row.Abstract && !Row.Listen.empty()) unlink(Row.Listen.c_str());
        std::optional<TPeer> Peer;
        if (!Row.Listen.empty()) Peer.emplace(Row.Listen, Row.Abstract, Row.Answer);
        EXPECT_EQ(AskBus(Row.Address, 100ms), Row.Expected);
        Peer.reset();
        if (!Row.Abstract && !Row.Listen.empty()) unlink(Row.Listen.c_str());
    }
}

}  // namespace
