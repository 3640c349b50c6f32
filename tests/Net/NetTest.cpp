/*
 * Exercises the socket stream, the message format and the player's NET option over real loopback
 * TCP connections. One side of an exchange usually runs in a std::async task while the test thread
 * plays the other, because reads, replies and the player's run loop block until a peer acts.
 * Listeners are mostly opened on port 0, which lets the system pick a free port that GetPort then
 * reports. A future whose task uses a local object is declared after that object, so its
 * destructor waits for the task before the object goes away.
 */
#include "Net/CTQIOServerSocketStream.h"
#include "Net/CTQServer.h"
#include "Net/CTQSocketAddress.h"
#include "Net/TQWsaError.h"
#include "protocol/CTQMessage.h"
#include "protocol/TQTestStreams.h"
#include "shell/CPallomir.h"

#include "Data/Exceptions/CTQException.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <future>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using pallomir::test::RecordingPresenter;
using Tolvark::Data::CTQMessage;
using Tolvark::Net::CTQIOServerSocketStream;

namespace {

// A test editor: a blocking loopback connection.
class Client {
public:
    explicit Client(int port)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // A constructor cannot use a gtest ASSERT, so the outcome is kept for the test to check.
        connected = ::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~Client() { Close(); }
    void Send(const std::string& bytes)
    {
        // A failed ASSERT returns only from Send: the failure is recorded, but the calling test
        // goes on.
        ASSERT_EQ(::send(m_fd, bytes.data(), bytes.size(), 0), (ssize_t)bytes.size());
    }
    // Reads exactly n bytes (or until the peer closes).
    std::string Receive(std::size_t n)
    {
        std::string bytes;
        char buffer[256];
        while (bytes.size() < n) {
            // TCP may deliver an answer in several pieces, hence the loop. The request is capped
            // at what is still wanted, so bytes of a following answer stay in the socket for the
            // next call.
            const ssize_t got = ::recv(m_fd, buffer, std::min(sizeof buffer, n - bytes.size()), 0);
            if (got <= 0) break;
            bytes.append(buffer, static_cast<std::size_t>(got));
        }
        return bytes;
    }
    void Close()
    {
        if (m_fd >= 0) ::close(m_fd);
        // Without this reset the destructor would close the same descriptor number again after an
        // explicit Close.
        m_fd = -1;
    }
    bool connected = false;

private:
    int m_fd = -1;
};

// Builds expected wire bytes by writing a real message into a buffer. The size field counts the
// type, its separator and the text, but not the last semicolon: "OK" with type 3 counts "3;OK",
// four characters, and goes out as "4;3;OK;".
std::string Answer(const std::string& text, int type)
{
    pallomir::test::CaptureOutput out;
    CTQMessage(Tolvark::Data::CTQString(text), type).WriteTo(&out);
    return out.bytes;
}

} // namespace

// One message, "8;3;133000;", arrives in two halves over two connections. The reader has to keep
// the half it has, accept the next client and carry on, and the reply must go to the client
// connected by then.
TEST(Net, ExchangeSurvivesReconnects)
{
    CTQIOServerSocketStream stream(0);
    const int port = stream.GetPort();
    ASSERT_GT(port, 0);
    auto editor = std::async(std::launch::async, [port] {
        {
            Client first(port);
            first.Send("8;3;13");
        }
        Client second(port);
        second.Send("3000;");
        return second.Receive(7);
    });
    CTQMessage msg;
    msg.ReadFrom(&stream);
    EXPECT_EQ(msg.GetSize(), 8);
    EXPECT_EQ(msg.GetType(), 3);
    EXPECT_EQ(msg.GetText().Str(), "133000");
    // A client that hangs up is not the end of the stream; only then can the reply still be
    // written.
    EXPECT_FALSE(stream.IsEOF());
    msg.SetText("OK");
    msg.WriteTo(&stream);
    EXPECT_EQ(editor.get(), "4;3;OK;");
}

TEST(Net, ReplyWrittenBeforeAClientConnectsWaitsForOne)
{
    CTQIOServerSocketStream stream(0);
    auto reply = std::async(std::launch::async, [&stream] { return stream.Write("4;1;OK;", 7); });
    // The pause gives Write time to start with no client present. The expected result is the same
    // if it starts later.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    Client editor(stream.GetPort());
    ASSERT_TRUE(editor.connected);
    EXPECT_EQ(editor.Receive(7), "4;1;OK;");
    EXPECT_EQ(reply.get(), 7);
}

TEST(Net, PortInUseFailsWithTheBindError)
{
    Tolvark::Net::CTQServer first(0);
    try {
        Tolvark::Net::CTQServer second(first.GetPort());
        FAIL() << "second server bound";
    } catch (const Tolvark::Data::Exceptions::CTQException& e) {
        // The whole text is compared, so the signature, the Windows socket number 10048 and the
        // wording all have to match even though the failure comes from a POSIX bind.
        EXPECT_STREQ(
            e.GetMessage(),
            "Error calling 'int __thiscall Tolvark::Net::CTQWinSock::Bind(const class "
            "Tolvark::Net::CTQSocket &,const class Tolvark::Net::CTQSocketAddress *)': 10048: 'Address "
            "already in use.'");
    }
}

