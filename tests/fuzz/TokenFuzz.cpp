// FUZZ_LIBS: pallomir_shell pallomir_protocol pallomir_gui pallomir_io pallomir_data
// FUZZ_SEEDS:
// (the seeds are the small scripts in seeds/fuzz_token)
//
// Feeds arbitrary bytes to the token readers and to the listener as a command script.
// Every token read must write itself back in a form that reads as the same token, and the
// checked reader must refuse a token or agree with the plain one; the listener must get
// through any script (with a reply output and a loading screen, boxes answered at once)
// without crashing, keeping the loading bar within its range.
#include "GUI/CTQMessageBox.h"
#include "IO/CTQIONullStream.h"
#include "IO/CTQLog.h"
#include "IO/CTQMStream.h"
#include "protocol/CTQMessage.h"
#include "shell/CPallomir.h"
#include "shell/ITQLoadingScreen.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using Tolvark::Data::CTQMessage;

class SilentPresenter : public Tolvark::GUI::IMessageBoxPresenter {
public:
    void Present(const Tolvark::GUI::TQMessageBoxRequest&) override {}
};

class CheckedLoadingScreen : public ITQLoadingScreen {
public:
    void Begin(int expectedTokens) override
    {
        if (expectedTokens < 0) __builtin_trap();
    }
    void Draw(float ratio) override
    {
        if (!(ratio >= 0.0f && ratio <= 1.0f)) __builtin_trap();
    }
    void End() override {}
};

class CaptureOutput : public Tolvark::IO::CTQOStream<char> {
public:
    CaptureOutput() { m_bOpen = true; }
    std::int32_t Write(const char* data, std::int32_t count) override
    {
        bytes.append(data, static_cast<std::size_t>(count));
        return count;
    }
    void Close() override {}
    std::string bytes;
};

// Logs and boxes go nowhere: a fuzzing run must not fill the disk with Error.log.
void SilenceOnce()
{
    static bool done = false;
    if (done) return;
    done = true;
    static SilentPresenter presenter;
    Tolvark::GUI::CTQMessageBox::SetPresenter(&presenter);
    auto null = [] {
        return Tolvark::Common::CTQSmartPtr<Tolvark::IO::ITQOStream<char>>(
            new Tolvark::IO::CTQIONullStream<char>());
    };
    auto& log = Tolvark::IO::CTQLog::Instance();
    log.SetFactory(Tolvark::IO::CTQLog::ERROR_CHANNEL, null);
    log.SetFactory(Tolvark::IO::CTQLog::INFO_CHANNEL, null);
    log.SetFactory(Tolvark::IO::CTQLog::DEBUG_CHANNEL, null);
}

void ReadTokens(const std::uint8_t* data, std::size_t size)
{
    Tolvark::IO::CTQIMStream<char> input(std::vector<char>(data, data + size));
    CTQMessage msg;
    while (!input.IsEOF()) {
        try {
            msg.ReadFrom(&input);
        } catch (const Tolvark::Data::Exceptions::CTQException&) {
            return; // a field over the limit ends a script
        }
        const CTQMessage copy(msg.GetText(), msg.GetType());
        CaptureOutput written;
        copy.WriteTo(&written);
        Tolvark::IO::CTQIMStream<char> again(std::vector<char>(written.bytes.begin(), written.bytes.end()));
        CTQMessage reread;
        reread.ReadFrom(&again);
        if (reread.GetText().Str() != msg.GetText().Str() || reread.GetType() != msg.GetType() ||
            reread.GetSize() != copy.GetSize() ||
            copy.GetSize() != CTQMessage::ComputeSize(msg.GetText().GetLength(), msg.GetType()))
            __builtin_trap();
    }
}

// The reader for a peer that may send anything either refuses a token or reads it exactly
// as the plain reader does.
void ReadTokensChecked(const std::uint8_t* data, std::size_t size)
{
    Tolvark::IO::CTQIMStream<char> checkedInput(std::vector<char>(data, data + size));
    Tolvark::IO::CTQIMStream<char> plainInput(std::vector<char>(data, data + size));
    CTQMessage checked;
    CTQMessage plain;
    while (!checkedInput.IsEOF()) {
        try {
            checked.ReadCheckedFrom(&checkedInput);
        } catch (const Tolvark::Data::Exceptions::CTQException&) {
            return;
        }
        try {
            plain.ReadFrom(&plainInput);
        } catch (const Tolvark::Data::Exceptions::CTQException&) {
            __builtin_trap();
        }
        if (checked.GetText().Str() != plain.GetText().Str() || checked.GetType() != plain.GetType() ||
            checked.GetSize() != plain.GetSize())
            __builtin_trap();
    }
}

void Listen(const std::uint8_t* data, std::size_t size)
{
    auto app = std::make_unique<CPallomir>();
    app->SetCommandInput(
        CPallomir::StreamPtr(new Tolvark::IO::CTQIMStream<char>(std::vector<char>(data, data + size))));
    CaptureOutput replies;
    app->SetReplyOutput(&replies);
    app->SetLoadingScreen(std::make_unique<CheckedLoadingScreen>());
    if (app->Listen() != 0 || app->IsLoading()) __builtin_trap();
    app->GetArgumentStack().Clear();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 65536) return 0;
    SilenceOnce();
    ReadTokens(data, size);
    ReadTokensChecked(data, size);
    Listen(data, size);
    return 0;
}
