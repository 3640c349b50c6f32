// Tokens per second that the listener reads and dispatches from a script in memory.
#include "GUI/CTQMessageBox.h"
#include "IO/CTQIONullStream.h"
#include "IO/CTQMStream.h"
#include "protocol/CTQMessage.h"
#include "shell/CPallomir.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

class SilentPresenter : public Tolvark::GUI::IMessageBoxPresenter {
public:
    void Present(const Tolvark::GUI::TQMessageBoxRequest&) override {}
};

std::string Token(const std::string& text, int type)
{
    // CTQMessage supplies the length field, as the listener's own message type would count it.
    const Tolvark::Data::CTQMessage msg(Tolvark::Data::CTQString(text), type);
    // The explicit length of 2 keeps the zero byte after the semicolon; building the string from
    // the literal alone would stop at that byte and drop it.
    return std::to_string(msg.GetSize()) + ";" + std::to_string(type) + ";" + text + std::string(";\0", 2);
}

// Arguments and messages in turn, as a demo script's parameter values and notes.
std::vector<char> Script(int tokens)
{
    std::string script;
    // Even numbers give type 3 tokens and odd ones type 2: token 0 carries "Filename0.jpg", token
    // 1 "Status message number 1".
    for (int i = 0; i < tokens; ++i)
        script += i % 2 ? Token("Status message number " + std::to_string(i), 2)
                        : Token("Filename" + std::to_string(i) + ".jpg", 3);
    return {script.begin(), script.end()};
}

// Shared body of both benchmarks. They differ in whether a reply stream is attached, so the gap
// between their results is the cost of replying.
void Listen(benchmark::State& state, bool replies)
{
    SilentPresenter presenter;
    Tolvark::GUI::CTQMessageBox::SetPresenter(&presenter);
    const int tokens = static_cast<int>(state.range(0));
    const std::vector<char> script = Script(tokens);
    Tolvark::IO::CTQIONullStream<char> sink;
    for (auto _ : state) {
        state.PauseTiming();
        auto app = std::make_unique<CPallomir>();
        // Every iteration gets a new app and a new stream over the same script, since a run reads
        // its stream through.
        app->SetCommandInput(CPallomir::StreamPtr(new Tolvark::IO::CTQIMStream<char>(script)));
        if (replies) app->SetReplyOutput(&sink);
        state.ResumeTiming();
        app->Listen();
        state.PauseTiming();
        // No command in the script uses up the arguments, and half of the tokens are arguments, so
        // the stack is emptied here, with the timer stopped.
        app->GetArgumentStack().Clear();
        app.reset();
        state.ResumeTiming();
    }
    state.counters["tokens/s"] = benchmark::Counter(
        static_cast<double>(tokens) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    // Unregisters the local presenter before it is destroyed.
    Tolvark::GUI::CTQMessageBox::SetPresenter(nullptr);
}

void BM_ListenScript(benchmark::State& state)
{
    Listen(state, false);
}

void BM_ListenWithReplies(benchmark::State& state)
{
    Listen(state, true);
}

} // namespace

BENCHMARK(BM_ListenScript)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListenWithReplies)->Arg(100000)->Unit(benchmark::kMillisecond);
