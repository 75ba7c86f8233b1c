#include "SilentBuses.h"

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

// A peer listening on a unix socket, at a path or under an abstract name, that takes connections
// and, when Answers, writes a line to each, as a bus does to a client's first words.
class TPeer {
public:
    TPeer(const std::string& Name, bool Abstract, bool Answers) : FFd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_un Address{};
        Address.sun_family = AF_UNIX;
        std::memcpy(Address.sun_path + (Abstract ? 1 : 0), Name.data(), Name.size());
        const auto Length = static_cast<socklen_t>(Abstract ? offsetof(sockaddr_un, sun_path) + 1 + Name.size() : sizeof Address);
        if (bind(FFd, reinterpret_cast<const sockaddr*>(&Address), Length) != 0 || listen(FFd, 4) != 0) std::abort();
        if (Answers)
            FAnswering = std::thread([Fd = FFd] {
                const int Client = accept(Fd, nullptr, nullptr);
                if (Client < 0) return;
                char Words[16];
                (void)read(Client, Words, sizeof Words);
                (void)write(Client, "REJECTED\r\n", 10);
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
        bool Abstract, Answers;
        std::string Address;
        bool Silent;
    } Rows[] = {
        {"silent at a path", Folder + Own + "-a", false, false, "unix:path=" + Folder + Own + "-a,guid=0123", true},
        {"silent under an abstract name", Own + "-b", true, false, "unix:abstract=" + Own + "-b", true},
        {"answering", Folder + Own + "-c", false, true, "unix:path=" + Folder + Own + "-c", false},
        {"a path written with escapes", Folder + Own + "-d", false, false, "unix:path=" + Folder + Own + "%2dd", true},
        {"the first entry is asked", Folder + Own + "-e", false, false, "unix:path=" + Folder + Own + "-e;unix:path=/nowhere",
         true},
        {"nobody there", "", false, false, "unix:path=" + Folder + Own + "-f", false},
        {"another transport", "", false, false, "tcp:host=localhost,port=1", false},
        {"a broken escape", "", false, false, "unix:path=/tmp/x%2", false},
    };
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        if (!Row.Abstract && !Row.Listen.empty()) unlink(Row.Listen.c_str());
        std::optional<TPeer> Peer;
        if (!Row.Listen.empty()) Peer.emplace(Row.Listen, Row.Abstract, Row.Answers);
        EXPECT_EQ(BusIsSilent(Row.Address, 300ms), Row.Silent);
        Peer.reset();
        if (!Row.Abstract && !Row.Listen.empty()) unlink(Row.Listen.c_str());
    }
}

}  // namespace
