// Commands whose cost could grow with the demo: the plug-in listing an editor asks for
// (every type is made once and described) and clearing the demo, each with N overlays and
// their controllers present. bench/load/run.py times whole loads of the player.
#include "GUI/CTQMessageBox.h"
#include "IO/CTQIONullStream.h"
#include "IO/CTQMStream.h"
#include "protocol/CTQMessage.h"
#include "shell/CPallomir.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class QuietPresenter : public Tolvark::GUI::IMessageBoxPresenter {
public:
    void Present(const Tolvark::GUI::TQMessageBoxRequest&) override {}
};

std::string Token(const std::string& text, int type)
{
    const Tolvark::Data::CTQMessage msg(Tolvark::Data::CTQString(text), type);
    return std::to_string(msg.GetSize()) + ";" + std::to_string(type) + ";" + text + ";";
}

// The arguments in the order the command takes them, pushed in reverse.
std::string Command(const std::string& name, const std::vector<std::string>& args)
{
    std::string out;
    for (auto it = args.rbegin(); it != args.rend(); ++it)
        out += Token(*it, 3);
    return out + Token(name, 1);
}

// As make-load-script.py writes it: per entity an overlay and a key-framed controller.
std::string Demo(int entities)
{
    std::string script = Command("ssc", {"8"});
    for (int i = 0; i < entities; ++i) {
        const std::string n = std::to_string(i), overlay = "ovl" + n, controller = "ctl" + n,
                          complex = "Entity " + n;
        script += Command("createmodifier", {"Overlay", overlay});
        script += Command("renamecplx", {overlay, complex});
        script += Command("setparam", {"Y-Pos", "0.5"});
        script += Command("createcontroller", {"Lin Interpol", controller});
        script += Command("attachcontroller", {controller, "Complex 0", overlay, "X-Pos", complex});
        script += Command("ackf", {controller, complex, "0", "0"});
        script += Command("ackf", {controller, complex, "1000", "1"});
        script += Command(
            "nsi", {std::to_string(i % 8), complex, std::to_string(i * 10), std::to_string(i * 10 + 1000)});
    }
    return script;
}

void Run(CPallomir& app, const std::string& script, Tolvark::IO::ITQOStream<char>* replies)
{
    app.SetCommandInput(CPallomir::StreamPtr(
        new Tolvark::IO::CTQIMStream<char>(std::vector<char>(script.begin(), script.end()))));
    app.SetReplyOutput(replies);
    app.SetRunning(true);
    app.Listen();
}

// Times `command` in a demo of state.range(0) entities, built anew for every iteration.
void TimeCommandInDemo(benchmark::State& state, const std::string& command)
{
    QuietPresenter presenter;
    Tolvark::GUI::CTQMessageBox::SetPresenter(&presenter);
    const std::string demo = Demo(static_cast<int>(state.range(0)));
    Tolvark::IO::CTQIONullStream<char> sink;
    for (auto _ : state) {
        state.PauseTiming();
        auto app = std::make_unique<CPallomir>();
        app->SetPluginDir("no-plugins-here");
        app->LoadPlugins();
        app->CreateGlobalComplex();
        Run(*app, demo, nullptr);
        state.ResumeTiming();
        Run(*app, command, &sink);
        state.PauseTiming();
        app.reset();
        state.ResumeTiming();
    }
    Tolvark::GUI::CTQMessageBox::SetPresenter(nullptr);
}

void BM_PluginListing(benchmark::State& state)
{
    TimeCommandInDemo(state, Command("loadplugins", {}));
}

void BM_Reset(benchmark::State& state)
{
    TimeCommandInDemo(state, Command("reset", {}));
}

} // namespace

BENCHMARK(BM_PluginListing)->Arg(1000)->Arg(16000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reset)->Arg(1000)->Arg(16000)->Iterations(3)->Unit(benchmark::kMillisecond);
