/*
 * Turns a fault into text: CodeOfSignal maps a signal to an exception code, NameOf maps the code
 * to a name, and FormatText joins address, name and code in the caller's buffer. The signal
 * handler calls these static steps directly, and the constructor reaches FormatText through
 * TextOf, so both give the same wording.
 */
#include "Data/Exceptions/CTQStructuredException.h"

#include <csignal>

namespace Tolvark::Data::Exceptions {

namespace {

struct CodeName {
    std::uint32_t code;
    const char* name;
};

constexpr CodeName kNames[] = {
    {0x80000002u, "datatype misalignment"},
    {0x80000003u, "breakpoint"},
    {0x80000004u, "single step"},
    {0xC0000005u, "access violation"},
    {0xC0000006u, "in page error"},
    {0xC000001Du, "illegal instruction"},
    {0xC0000025u, "noncontinuable exception"},
    {0xC0000026u, "invalid disposition"},
    {0xC000008Cu, "array bounds exceeded"},
    {0xC000008Du, "flt denormal operand"},
    {0xC000008Eu, "flt divide by zero"},
    {0xC000008Fu, "flt inexact result"},
    {0xC0000090u, "invalid operation"},
    {0xC0000091u, "flt overflow"},
    {0xC0000092u, "flt stack check"},
    {0xC0000093u, "flt underflow"},
    {0xC0000094u, "integer divide by zero"},
    {0xC0000095u, "int overflow"},
    {0xC0000096u, "privileged instruction"},
    {0xC00000FDu, "stack overflow"},
};

// Appends text to a fixed buffer, never past its end; usable in a signal handler.
struct Writer {
    char* buffer;
    std::size_t size;
    std::size_t length = 0;
    void Put(char c)
    {
        // Keeps one byte free for the terminator and drops what does not fit: with size 4, three
        // characters are stored.
        if (length + 1 < size) buffer[length++] = c;
    }
    void Put(const char* text)
    {
        while (*text)
            Put(*text++);
    }
    void Hex(std::uint64_t value)
    {
        // A 64-bit value has at most 16 hex digits. They are collected lowest first and put out in
        // reverse: 0x1a is stored as 'a', '1' and written as 1a.
        char digits[17];
        int n = 0;
        // Runs at least once, so zero is written as 0.
        do {
            digits[n++] = "0123456789abcdef"[value & 15];
            value >>= 4;
        } while (value);
        while (n)
            Put(digits[--n]);
    }
};

} // namespace

const char* CTQStructuredException::NameOf(std::uint32_t code)
{
    for (const auto& entry : kNames)
        if (entry.code == code) return entry.name;
    return "<unkown>";
}

std::uint32_t CTQStructuredException::CodeOfSignal(int signal, int signalCode)
{
    switch (signal) {
    case SIGSEGV:
        return 0xC0000005u;
    case SIGILL:
        // Both privileged cases, opcode and register, share one code; any other SIGILL counts as
        // an illegal instruction.
        return signalCode == ILL_PRVOPC || signalCode == ILL_PRVREG ? 0xC0000096u : 0xC000001Du;
    case SIGBUS:
        return signalCode == BUS_ADRALN ? 0x80000002u : 0xC0000006u;
    case SIGFPE:
        switch (signalCode) {
        case FPE_INTDIV:
            return 0xC0000094u;
        case FPE_INTOVF:
            return 0xC0000095u;
        case FPE_FLTDIV:
            return 0xC000008Eu;
        case FPE_FLTOVF:
            return 0xC0000091u;
        case FPE_FLTUND:
            return 0xC0000093u;
        case FPE_FLTRES:
            return 0xC000008Fu;
        case FPE_FLTSUB:
            return 0xC000008Cu;
        default:
            return 0xC0000090u;
        }
    default:
        // No table entry has code 0, so NameOf gives its fallback text for it.
        return 0;
    }
}

// For SIGFPE with FPE_INTDIV at address 0x1a the code is 0xC0000094, and the text ends in 0x1a:
// 'integer divide by zero' (0xc0000094). The returned length leaves out the terminator.
std::size_t CTQStructuredException::FormatText(char* buffer, std::size_t size, std::uint32_t code,
                                               std::uintptr_t address)
{
    if (!buffer || size == 0) return 0;
    Writer w{buffer, size};
    w.Put("A Win32 structured exception has occurred at address 0x");
    w.Hex(address);
    w.Put(": '");
    w.Put(NameOf(code));
    w.Put("' (0x");
    w.Hex(code);
    w.Put(")");
    buffer[w.length] = '\0';
    return w.length;
}

namespace {
CTQString TextOf(std::uint32_t code, std::uintptr_t address)
{
    // The longest text is 112 characters: 55 of lead-in, 16 address digits, 24 for the longest
    // name, 8 code digits and 9 of punctuation.
    char buffer[256];
    CTQStructuredException::FormatText(buffer, sizeof buffer, code, address);
    return CTQString(buffer);
}
} // namespace

CTQStructuredException::CTQStructuredException(std::uint32_t code, std::uintptr_t address, const void* record,
                                               const void* context)
    : CTQException(TextOf(code, address)), m_code(code), m_address(address), m_record(record),
      m_context(context)
{
}

} // namespace Tolvark::Data::Exceptions
