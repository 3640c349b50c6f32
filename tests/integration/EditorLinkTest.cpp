// The player serving an editor over TCP, driven by pallomir-send: one connection per
// send, so every step is also a disconnect and a reconnect.
#include "ChildProcess.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include "platform/image/TQImageDecoder.h"

#include <algorithm>
#include <filesystem>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using pallomir::test::BackgroundChild;
using pallomir::test::ChildResult;
using pallomir::test::PlayerBinary;
using pallomir::test::ReadFile;
using pallomir::test::RunChild;
using pallomir::test::SendTool;
using pallomir::test::WriteFile;

namespace {

// Starts a player that listens on a loopback port before each test, then talks to it through short
// pallomir-send runs. The player outlives these sessions, so its argument stack and any
// half-received token carry over from one call to the next.
class EditorLink : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_port = std::to_string(pallomir::test::FreeLoopbackPort());
        std::vector<std::string> args{"-s", "-w", "-i", "NET", m_port, "--seconds", "4"};
        // The extra arguments are read here, so a derived fixture has to fill m_extraArgs before
        // it calls this SetUp.
        args.insert(args.end(), m_extraArgs.begin(), m_extraArgs.end());
        m_player = std::make_unique<BackgroundChild>(PlayerBinary(), args, "player");
        // Without this wait the first send could reach the port before the player listens and be
        // refused.
        ASSERT_TRUE(pallomir::test::WaitUntilListening(std::stoi(m_port), *m_player))
            << ReadFile("player.err");
    }

    // Sends NAME after ARGS as one editor session and returns what it printed.
    std::string Command(const std::vector<std::string>& nameAndArgs)
    {
        // The arguments travel first as type 3 tokens and the name last as type 1, so the command
        // finds them already on the stack. The tool prints one line for each answer.
        std::vector<std::string> args = {"--port", m_port, "--"};
        args.insert(args.end(), nameAndArgs.begin(), nameAndArgs.end());
        const ChildResult r = RunChild(SendTool(), args, "send");
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return r.out;
    }

    // Sends raw bytes as one editor session.
    std::string Raw(const std::string& bytes)
    {
        // The bytes go out as they stand, so the caller writes the framing itself: length, type
        // and text, each followed by a semicolon. The length counts the type, its semicolon and
        // the text: "third" as type 3 gives 2 + 5 = 7, hence "7;3;third;".
        WriteFile("session.txt", bytes);
        const ChildResult r = RunChild(SendTool(), {"--port", m_port, "session.txt"}, "send");
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return r.out;
    }

    std::vector<std::string> m_extraArgs;
    std::string m_port;
    std::unique_ptr<BackgroundChild> m_player;
};

} // namespace

TEST_F(EditorLink, CommandsAcrossReconnectsShareTheArgumentStackUntilQuit)
{
    // The unknown command fails without taking its arguments, which leaves "first" and "second" on
    // the stack, the latter on top.
    EXPECT_EQ(Command({"nothing", "first", "second"}),
              "type 3: OK\ntype 3: OK\ntype 1: Unrecognized command 'nothing'\n");
    // Takes "second"; "first" stays for a later session.
    EXPECT_EQ(Command({"msg"}), "type 1: OK\n");
    // The type 2 token only shows its text. The command push leaves the word "push" above "first",
    // and the failing setparam removes neither.
    EXPECT_EQ(Raw("24;2;A note from the editor;6;1;push;10;1;setparam;"),
              "type 2: OK\ntype 1: OK\ntype 1: FAILED. Cannot set parameter\n");
    // A token cut in two by a reconnect reads as one.
    EXPECT_EQ(Raw("7;3;th"), "");
    // The stack now holds "first", "push", "third", from bottom to top.
    EXPECT_EQ(Raw("ird;"), "type 3: OK\n");
    // Three pops give back "third", "push" and "first". The fourth finds the stack empty and
    // reports the underflow, yet the player still answers the next session.
    EXPECT_EQ(Command({"msg"}), "type 1: OK\n");
    EXPECT_EQ(Command({"msg"}), "type 1: OK\n");
    EXPECT_EQ(Command({"msg"}), "type 1: OK\n");
    EXPECT_EQ(Command({"msg"}), "type 1: FAILED: FATAL: A stack underflow occurred!\n");
    // No command takes "left over", so it is still on the stack when the player ends and causes
    // the warning looked for below.
    EXPECT_EQ(Command({"quit", "left over"}), "type 3: OK\ntype 1: OK\n");

    const ChildResult player = m_player->Wait();
    EXPECT_EQ(player.exitCode, 0);
    // The texts shown, in the order the stack gave them back.
    std::size_t at = 0;
    for (const char* shown : {"The message just sent was: 'second'", "A note from the editor",
                              "The message just sent was: 'third'", "The message just sent was: 'push'",
                              "The message just sent was: 'first'", "FATAL: A stack underflow occurred!"}) {
        // Each search begins where the previous text was found, so a text that was shown too early
        // fails the test as well as one that is absent.
        const std::size_t found = player.err.find(shown, at);
        ASSERT_NE(found, std::string::npos) << shown << "\n" << player.err;
        at = found;
    }
    const std::string errors = ReadFile("Error.log");
    EXPECT_NE(errors.find("FAILED. Cannot set parameter\r\n"), std::string::npos);
    EXPECT_NE(errors.find("Warning: Argument stack is not empty: Popping element 'left over'"),
              std::string::npos);
}

