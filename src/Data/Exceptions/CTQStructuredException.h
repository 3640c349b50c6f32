#pragma once
// A hardware fault (invalid memory access, division by zero, illegal instruction, bus
// error) described with the codes and names of the system's original platform.
#include "Data/Exceptions/CTQException.h"

#include <cstddef>
#include <cstdint>

namespace Tolvark::Data::Exceptions {

class CTQStructuredException : public CTQException {
public:
    CTQStructuredException(std::uint32_t code, std::uintptr_t address, const void* record = nullptr,
                           const void* context = nullptr);

    std::uint32_t GetCode() const { return m_code; }
    std::uintptr_t GetAddress() const { return m_address; }
    const void* GetRecord() const { return m_record; }
    const void* GetContext() const { return m_context; }

    // The name of an exception code, "<unkown>" for codes without one.
    static const char* NameOf(std::uint32_t code);
    // The exception code of a signal and its si_code; 0 when the signal has none.
    static std::uint32_t CodeOfSignal(int signal, int signalCode);
    // Writes the exception's text into a buffer without allocating, so a signal handler can
    // use it. Returns the length written.
    static std::size_t FormatText(char* buffer, std::size_t size, std::uint32_t code, std::uintptr_t address);

private:
    std::uint32_t m_code;
    std::uintptr_t m_address;
    const void* m_record;
    const void* m_context;
};

} // namespace Tolvark::Data::Exceptions
