/*
 * Keeps key frames sorted by time and writes the value for a given time into a parameter. Evaluate
 * clamps outside the key range and otherwise takes the left frame from Find, which moves m_cursor
 * on from where it last stood. Edits may leave the cursor stale: Find brings it back into range
 * and steps either way. Removing a frame does not free its value.
 */
#include "DemoSys/CTQKeyFrameable.h"

#include "Data/Exceptions/CTQException.h"
#include "DemoSys/CTQParam.h"
#include "DemoSys/TQInfoLog.h"

#include <algorithm>
#include <string>

namespace Tolvark::DemoSys {

using Data::CTQString;
using Data::Exceptions::CTQException;

CTQKeyFrameable::KeyFrame& CTQKeyFrameable::GetKeyFrame(unsigned index)
{
    if (index >= m_keys.Size()) throw CTQException("Index out of bounds");
    return m_keys[index];
}

CTQKeyFrameable::KeyFrame CTQKeyFrameable::CreateKeyFrame(int time, const CTQString& text) const
{
    if (!m_create) throw CTQException("Couldn't create keyframe!");
    return m_create(time, text);
}

void CTQKeyFrameable::Insert(const KeyFrame& keyFrame)
{
    auto& keys = m_keys.Items();
    // lower_bound puts a new frame ahead of those with the same time: adding 100 to 0, 100, 200
    // gives it index 1 and moves the old 100 to index 2.
    auto at = std::lower_bound(keys.begin(), keys.end(), keyFrame.key,
                               [](const KeyFrame& k, int time) { return k.key < time; });
    const bool append = at == keys.end();
    keys.insert(at, keyFrame);
    std::string text = (append ? "pushbacking keyframe. new count: " : "Inserting keyframe. new count: ") +
                       std::to_string(keys.size()) + "\r\n";
    for (std::size_t i = 0; i < keys.size(); ++i)
        text += "kf " + std::to_string(i) + ": " + std::to_string(keys[i].key) + "/" +
                std::string(keys[i].value->ToString()) + "\r\n";
    TQLogInfo(m_pLog, text);
}

void CTQKeyFrameable::Remove(const KeyFrame& keyFrame)
{
    auto& keys = m_keys.Items();
    auto at = std::lower_bound(keys.begin(), keys.end(), keyFrame.key,
                               [](const KeyFrame& k, int time) { return k.key < time; });
    if (at != keys.end() && at->key == keyFrame.key) keys.erase(at);
}

CTQKeyFrameable::KeyFrame& CTQKeyFrameable::Find(int t)
{
    if (m_keys.IsEmpty()) throw CTQException("No keyframe available!");
    if (t < m_keys[0].key) return m_keys[0];
    if (m_cursor >= m_keys.Size()) m_cursor = m_keys.Size() - 1;
    if (t < m_keys[m_cursor].key) {
        while (m_cursor > 0 && t < m_keys[m_cursor].key)
            --m_cursor;
        return m_keys[m_cursor];
    }
    // Strictly less, so a time equal to the next key keeps the earlier frame: with keys 0, 100,
    // 200 and the cursor on the first, t = 100 stays there and t = 150 moves to key 100.
    while (m_cursor + 1 < m_keys.Size() && m_keys[m_cursor + 1].key < t)
        ++m_cursor;
    return m_keys[m_cursor];
}

void CTQKeyFrameable::UpdateKeyFrame(unsigned index, int time, const CTQString& text)
{
    KeyFrame& existing = GetKeyFrame(index);
    // Made before the frame changes, so a throwing creator leaves it as it was. It is also a copy,
    // still usable after RemoveAt invalidates existing.
    const KeyFrame made = CreateKeyFrame(time, text);
    existing.value = made.value;
    if (existing.key == time) return;
    m_keys.RemoveAt(index);
    Insert(made);
}

void CTQKeyFrameable::DeleteKeyFrame(unsigned index)
{
    // Called for its bounds check alone.
    GetKeyFrame(index);
    m_keys.RemoveAt(index);
    if (m_cursor >= m_keys.Size()) m_cursor = 0;
}

CTQString CTQKeyFrameable::ListKeyFrames() const
{
    CTQString out;
    for (const KeyFrame& k : m_keys) {
        out += std::to_string(k.key).c_str();
        out += ";";
        out += CTQString(k.value->ToString());
        out += ";";
    }
    return out;
}

void CTQKeyFrameable::Evaluate(int t, CTQParam* param, void* self, Interpolator interpolate)
{
    if (m_keys.IsEmpty() || !param) return;
    const unsigned last = m_keys.Size() - 1;
    if (t >= m_keys[last].key || m_keys.Size() == 1) {
        param->GetObj()->Assign(*m_keys[last].value);
        param->Notify();
        m_cursor = last;
    } else if (t > m_keys[0].key) {
        KeyFrame& from = Find(t);
        const unsigned index = static_cast<unsigned>(&from - &m_keys[0]);
        // index + 1 exists because t lies strictly below the last key here, so Find cannot return
        // the last frame.
        interpolate(self, from, m_keys[index + 1], t, param);
    } else {
        param->GetObj()->Assign(*m_keys[0].value);
        param->Notify();
        m_cursor = 0;
    }
}

} // namespace Tolvark::DemoSys
