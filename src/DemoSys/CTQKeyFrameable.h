#pragma once
// The key frames of a controller: (time in ms, value) sorted by time, equal times allowed,
// with a cursor that makes lookups for steadily advancing time cheap. Values are not owned
// (they live in the per-type pools).
#include "Data/CTQArray.h"
#include "Data/CTQMap.h"
#include "Data/CTQString.h"
#include "Data/IObject.h"

namespace Tolvark::IO {
class ILog;
} // namespace Tolvark::IO

namespace Tolvark::DemoSys {

class CTQParam;

class CTQKeyFrameable {
public:
    using KeyFrame = Data::Pair<int, Data::IObject*>;
    using Creator = KeyFrame (*)(int time, const Data::CTQString& text);
    // Writes the parameter for time t between key frames from and from + 1, and notifies.
    using Interpolator = void (*)(void* self, const KeyFrame& from, const KeyFrame& to, int t,
                                  CTQParam* param);

    virtual ~CTQKeyFrameable() = default;

    unsigned GetCount() const { return m_keys.Size(); }
    // Throws "Index out of bounds".
    KeyFrame& GetKeyFrame(unsigned index);
    // Throws "Couldn't create keyframe!" before a creator was set.
    KeyFrame CreateKeyFrame(int time, const Data::CTQString& text) const;
    void Insert(const KeyFrame& keyFrame);
    // Erases the first key frame with the pair's time; nothing when there is none.
    void Remove(const KeyFrame& keyFrame);
    // The key frame to interpolate from; throws "No keyframe available!" when empty.
    KeyFrame& Find(int t);
    unsigned GetCursor() const { return m_cursor; }

    void SetCreator(Creator create) { m_create = create; }
    Creator GetCreator() const { return m_create; }
    // The log of the key frame listing lines (the process log when null).
    void SetKeyFrameLog(IO::ILog* log) { m_pLog = log; }

    // The command-level edits by index: the key frame at that index is the one changed.
    void AddKeyFrame(int time, const Data::CTQString& text) { Insert(CreateKeyFrame(time, text)); }
    void UpdateKeyFrame(unsigned index, int time, const Data::CTQString& text);
    void DeleteKeyFrame(unsigned index);
    // "time;value;" for every key frame in order.
    Data::CTQString ListKeyFrames() const;

    // The common per-frame write of interpolating controllers.
    void Evaluate(int t, CTQParam* param, void* self, Interpolator interpolate);

private:
    Data::CTQArray<KeyFrame> m_keys;
    unsigned m_cursor = 0;
    Creator m_create = nullptr;
    IO::ILog* m_pLog = nullptr;
};

} // namespace Tolvark::DemoSys