TEST_F(EditorLink, AnswersCarryTheTokenTypeAndUnknownTypesComeBackUnchanged)
{
    // Type 3 is answered with OK, while types 7 and 0 return their own text under their own type.
    // Type 7 is also logged as unknown.
    EXPECT_EQ(Raw(std::string("3;3;;") + "6;7;abcd;" + "4;0;ab;"), "type 3: OK\ntype 7: abcd\ntype 0: ab\n");
    EXPECT_EQ(Command({"quit"}), "type 1: OK\n");
    EXPECT_EQ(m_player->Wait().exitCode, 0);
    EXPECT_NE(ReadFile("Error.log").find("Unknown message type '7' msg: abcd"), std::string::npos);
}

TEST_F(EditorLink, EditorThatResetsTheConnectionIsDroppedAndTheNextOneServed)
{
    // A plain socket stands in for the send tool here, because the test has to set the linger
    // option itself before closing.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(std::stoi(m_port)));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const std::string token = "4;3;ab;";
    ASSERT_EQ(::send(fd, token.data(), token.size(), 0), static_cast<ssize_t>(token.size()));
    char answer[8] = {};
    std::size_t got = 0;
    // TCP may deliver the seven bytes of the answer in pieces. Having the whole answer also proves
    // that the player handled the token before the reset; the eighth byte of the array stays zero
    // and ends the string.
    while (got < 7) {
        const ssize_t n = ::recv(fd, answer + got, 7 - got, 0);
        ASSERT_GT(n, 0);
        got += static_cast<std::size_t>(n);
    }
    EXPECT_EQ(std::string(answer), "4;3;OK;");
    // Closing with a zero linger time resets the connection instead of closing it.
    const linger reset{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    ::close(fd);

    // A new session that gets its answer shows that the listener survived the reset.
    EXPECT_EQ(Command({"quit"}), "type 1: OK\n");
    const ChildResult player = m_player->Wait();
    EXPECT_EQ(player.exitCode, 0);
    EXPECT_EQ(player.err.find("Listening thread has been terminated"), std::string::npos) << player.err;
    const std::string errors = ReadFile("Error.log");
    EXPECT_NE(errors.find("'Connection reset by peer.'"), std::string::npos) << errors;
    // "ab" was pushed by the connection that was reset, and it is still on the stack when the next
    // editor quits.
    EXPECT_NE(errors.find("Warning: Argument stack is not empty: Popping element 'ab'"), std::string::npos);
}

namespace {

// Keeps every frame the player presents.
class EditorPicture : public EditorLink {
protected:
    void SetUp() override
    {
        // The folder and the arguments must be ready before the base SetUp, which starts the
        // player at once.
        std::filesystem::create_directory("frames");
        m_extraArgs = {"--frames-dir", "frames"};
        EditorLink::SetUp();
    }

    static std::string LastFrame()
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator("frames"))
            names.push_back(entry.path().string());
        // A directory is listed in no particular order. Taking the last name as the last frame
        // relies on file names that sort as text in the order the frames were written.
        std::sort(names.begin(), names.end());
        return names.empty() ? std::string() : names.back();
    }
};

