// pallomir-send: a small editor client. Sends command tokens to a player started with
// "-i NET <port>" and prints every answer, decoded by its size field.
//
//   pallomir-send [--host HOST] --port PORT SCRIPT
//   pallomir-send [--host HOST] --port PORT -- NAME ARG...
//
// SCRIPT holds tokens as the editor writes them ("size;type;text;", NULs between tokens
// allowed). With "--", every ARG is sent as an argument token in the order given and NAME
// as the command token after them. After the last token the client stops sending and
// prints what the player answers until the player closes the connection.
#include "protocol/CTQMessage.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <optional>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>
#include <vector>

namespace {

// Limits each single wait for data, not the whole exchange; a player that keeps sending can take
// longer in total.
constexpr int kAnswerTimeoutSeconds = 30;

// Once Parse has accepted the command line, port is set and exactly one of script and command is
// non-empty; Load relies on that to choose its source.
struct Options {
    std::string host = "127.0.0.1";
    std::string port;
    std::string script;
    std::vector<std::string> command;
};

void Usage()
{
    std::fputs("usage: pallomir-send [--host HOST] --port PORT SCRIPT\n"
               "       pallomir-send [--host HOST] --port PORT -- NAME ARG...\n",
               stderr);
}

// Gives no value for a command line that does not fit, and leaves printing the usage to main. A
// repeated --host or --port replaces the earlier one, while a second script name is refused.
std::optional<Options> Parse(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        // An option that is the last word has no value to take, so it matches neither branch and
        // ends in the final else, which refuses it because of its leading dash.
        if (word == "--host" && i + 1 < argc)
            options.host = argv[++i];
        else if (word == "--port" && i + 1 < argc)
            options.port = argv[++i];
        else if (word == "--") {
            // Everything after "--" is taken unchanged, so arguments may themselves start with a
            // dash.
            options.command.assign(argv + i + 1, argv + argc);
            if (options.command.empty()) return std::nullopt;
            break;
        } else if (options.script.empty() && !word.empty() && word[0] != '-')
            options.script = word;
        else
            return std::nullopt;
    }
    // The two empty() results are equal when both a script and a command were given, or neither,
    // so this one comparison rejects both cases.
    if (options.port.empty() || options.script.empty() == options.command.empty()) return std::nullopt;
    return options;
}

std::string Token(const std::string& text, int type)
{
    // The message object is built only to obtain the size field, so the size rule stays in
    // CTQMessage and is not repeated here.
    const Tolvark::Data::CTQMessage msg(Tolvark::Data::CTQString(text), type);
    return std::to_string(msg.GetSize()) + ";" + std::to_string(type) + ";" + text + ";";
}

bool Load(const Options& options, std::string& bytes)
{
    if (options.script.empty()) {
        // Element 0 is the command name, hence the start at 1: for "-- NAME a b" the tokens go out
        // as a, b, NAME.
        for (std::size_t i = 1; i < options.command.size(); ++i)
            bytes += Token(options.command[i], Tolvark::Data::CTQMessage::TYPE_ARGUMENT);
        bytes += Token(options.command[0], Tolvark::Data::CTQMessage::TYPE_COMMAND);
        return true;
    }
    std::ifstream in(options.script, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "pallomir-send: cannot read %s: %s\n", options.script.c_str(),
                     std::strerror(errno));
        return false;
    }
    std::ostringstream content;
    // The script is copied byte for byte, NULs included, and its tokens are not checked here.
    content << in.rdbuf();
    bytes = content.str();
    return true;
}