TEST(Net, InterruptEndsAWaitingRead)
{
    CTQIOServerSocketStream stream(0);
    auto read = std::async(std::launch::async, [&stream] {
        char c;
        return stream.Read(&c, 1);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // No client ever connects here, so the interrupt is what releases the read, which then reports
    // zero bytes and end of stream.
    stream.Interrupt();
    EXPECT_EQ(read.get(), 0);
    EXPECT_TRUE(stream.IsEOF());
}

TEST(Net, ErrorCodesAndTexts)
{
    EXPECT_EQ(Tolvark::Net::TQWsaCodeOfErrno(EADDRINUSE), 10048);
    EXPECT_EQ(Tolvark::Net::TQWsaCodeOfErrno(ECONNRESET), 10054);
    // An errno without a counterpart in the mapping gives -1 rather than a neighbouring code.
    EXPECT_EQ(Tolvark::Net::TQWsaCodeOfErrno(ENOENT), -1);
    EXPECT_STREQ(Tolvark::Net::TQWsaErrorText(10061), "Connection refused.");
    EXPECT_STREQ(Tolvark::Net::TQWsaErrorText(995), "Overlapped operation aborted.");
    EXPECT_STREQ(Tolvark::Net::TQWsaErrorText(11004), "Valid name, no data record of requested type.");
    EXPECT_STREQ(Tolvark::Net::TQWsaErrorText(12345), "Unknown error code.");
}

TEST(Net, HostNamesResolveOrFailWithTheirText)
{
    Tolvark::Net::CTQSocketAddressIN address;
    address.SetHost("127.0.0.1");
    EXPECT_EQ(address.GetAddress(), htonl(INADDR_LOOPBACK));
    address.SetHost("");
    EXPECT_EQ(address.GetAddress(), htonl(INADDR_ANY));
    EXPECT_EQ(address.GetSockAddrLength(), 16);
    // The .invalid domain is reserved for names that do not resolve, so the lookup is expected to
    // fail on every network.
    EXPECT_THROW(address.SetHost("no-such-host.invalid"), Tolvark::Data::Exceptions::CTQException);
}

TEST(Net, PlayerServesTheEditorUntilQuit)
{
    RecordingPresenter boxes;
    // The player needs a concrete number on its command line, so port 0 cannot be passed on; the
    // probe's destructor frees the port before the player binds it.
    int port = 0;
    {
        // Find a free port, then give it back for the player.
        Tolvark::Net::CTQServer probe(0);
        port = probe.GetPort();
    }
    CPallomir app;
    Tolvark::Data::CTQArray<Tolvark::Data::CTQString> words;
    for (const std::string& w :
         std::vector<std::string>{"pallomir", "pallomir", "-i", "NET", std::to_string(port)})
        words.Add(Tolvark::Data::CTQString(w));
    ASSERT_EQ(app.ParseCommandLine(words), 0);
    ASSERT_NE(app.GetReplyOutput(), nullptr);
    auto run = std::async(std::launch::async, [&app] { app.Run(); });
    {
        // Leaving this block drops the connection while the player runs; it has to accept the next
        // editor instead of ending.
        Client editor(port);
        ASSERT_TRUE(editor.connected);
        editor.Send("4;3;ab;");
        EXPECT_EQ(editor.Receive(7), "4;3;OK;");
    }
    Client editor(port);
    // Two messages travel in one send, and both answers must come back in order. The second is 36
    // bytes: "32;1;" is 5, the text 30 and the closing semicolon 1.
    editor.Send("6;1;push;9;1;nothing;");
    EXPECT_EQ(editor.Receive(7 + 36), "4;1;OK;" + Answer("Unrecognized command 'nothing'", 1));
    editor.Send("6;1;quit;");
    EXPECT_EQ(editor.Receive(7), "4;1;OK;");
    // Waiting for Run to return first means the state below is read with no other thread changing
    // it.
    run.get();
    EXPECT_FALSE(app.IsRunning());
    EXPECT_EQ(app.GetArgumentStack().Size(), 2u);
    app.GetArgumentStack().Clear();
}

TEST(Net, PlayerRefusesPortsOutsideTheRange)
{
    // Values at and below zero and one above 65535, the highest TCP port, must all be refused. The
    // presenter is created anew for each, so exactly one message is expected per case.
    for (const char* port : {"0", "70000", "-5"}) {
        RecordingPresenter boxes;
        CPallomir app;
        Tolvark::Data::CTQArray<Tolvark::Data::CTQString> words;
        for (const char* w : {"pallomir", "pallomir", "-i", "NET", port})
            words.Add(Tolvark::Data::CTQString(w));
        EXPECT_EQ(app.ParseCommandLine(words), 1);
        EXPECT_EQ(app.GetCommandInput(), nullptr);
        EXPECT_EQ(boxes.Bodies(), std::vector<std::string>{"Option -i: Invalid arguments."});
    }
}

TEST(Net, InterruptEndsAListenerThatWaitsForTheEditorQuietly)
{
    RecordingPresenter boxes;
    auto app = std::make_unique<CPallomir>();
    // The same stream serves as command input and reply output. It is handed to the app in a
    // StreamPtr, so the test only borrows the plain pointer and does not delete it.
    auto* stream = new CTQIOServerSocketStream(0);
    app->SetCommandInput(CPallomir::StreamPtr(stream));
    app->SetReplyOutput(stream);
    auto listener = std::async(std::launch::async, [&app] { return app->Listen(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    stream->Interrupt();
    EXPECT_EQ(listener.get(), 0);
    EXPECT_TRUE(boxes.boxes.empty());
}
