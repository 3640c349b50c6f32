// The cost of one controller update, as a frame pays it: the controller computes the value
// for the frame's time and writes it into the parameter it drives.
#include "Controllers/CCatmullRomController.h"
#include "Controllers/CHoldValueController.h"
#include "Controllers/CLinearInterpolatorController.h"
#include "Controllers/CMixerController.h"
#include "Controllers/CNoiseController.h"
#include "Controllers/CPerlinNoiseController.h"
#include "Controllers/CSineController.h"
#include "Controllers/CSynchController.h"
#include "Data/CTQEnum.h"
#include "Data/Color.h"
#include "Data/TQValueTypes.h"
#include "DemoSys/CTQParam.h"
#include "IO/CTQIONullStream.h"
#include "IO/ILog.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>

using namespace Tolvark::Data;
using namespace Tolvark::DemoSys;

namespace {

constexpr int kFrameMs = 16;
constexpr int kKeyFrameGapMs = 500;

// Key frames every 500 ms with values made by text(i).
template <class Text> void AddKeys(CTQKeyFrameable& keys, int count, Text text)
{
    for (int i = 0; i < count; ++i)
        keys.AddKeyFrame(i * kKeyFrameGapMs, text(i).c_str());
}

// Frames at steadily advancing times across the key frames, starting over at the end.
void RunFrames(benchmark::State& state, IController& controller, int span)
{
    // The time wraps only after it has passed span. With a span of 1000 the updates run 0, 16, ...
    // 992, then start again at 0, which makes 63 updates a lap.
    int t = 0;
    for (auto _ : state) {
        controller.Update(&t);
        t += kFrameMs;
        if (t > span) t = 0;
    }
    // Keeps the compiler from dropping the updates as work without a result.
    benchmark::DoNotOptimize(controller.GetControlledObject());
}

// C is the controller under test and V the type it drives. The value and the parameter are
// declared before the controller, so they outlive it.
template <class C, class V, class Text> void KeyFrames(benchmark::State& state, Text text)
{
    const int count = static_cast<int>(state.range(0));
    V value;
    CTQParam param(&value, "Value");
    C controller(nullptr);
    controller.Attach(&param);
    AddKeys(controller, count, text);
    // The span ends one gap after the last key: with 100 keys the last lies at 49500 ms and the
    // frames run to 50000 ms, so a small part of each lap is past the end of the keys.
    RunFrames(state, controller, count * kKeyFrameGapMs);
}

std::string Number(int i)
{
    // Gives 0, 37, 74, 10, ... so that neighbouring keys differ. As 101 is prime, the values
    // repeat only after 101 keys.
    return std::to_string((i * 37) % 101);
}

void LinearFloat(benchmark::State& state)
{
    KeyFrames<CLinearInterpolatorController, CTQFloat>(state, Number);
}
void LinearInt(benchmark::State& state)
{
    KeyFrames<CLinearInterpolatorController, CTQInt>(state, Number);
}
void LinearColour(benchmark::State& state)
{
    KeyFrames<CLinearInterpolatorController, quarn::Color>(
        state, [](int i) { return std::to_string(0xFF000000u + i * 4099u); });
}
void CatmullRomFloat(benchmark::State& state)
{
    KeyFrames<CCatmullRomController, CTQFloat>(state, Number);
}
void HoldBool(benchmark::State& state)
{
    KeyFrames<CHoldValueController, CTQBool>(state,
                                             [](int i) { return std::string(i % 2 ? "true" : "false"); });
}

void HoldEnum(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    // The key texts below must be spelled like these entries.
    CTQEnum value;
    value.AddEntry(0, "Once");
    value.AddEntry(1, "Loop");
    value.AddEntry(2, "Mirror");
    CTQParam param(&value, "Mode");
    CHoldValueController hold(nullptr);
    // The second benchmark argument switches strict updating, so the two registered runs differ in
    // this setting alone.
    hold.GetParamByName("Strict Updating")->GetObj()->FromString(state.range(1) ? "true" : "false");
    hold.Attach(&param);
    AddKeys(hold, count, [](int i) {
        return std::string(i % 3 == 0 ? "Once" : i % 3 == 1 ? "Loop" : "Mirror");
    });
    RunFrames(state, hold, count * kKeyFrameGapMs);
}

// Times in random order, as scrubbing in the editor asks for them: the lookup cursor walks.
void LinearFloatScrub(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    CTQFloat value;
    CTQParam param(&value, "Value");
    CLinearInterpolatorController lerp(nullptr);
    lerp.Attach(&param);
    AddKeys(lerp, count, Number);
    // The fixed seed repeats the same times from run to run, and drawing them before the loop
    // keeps the generator out of the timing.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> time(0, count * kKeyFrameGapMs);
    int times[1024];
    for (int& t : times)
        t = time(random);
    unsigned i = 0;
    for (auto _ : state) {
        // The mask works as a modulo because 1024 is a power of two; it also keeps the index in
        // range when i overflows.
        lerp.Update(&times[i++ & 1023]);
    }
    benchmark::DoNotOptimize(value.Get());
}

// For controllers that need no key frames: they get ten minutes of demo time (600000 ms) before
// the time starts over.
template <class C> void Generator(benchmark::State& state)
{
    CTQFloat value;
    CTQParam param(&value, "Value");
    C controller(nullptr);
    controller.Attach(&param);
    RunFrames(state, controller, 600000);
}

void Synch(benchmark::State& state)
{
    CTQFloat value;
    CTQParam param(&value, "Value");
    CSynchController synch(nullptr);
    // Parameters are found by their exact display names and used unchecked, so a renamed parameter
    // has to be renamed here too.
    synch.GetParamByName("Type")->GetObj()->FromString("Ramp Down Reverse");
    synch.GetParamByName("Advanced Synching")->GetObj()->FromString("true");
    CTQParam* pattern = synch.GetParamByName("Beat Pattern (130024..)");
    pattern->GetObj()->FromString("130024");
    // Sent after the new text is in place and before the first update.
    pattern->Notify();
    synch.Attach(&param);
    RunFrames(state, synch, 600000);
}

// Weight and both sources stay constant, so an update pays for the mixer alone and not for other
// controllers driving its inputs. The int and float runs get the same texts.
template <class V> void Mixer(benchmark::State& state)
{
    V value;
    CTQParam param(&value, "Value");
    CMixerController<V> mixer(nullptr);
    mixer.GetParamByName("Weight")->GetObj()->FromString("0.3");
    mixer.GetParamByName("Src1")->GetObj()->FromString("2");
    mixer.GetParamByName("Src2")->GetObj()->FromString("5");
    mixer.Attach(&param);
    RunFrames(state, mixer, 600000);
}

} // namespace

BENCHMARK(LinearFloat)->Arg(2)->Arg(100)->Arg(1000);
BENCHMARK(LinearInt)->Arg(100);
BENCHMARK(LinearColour)->Arg(100);
BENCHMARK(LinearFloatScrub)->Arg(100)->Arg(1000);
BENCHMARK(CatmullRomFloat)->Arg(2)->Arg(100)->Arg(1000);
BENCHMARK(HoldBool)->Arg(100);
// The first number is the count of key frames, the second turns strict updating on or off.
BENCHMARK(HoldEnum)->Args({100, 1})->Args({100, 0});
BENCHMARK(Generator<CSineController>)->Name("Sine");
BENCHMARK(Generator<CNoiseController>)->Name("IncoherentNoise");
BENCHMARK(Generator<CPerlinNoiseController>)->Name("PerlinNoise");
BENCHMARK(Synch)->Name("SyncherWithPattern");
BENCHMARK(Mixer<CTQInt>)->Name("MixerInt");
BENCHMARK(Mixer<CTQFloat>)->Name("MixerFloat");
