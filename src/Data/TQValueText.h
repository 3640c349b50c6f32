#pragma once
// Text conversions of the scalar value classes. Each ToText overload writes into one
// buffer of its class, so the text is valid until the next conversion of the same class
// on the same thread: callers copy it at once.
#include <cstdint>

namespace Tolvark::Data {

const char* TQValueToText(bool value);
const char* TQValueToText(std::int32_t value);
const char* TQValueToText(std::uint32_t value);
const char* TQValueToText(std::uint8_t value);
const char* TQValueToText(std::uint16_t value);
const char* TQValueToText(std::int64_t value);
const char* TQValueToText(float value);

// Parses in the manner of the runtime library: numbers never fail (no number gives 0,
// trailing text is ignored); bool accepts only "true" or "false" in any letter case.
void TQValueFromText(const char* text, bool& out);
void TQValueFromText(const char* text, std::int32_t& out);
void TQValueFromText(const char* text, std::uint32_t& out);
void TQValueFromText(const char* text, std::uint8_t& out);
void TQValueFromText(const char* text, std::uint16_t& out);
void TQValueFromText(const char* text, std::int64_t& out);
void TQValueFromText(const char* text, float& out);

// The packed colour text of a separate buffer (colours and unsigned ints are distinct
// classes with their own buffers).
const char* TQColorValueToText(std::uint32_t value);

} // namespace Tolvark::Data
