// The player against editors that crash, reset or send garbage: each such editor is
// dropped, and the next one finds the player serving with everything built before.
#include "protocol/CTQMessage.h"
#include "protocol/TQTestStreams.h"
#include "shell/PlayerProcess.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <random>
#include <thread>

using pallomir::test::Token;
using Tolvark::Data::CTQMessage;

namespace {

int FreePort()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(s);
    return ntohs(address.sin_port);
}

// A test editor on loopback. Waits for the player to listen; reads give up after a while
// so that a player that stays silent fails the test instead of hanging it.
class Editor {
public:
    // `smallWindow`: a tiny receive buffer, so that a long listing fills the connection
    // and the player is still writing when the editor goes.
    explicit Editor(int port, bool smallWindow = false)
    {
        for (int attempt = 0; attempt < 500 && m_fd < 0; ++attempt) {
            m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
            if (smallWindow) {
                const int size = 4096;
                ::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
            }
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(static_cast<std::uint16_t>(port));
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) break;
            ::close(m_fd);
            m_fd = -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    ~Editor() { Close(); }
    Editor(const Editor&) = delete;
    Editor& operator=(const Editor&) = delete;

    bool Connected() const { return m_fd >= 0; }
    void Send(const std::string& bytes)
    {
        for (std::size_t sent = 0; sent < bytes.size();) {
            const ssize_t n = ::send(m_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return;
            sent += static_cast<std::size_t>(n);
        }
    }
    // Up to n bytes: fewer when the player closes the connection or stays silent.
    std::string Receive(std::size_t n)
    {
        std::string bytes;
        char buffer[4096];
        while (bytes.size() < n) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, 20000) <= 0) break;
            const ssize_t got = ::recv(m_fd, buffer, std::min(sizeof buffer, n - bytes.size()), 0);
            if (got <= 0) break;
            bytes.append(buffer, static_cast<std::size_t>(got));
        }
        return bytes;
    }
    // Everything until the player drops the connection; "<still connected>" if it does not.
    std::string UntilDropped()
    {
        std::string bytes;
        char buffer[4096];
        for (;;) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, 20000) <= 0) return "<still connected>";
            const ssize_t got = ::recv(m_fd, buffer, sizeof buffer, 0);
            if (got <= 0) return bytes;
            bytes.append(buffer, static_cast<std::size_t>(got));
        }
    }
    void WaitForAnswers()
    {
        pollfd p{m_fd, POLLIN, 0};
        ::poll(&p, 1, 20000);
    }
    // Closing with a zero linger time resets the connection, as the system does for a
    // program that is killed.
    void Reset()
    {
        const linger now{1, 0};
        ::setsockopt(m_fd, SOL_SOCKET, SO_LINGER, &now, sizeof now);
        Close();
    }
    void Close()
    {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd = -1;
};

std::string Answer(const std::string& text, int type)
{
    pallomir::test::CaptureOutput out;
    CTQMessage(Tolvark::Data::CTQString(text), type).WriteTo(&out);
    return out.bytes;
}

// An editor that sends what cannot be read and waits to be dropped, unanswered.
std::function<void(int)> Garbage(const std::string& bytes)
{
    return [bytes](int port) {
        Editor editor(port);
        editor.Send(bytes);
        EXPECT_EQ(editor.UntilDropped(), "");
    };
}

std::string RandomBytes()
{
    std::mt19937 generator(21);
    std::string bytes;
    for (int i = 0; i < 4096; ++i)
        bytes += static_cast<char>(generator() & 0xFF);
    return bytes;
}

const std::string kSignature = "int __thiscall Tolvark::Net::CTQWinSock::";
const std::string kReset = "': 10054: 'Connection reset by peer.'\r\n";

struct Fault {
    const char* name;
    std::function<void(int port)> act;
    // What the fault leaves in the error log; empty: not checked.
    std::string logged;
};

