#pragma once
// Passes every write to each of a set of output streams it does not own.
#include "Data/CTQArray.h"
#include "IO/ITQOStream.h"

namespace Tolvark::IO {

template <class C> class CTQOMultiStream : public CTQOStream<C> {
public:
    CTQOMultiStream() { this->m_bOpen = true; }
    void Add(ITQOStream<C>* stream)
    {
        if (stream) m_outputs.Add(stream);
    }
    std::int32_t Write(const C* data, std::int32_t count) override
    {
        for (auto* out : m_outputs)
            out->Write(data, count);
        this->m_iWriteCount += count;
        return count;
    }
    void Close() override { this->m_bOpen = false; }
    unsigned Size() const { return m_outputs.Size(); }

private:
    Data::CTQArray<ITQOStream<C>*> m_outputs;
};

} // namespace Tolvark::IO
