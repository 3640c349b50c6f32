#pragma once
// Key frame values of each value type are kept in one pool per type until the process
// ends, also after their key frames were removed or replaced.
#include "Data/CTQArray.h"
#include "Data/CTQMap.h"
#include "Data/CTQSmartPtr.h"
#include "Data/CTQString.h"

namespace Tolvark::DemoSys {

// The pool of value class V.
template <class V> Data::CTQArray<Common::CTQSmartPtr<V>>& TQValuePool()
{
    static Data::CTQArray<Common::CTQSmartPtr<V>> pool;
    return pool;
}

// Makes a key frame (time, value) from text: a new V is added to V's pool and set from the
// text, whose conversion failure propagates.
template <class V> Data::Pair<int, Data::IObject*> TQCreateKeyFrame(int time, const Data::CTQString& text)
{
    auto& pool = TQValuePool<V>();
    pool.Add(Common::CTQSmartPtr<V>(new V()));
    V* value = pool.Last().Get();
    value->FromString(text.c_str());
    return Data::Pair<int, Data::IObject*>{time, value};
}

} // namespace Tolvark::DemoSys
