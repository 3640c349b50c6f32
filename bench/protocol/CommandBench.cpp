// Commands per second for the script of a demo under construction: entities are created,
// selected, given parameter values and placed on the time line.
#include "GUI/CTQMessageBox.h"
#include "IO/CTQIONullStream.h"
#include "IO/CTQMStream.h"
#include "protocol/CTQMessage.h"
#include "shell/CPallomir.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// Present does nothing, so a message box raised while the script runs is dropped and cannot hold
// up the measured loop.
class QuietPresenter : public Tolvark::GUI::IMessageBoxPresenter {
public:
    void Present(const Tolvark::GUI::TQMessageBoxRequest&) override {}
};

std::string Token(const std::string& text, int type)
{
    // The length field is taken from a CTQMessage built from the same text and type, so it follows
    // the engine's own notion of size. The result has the form size;type;text; with a closing
    // separator.
    const Tolvark::Data::CTQMessage msg(Tolvark::Data::CTQString(text), type);
    return std::to_string(msg.GetSize()) + ";" + std::to_string(type) + ";" + text + ";";
}

std::string Arg(const std::string& text)
{
    // Type 3 marks an argument in this script, while the command names below go out as type 1.
    return Token(text, 3);
}

// Per entity: create, select, two parameter values and one sequencer item (22 tokens).
std::vector<char> Script(int entities)
{
    std::string script = Arg("8") + Token("ssc", 1);
    for (int i = 0; i < entities; ++i) {
        const std::string name = "tl" + std::to_string(i);
        const std::string complex = "Complex " + std::to_string(i);
        // Arguments are written ahead of the command that uses them, here and in the lines below,
        // so the order of the concatenation matters.
        script += Arg(name) + Arg("Misc\\TimeLine") + Token("createmodifier", 1);
        script += Arg(complex) + Arg(name) + Token("selectentity", 1);
        script += Arg(std::to_string(1000 + i)) + Arg("End Time") + Token("setparam", 1);
        script += Arg("Loop") + Arg("Play-Type") + Token("setparam", 1);
        // For i = 9 this gives 1400, 900, "Complex 9" and 1, followed by nsi: the items are 500
        // long, start 100 apart and cycle through eight values of the last argument.
        script += Arg(std::to_string(i * 100 + 500)) + Arg(std::to_string(i * 100)) + Arg(complex) +
                  Arg(std::to_string(i % 8)) + Token("nsi", 1);
    }
    return {script.begin(), script.end()};
}

void BM_BuildDemo(benchmark::State& state)
{
    QuietPresenter presenter;
    Tolvark::GUI::CTQMessageBox::SetPresenter(&presenter);
    const int entities = static_cast<int>(state.range(0));
    const std::vector<char> script = Script(entities);
    // Declared outside the loop because each app is handed a plain pointer to it and must not
    // outlive it.
    Tolvark::IO::CTQIONullStream<char> sink;
    for (auto _ : state) {
        // Building the shell, loading plugins and destroying the app happen with the timer
        // stopped, which leaves Listen alone in the measurement.
        state.PauseTiming();
        auto app = std::make_unique<CPallomir>();
        app->SetPluginDir("no-plugins-here");
        app->LoadPlugins();
        app->CreateGlobalComplex();
        app->SetCommandInput(CPallomir::StreamPtr(new Tolvark::IO::CTQIMStream<char>(script)));
        app->SetReplyOutput(&sink);
        state.ResumeTiming();
        app->Listen();
        state.PauseTiming();
        app.reset();
        state.ResumeTiming();
    }
    // Five commands per entity: createmodifier, selectentity, setparam twice and nsi. The single
    // ssc at the start is not counted.
    state.counters["commands/s"] =
        benchmark::Counter(static_cast<double>(entities) * 5.0 * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
    // The presenter is a local object, so the registered pointer is cleared before it goes out of
    // scope.
    Tolvark::GUI::CTQMessageBox::SetPresenter(nullptr);
}

} // namespace

BENCHMARK(BM_BuildDemo)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond);
