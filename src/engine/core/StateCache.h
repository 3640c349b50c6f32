#pragma once
// What the engine wants the device's render, texture-stage and sampler states to be, and
// what the device was last given. Setting a value only records it; a flush sends the values
// that differ from the device's, so unchanged and overwritten values never reach it.
#include <cstdint>

namespace quarn {

// One array of states with its shadow and the range of indices touched since the last flush.
template <unsigned First, unsigned Last> struct StateBlock {
    std::uint32_t values[Last + 1] = {};
    std::uint32_t shadow[Last + 1] = {};
    // Whether a value was ever set, and whether the device's value is known. Kept apart from
    // the values so that 0xFFFFFFFF (white ambient light, all-bits masks) is an ordinary value.
    bool isSet[Last + 1] = {};
    bool known[Last + 1] = {};
    unsigned low = Last;
    unsigned high = First;

    StateBlock() { Reset(); }
    void Reset()
    {
        for (unsigned i = 0; i <= Last; ++i) {
            values[i] = shadow[i] = 0xFFFFFFFFu;
            isSet[i] = known[i] = false;
        }
        low = Last;
        high = First;
    }
    bool Set(unsigned index, std::uint32_t value)
    {
        if (index < First || index > Last) return false;
        values[index] = value;
        isSet[index] = true;
        if (index < low) low = index;
        if (index > high) high = index;
        return true;
    }
    bool IsPending() const { return low <= high; }
    // Calls send(index, value) for every value in [from, to] the device does not have yet,
    // then empties the pending range. Returns how many were sent.
    template <class Send> unsigned Flush(unsigned from, unsigned to, Send&& send)
    {
        unsigned sent = 0;
        for (unsigned i = from; i <= to; ++i) {
            if (!isSet[i] || (known[i] && values[i] == shadow[i])) continue;
            send(i, values[i]);
            shadow[i] = values[i];
            known[i] = true;
            ++sent;
        }
        low = Last;
        high = First;
        return sent;
    }
    template <class Send> unsigned FlushPending(Send&& send)
    {
        if (!IsPending()) return 0;
        return Flush(low, high, send);
    }
};

struct StateCache {
    static constexpr unsigned kStages = 8;
    StateBlock<7, 209> renderStates;
    StateBlock<1, 32> stageStates[kStages];
    StateBlock<1, 13> samplerStates[kStages];

    void Reset()
    {
        renderStates.Reset();
        for (auto& stage : stageStates)
            stage.Reset();
        for (auto& sampler : samplerStates)
            sampler.Reset();
    }
};

} // namespace quarn
