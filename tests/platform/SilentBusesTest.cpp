#include "runtime/SilentBuses.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

// How a peer answers a client, as a bus would or would not.
enum class TManner {
    Silent,                   // takes the connection and says nothing
    Rejects,                  // answers the first words with REJECTED and hangs up
    AuthenticatesThenStalls,  // says OK to the authentication and then nothing
    AuthenticatesAndAnswers,  // says OK and answers the Hello
};

// A peer listening on a unix socket, at a path or under an abstract name, that takes connections
// and answers each in its Manner.
class TPeer {
public:
    TPeer(const std::string& Name, bool Abstract, TManner Manner) : FFd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_un Address{};
        Address.sun_family = AF_UNIX;
        std::memcpy(Address.sun_path + (Abstract ? 1 : 0), Name.data(), Name.size());
        const auto Length = static_cast<socklen_t>(Abstract ? offsetof(sockaddr_un, sun_path) + 1 + Name.size() : sizeof Address);
        if (bind(FFd, reinterpret_cast<const sockaddr*>(&Address), Length) != 0 || listen(FFd, 4) != 0) std::abort();
        if (Manner != TManner::Silent)
            FAnswering = std::thread([Fd = FFd, Manner] {
                const int Client = accept(Fd, nullptr, nullptr);
                if (Client < 0) return;
                char Words[256];
                (void)read(Client, Words, sizeof Words);
                if (Manner == TManner::Rejects) {
                    (void)write(Client, "REJECTED EXTERNAL\r\n", 19);
                } else {
                    (void)write(Client, "OK 0123456789abcdef0123456789abcdef\r\n", 37);
                    (void)read(Client, Words, sizeof Words);  // BEGIN and the Hello
                    if (Manner == TManner::AuthenticatesAndAnswers)
                        (void)write(Client, "l", 1);
                    else
                        (void)read(Client, Words, sizeof Words);  // until the client hangs up
                }
                close(Client);
            });
    }
    ~TPeer() {
        shutdown(FFd, SHUT_RDWR);
        if (FAnswering.joinable()) FAnswering.join();
        close(FFd);
    }
    TPeer(const TPeer&) = delete;
    TPeer& operator=(const TPeer&) = delete;

private:
    int FFd;
    std::thread FAnswering;
};

TEST(SilentBuses, OnlyAPeerThatTakesTheConnectionAndSaysNothingIsSilent) {
    const std::string Folder = ::testing::TempDir();
    const std::string Own = "brightcolours-test-" + std::to_string(getpid());
    const struct {
        const char* Name;
        std::string Listen;  // where the peer listens; none when empty
        bool Abstract;
        TManner Manner;
        std::string Address;
        bool Silent;
    } Rows[] = {
        {"silent at a path", Folder + Own + "-a", false, TManner::Silent, "unix:path=" + Folder + Own + "-a,guid=0123", true},
        {"silent under an abstract name", Own + "-b", true, TManner::Silent, "unix:abstract=" + Own + "-b", true},
        {"rejecting", Folder + Own + "-c", false, TManner::Rejects, "unix:path=" + Folder + Own + "-c", false},
        {"authenticating, then stalling", Folder + Own + "-g", false, TManner::AuthenticatesThenStalls,
         "unix:path=" + Folder + Own + "-g", true},
        {"authenticating and answering", Folder + Own + "-h", false, TManner::AuthenticatesAndAnswers,
         "unix:path=" + Folder + Own + "-h", false},
        {"a path written with escapes", Folder + Own + "-d", false, TManner::Silent, "unix:path=" + Folder + Own + "%2dd", true},
        {"the first entry is asked", Folder + Own + "-e", false, TManner::Silent,
         "unix:path=" + Folder + Own + "-e;unix:path=/nowhere", true},
        {"nobody there", "", false, TManner::Silent, "unix:path=" + Folder + Own + "-f", false},
        {"another transport", "", false, TManner::Silent, "tcp:host=localhost,port=1", false},
        {"a broken escape", "", false, TManner::Silent, "unix:path=/tmp/x%2", false},
    };
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        if (!Row.Abstract && !Row.Listen.empty()) unlink(Row.Listen.c_str());
        std::optional<TPeer> Peer;
        if (!Row.Listen.empty()) Peer.emplace(Row.Listen, Row.Abstract, Row.Manner);
        EXPECT_EQ(BusIsSilent(Row.Address, 300ms), Row.Silent);
        Peer.reset();
        if (!Row.Abstract && !Row.Listen.empty()) unlink(Row.Listen.c_str());
    }
}

}  // namespace
