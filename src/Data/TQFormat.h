#pragma once
// The message formatter of the base library. Specifiers: %d signed decimal, %b signed
// binary, %x unsigned lower-case hexadecimal, %s text ("<NULL>" for null), %o the text of
// an IObject ("<NULLOBJ>" for null), %f a number rounded to single precision with 12
// significant digits. Any other character after "%" is copied with the "%" and uses no
// argument.
#include "Data/TQFormatArg.h"

#include <cstddef>
#include <initializer_list>
#include <string>

namespace Tolvark::Data {

// Formats without a length bound.
std::string TQFormatUnbounded(const char* format, std::initializer_list<TQFormatArg> args);

// Formats into a caller's buffer of the given size; the text is cut to size - 1 bytes and
// always terminated. Returns the length written.
std::size_t TQFormatInto(char* buffer, std::size_t size, const char* format,
                         std::initializer_list<TQFormatArg> args);

// The largest number of characters a formatted CTQString holds (its work buffer is 1024 bytes).
constexpr std::size_t kTQFormatLimit = 1023;

} // namespace Tolvark::Data