const Fault kFaults[] = {
    {"reset with answers pending while a listing is written",
     [](int port) {
         Editor editor(port, true);
         std::string listings;
         for (int i = 0; i < 300; ++i)
             listings += Token("getplugins", 1);
         editor.Send(listings);
         editor.WaitForAnswers();
         std::this_thread::sleep_for(std::chrono::milliseconds(100));
         // Unread answers turn the close into a reset.
     },
     "Error calling '" + kSignature + "Send(const class Tolvark::Net::CTQSocket &,const char *,int,int)" +
         kReset},
    {"reset in the middle of a token",
     [](int port) {
         Editor editor(port);
         editor.Send("11;3;half");
         std::this_thread::sleep_for(std::chrono::milliseconds(100));
         editor.Reset();
     },
     "Error calling '" + kSignature + "Receive(const class Tolvark::Net::CTQSocket &,char *,int,int)" +
         kReset},
    {"field of 1000 NUL bytes", Garbage(std::string(1000, '\0')),
     "Buffer overflow at GetValue (.\\Data\\TQMessage:144)! val: \r\n"},
    {"absurd size", Garbage("999999999999;3;x;"), "Malformed token: bad size field '999999999999'\r\n"},
    {"negative size", Garbage("-5;3;x;"), "Malformed token: bad size field '-5'\r\n"},
    {"random bytes", Garbage(RandomBytes()), "Malformed token: bad size field '\\xC9\\xCF8"},
    {"300 connections in a row that go at once",
     [](int port) {
         for (int i = 0; i < 300; ++i) {
             Editor editor(port);
             ASSERT_TRUE(editor.Connected());
             if (i % 2) editor.Reset();
         }
     },
     ""},
};

} // namespace

TEST(EditorFaults, EachFaultCostsOnlyItsEditor)
{
    const int port = FreePort();
    pallomir::test::PlayerChild player({"-s", "-w", "-i", "NET", std::to_string(port)},
                                       pallomir::test::PlayerPath(), true);
    {
        Editor setup(port);
        ASSERT_TRUE(setup.Connected());
        // The listing registers the built-in types.
        setup.Send(Token("getplugins", 1));
        const std::string end = Answer("(EnumEnd)", 5) + Answer("OK", 5);
        std::string listing;
        while (listing.size() < end.size() ||
               listing.compare(listing.size() - end.size(), end.size(), end) != 0) {
            const std::string more = setup.Receive(1);
            ASSERT_FALSE(more.empty()) << listing;
            listing += more;
        }
        setup.Send(Token("keeper", 3) + Token("Misc\\Text", 3) + Token("createmodifier", 1) +
                   Token("kept words", 3) + Token("Text", 3) + Token("setparam", 1) + Token("bottom", 3));
        const std::string built = Answer("OK", 3) + Answer("OK", 3) + Answer("OK;Complex 0", 1) +
                                  Answer("OK", 3) + Answer("OK", 3) + Answer("OK", 1) + Answer("OK", 3);
        ASSERT_EQ(setup.Receive(built.size()), built);
    }
    // Selects the entity again and reads the parameter set before the faults.
    const std::string probe = Token("Complex 0", 3) + Token("keeper", 3) + Token("selectentity", 1) +
                              Token("Text", 3) + Token("getparam", 1);
    const std::string answers =
        Answer("OK", 3) + Answer("OK", 3) + Answer("OK", 1) + Answer("OK", 3) + Answer("kept words", 1);
    for (const Fault& fault : kFaults) {
        SCOPED_TRACE(fault.name);
        fault.act(port);
        Editor next(port);
        next.Send(probe);
        ASSERT_EQ(next.Receive(answers.size()), answers) << player.Err();
    }

    Editor last(port);
    last.Send(Token("quit", 1));
    EXPECT_EQ(last.Receive(7), "4;1;OK;");
    ASSERT_TRUE(player.WaitForExit(20));
    EXPECT_EQ(player.ExitCode(), 0);
    EXPECT_EQ(player.Err().find("Listening thread has been terminated"), std::string::npos) << player.Err();
    const std::string errors = pallomir::test::ReadFile("Error.log");
    for (const Fault& fault : kFaults) {
        if (!fault.logged.empty()) {
            EXPECT_NE(errors.find(fault.logged), std::string::npos) << fault.name;
        }
    }
    // The argument left before the faults is the only one at the end: nothing the faulty
    // editors sent reached the stack.
    const std::string popped = "Warning: Argument stack is not empty: Popping element '";
    EXPECT_NE(errors.find(popped + "bottom'"), std::string::npos) << errors;
    EXPECT_EQ(errors.find(popped), errors.rfind(popped)) << errors;
}