// Returns a connected socket that the caller must close, or -1 after the reason has been printed.
// The address list is freed on both paths once the lookup has succeeded.
int Connect(const Options& options)
{
    addrinfo hints{};
    // Restricts the lookup to IPv4; of the addresses found, only the first is tried.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int error = ::getaddrinfo(options.host.c_str(), options.port.c_str(), &hints, &found);
    if (error != 0) {
        std::fprintf(stderr, "pallomir-send: %s:%s: %s\n", options.host.c_str(), options.port.c_str(),
                     ::gai_strerror(error));
        return -1;
    }
    const int fd = ::socket(found->ai_family, found->ai_socktype, found->ai_protocol);
    if (fd < 0 || ::connect(fd, found->ai_addr, found->ai_addrlen) != 0) {
        std::fprintf(stderr, "pallomir-send: cannot connect to %s:%s: %s\n", options.host.c_str(),
                     options.port.c_str(), std::strerror(errno));
        // The socket is closed after the message is printed, because close could overwrite the
        // errno that the message reports.
        if (fd >= 0) ::close(fd);
        ::freeaddrinfo(found);
        return -1;
    }
    ::freeaddrinfo(found);
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    // When this time passes without data, recv fails and ReceiveAll ends with an error instead of
    // blocking forever.
    timeval timeout{kAnswerTimeoutSeconds, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    return fd;
}

bool SendAll(int fd, const std::string& bytes)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // send may accept only part of the data: if it takes 4000 of 10000 bytes, the next round
        // starts at offset 4000 with 6000 left. MSG_NOSIGNAL turns a connection closed by the
        // player into an error return, where SIGPIPE would end the process.
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            std::fprintf(stderr, "pallomir-send: sending failed: %s\n", std::strerror(errno));
            return false;
        }
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// The player closing the connection is the normal end and returns true. On an error, whatever
// arrived before it stays in bytes, so main can still print it.
bool ReceiveAll(int fd, std::string& bytes)
{
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n == 0) return true;
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            std::fprintf(stderr, "pallomir-send: no further answer: %s\n", std::strerror(errno));
            return false;
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
}

// Reads a decimal field up to its ";"; false when the bytes end first.
bool Field(const std::string& bytes, std::size_t& at, std::string& field)
{
    // The position moves past the ";" only when one is found; otherwise both at and field keep
    // their values.
    const std::size_t end = bytes.find(';', at);
    if (end == std::string::npos) return false;
    field = bytes.substr(at, end - at);
    at = end + 1;
    return true;
}

// Prints each answer; an answer's text may hold ";", so its length comes from the size.
bool PrintAnswers(const std::string& bytes)
{
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::string size;
        std::string type;
        if (!Field(bytes, at, size) || !Field(bytes, at, type)) break;
        // The size counts its own digits, those of the type and the text, but no ";". For
        // "8;1;abcdef;" that gives 8 - 1 - 1 = 6 characters of text. A size that is not a number
        // reads as 0 and makes the length negative, which is rejected below.
        const long length =
            std::atol(size.c_str()) - static_cast<long>(size.size()) - static_cast<long>(type.size());
        // The closing ";" must lie inside the received bytes, hence ">=". The bounds are tested
        // first so that the index after them is valid.
        if (length < 0 || at + static_cast<std::size_t>(length) >= bytes.size() ||
            bytes[at + static_cast<std::size_t>(length)] != ';') {
            std::fprintf(stderr, "pallomir-send: malformed answer at byte %zu\n", at);
            return false;
        }
        std::printf("type %s: %s\n", type.c_str(),
                    bytes.substr(at, static_cast<std::size_t>(length)).c_str());
        at += static_cast<std::size_t>(length) + 1;
    }
    if (at < bytes.size()) {
        std::fprintf(stderr, "pallomir-send: incomplete answer at the end\n");
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const std::optional<Options> options = Parse(argc, argv);
    if (!options) {
        Usage();
        return 2;
    }
    std::string request;
    // The request is complete before connecting, so an unreadable script never opens a connection.
    if (!Load(*options, request)) return 1;
    const int fd = Connect(*options);
    if (fd < 0) return 1;
    std::string answers;
    bool ok = SendAll(fd, request);
    // Shutting down only the sending side tells the player that no more tokens follow, while
    // answers can still be received.
    if (ok) {
        ::shutdown(fd, SHUT_WR);
        ok = ReceiveAll(fd, answers);
    }
    ::close(fd);
    // PrintAnswers stands first so that it runs even after a failure; with the operands swapped,
    // answers received before a timeout would not be printed.
    ok = PrintAnswers(answers) && ok;
    std::fflush(stdout);
    return ok ? 0 : 1;
}
