/*
 * Wraps one formatter argument as a kind plus a value, so that a braced list can mix numbers,
 * texts and objects. The implicit constructors choose the kind at the call, and the accessors
 * later convert the value to whatever the specifier asks for. Texts and objects are held by
 * pointer and not copied, so they must outlive the formatting; temporaries written in the
 * formatting call itself do.
 */
#pragma once
// One argument of the base library's message formatter (see TQFormat.h).
#include <cstdint>
#include <string>
#include <type_traits>

namespace Tolvark::Data {

class IObject;
class CTQString;

class TQFormatArg {
public:
    enum class Kind { Signed, Unsigned, Double, Text, Object };

    // The width of the original type is kept because the value is widened to 64 bits: int -1
    // prints as "ffffffff" under "%x", a 64-bit -1 as sixteen f's.
    template <class I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>, int> = 0>
    TQFormatArg(I value) : m_bits(sizeof(I) * 8)
    {
        if constexpr (std::is_signed_v<I>) {
            m_kind = Kind::Signed;
            m_signed = value;
        } else {
            m_kind = Kind::Unsigned;
            m_unsigned = value;
        }
    }
    TQFormatArg(bool value) : m_kind(Kind::Signed), m_signed(value ? 1 : 0) {}
    TQFormatArg(double value) : m_kind(Kind::Double), m_double(value) {}
    TQFormatArg(const char* text) : m_kind(Kind::Text), m_text(text) {}
    TQFormatArg(const std::string& text) : m_kind(Kind::Text), m_text(text.c_str()) {}
    TQFormatArg(const IObject* object) : m_kind(Kind::Object), m_object(object) {}
    TQFormatArg(const IObject& object) : m_kind(Kind::Object), m_object(&object) {}
    TQFormatArg(const CTQString& text);
    // A bare nullptr converts equally well to several of the pointer types here, so without its
    // own constructor the call would be ambiguous.
    TQFormatArg(std::nullptr_t) : m_kind(Kind::Text) {}
    // Pointers to classes derived from IObject match here exactly and are passed on as objects, so
    // they don't print as addresses.
    template <class P, std::enable_if_t<std::is_base_of_v<IObject, P>, int> = 0>
    TQFormatArg(const P* object) : TQFormatArg(static_cast<const IObject*>(object))
    {
    }
    template <class P, std::enable_if_t<std::is_base_of_v<IObject, P>, int> = 0>
    TQFormatArg(P* object) : TQFormatArg(static_cast<const IObject*>(object))
    {
    }
    // Other object pointers become their address as an unsigned number.
    TQFormatArg(const void* pointer)
        : m_kind(Kind::Unsigned), m_bits(64), m_unsigned(reinterpret_cast<std::uintptr_t>(pointer))
    {
    }

    Kind GetKind() const { return m_kind; }
    int Bits() const { return m_bits; }
    std::int64_t Signed() const;
    std::uint64_t Unsigned() const;
    double Double() const;
    // The text for "%s": the text itself, or "<NULL>" for a null pointer.
    std::string Text() const;
    // The text for "%o": ToString() of the object, or "<NULLOBJ>" for a null pointer.
    std::string ObjectText() const;

private:
    Kind m_kind = Kind::Text;
    int m_bits = 32;
    std::int64_t m_signed = 0;
    std::uint64_t m_unsigned = 0;
    double m_double = 0;
    const char* m_text = nullptr;
    const IObject* m_object = nullptr;
    const CTQString* m_string = nullptr;
};

} // namespace Tolvark::Data