// Lowest byte first, as BMP headers store their numbers: 54 becomes 36 00 00 00 in hex. The braced
// list keeps zero bytes as part of the string.
std::string Le32(std::uint32_t v)
{
    return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
            static_cast<char>(v >> 24)};
}

// A 2 x 2 24-bit BMP of one colour.
std::string SolidBmp(char blue, char green, char red)
{
    // BMP rows are padded to a multiple of four bytes: two pixels take 6 bytes, so 2 zero bytes
    // bring the row to 8.
    const std::string row = std::string{blue, green, red, blue, green, red} + std::string(2, '\0');
    const std::string pixels = row + row;
    const auto size = static_cast<std::uint32_t>(pixels.size());
    // The pixels start after a 14-byte file header and a 40-byte info header, 54 bytes in all.
    // With 16 bytes of pixels the file size is 70.
    std::string bmp = "BM" + Le32(54 + size) + Le32(0) + Le32(54);
    bmp += Le32(40) + Le32(2) + Le32(2) + std::string{1, 0, 24, 0} + Le32(0) + Le32(size) + Le32(2835) +
           Le32(2835) + Le32(0) + Le32(0);
    return bmp + pixels;
}

} // namespace

// The editor's commands run on the listener thread while the render loop draws: loading
// the image takes the graphics device in the listener's turn, and the picture shows it.
TEST_F(EditorPicture, AnOverlayTheEditorMakesShowsItsImage)
{
    WriteFile("red.bmp", SolidBmp(0, 0, static_cast<char>(255)));
    // The editor asks for the plug-ins first, which registers the built-in types.
    EXPECT_NE(Command({"getplugins"}).find("type 5: OK"), std::string::npos);
    EXPECT_EQ(Command({"createmodifier", "picture", "Overlay"}).find("FAILED"), std::string::npos);
    // The value is pushed before the parameter's name, so the name lies on top when setparam runs.
    EXPECT_EQ(Command({"setparam", "red.bmp", "Filename"}), "type 3: OK\ntype 3: OK\ntype 1: OK\n");
    EXPECT_EQ(Command({"setparam", "false", "Enable Alphablending"}).find("FAILED"), std::string::npos);
    EXPECT_EQ(Command({"ssc", "1"}).find("FAILED"), std::string::npos);
    EXPECT_EQ(Command({"nsi", "60000", "0", "Complex 0", "0"}).find("FAILED"), std::string::npos);
    EXPECT_EQ(Command({"play"}), "type 1: OK\n");

    // No quit is sent, so the player runs until its --seconds limit and has time to draw after
    // "play".
    const ChildResult player = m_player->Wait();
    ASSERT_EQ(player.exitCode, 0) << player.err;
    EXPECT_EQ(ReadFile("Error.log").find("texture"), std::string::npos) << ReadFile("Error.log");
    const std::string frame = LastFrame();
    ASSERT_FALSE(frame.empty());
    const std::string bytes = ReadFile(frame);
    const Tolvark::Platform::TQImageResult decoded =
        Tolvark::Platform::TQDecodeImage(bytes.data(), bytes.size());
    ASSERT_TRUE(decoded.Ok()) << decoded.error;
    const auto& surface = decoded.image.Surface();
    // Decoded colour images hold blue, green, red and a fourth byte a pixel.
    const std::uint8_t* centre = surface.Row(surface.height / 2) + (surface.width / 2) * 4;
    // The bitmap was written with blue 0, green 0 and red 255, so only the third byte of the pixel
    // may be set.
    EXPECT_EQ(centre[2], 255);
    EXPECT_EQ(centre[1], 0);
    EXPECT_EQ(centre[0], 0);
}
