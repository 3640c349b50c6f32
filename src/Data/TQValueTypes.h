/*
 * Implements the typed parameter values behind the common object interface, with one template
 * whose behaviour is chosen at compile time from T and U. T decides storage, parsing and default
 * range; U separates classes that store the same T. Text passes through the TQValueText functions,
 * except for vectors, which can be copied and compared but not parsed. Assignment between
 * different classes goes through text, so it follows the parsing rules of the target. The
 * type-name table at the end gives each listed class a fixed name.
 */
#pragma once
// CTQObject<T,U>: a parameter value storing T and named by U (usually T itself; colours and
// vectors are named by an engine class). Instances: bool, int, unsigned int, unsigned char,
// unsigned short, __int64, float, the packed colour and the three vectors; CTQObject<_,U>
// is a valueless object such as a parameter group's value part.
#include "Data/CTQAny.h"
#include "Data/CTQObject.h"
#include "Data/CTQType.h"
#include "Data/D3DXVector.h"
#include "Data/Exceptions/CTQException.h"
#include "Data/TQValueText.h"

#include <cstdint>
#include <cstdio>
#include <type_traits>

namespace quarn {
// A declaration is enough, as the class serves only as a tag in type comparisons and template
// arguments.
class Color;
} // namespace quarn

namespace Tolvark::Data {

// Selects the branches of ToString() and FromString() that do without a text conversion.
template <class T>
inline constexpr bool kTQIsVector =
    std::is_same_v<T, D3DXVECTOR2> || std::is_same_v<T, D3DXVECTOR3> || std::is_same_v<T, D3DXVECTOR4>;

// Per-instance facts: the class default range and whether the editor treats it as a number.
template <class T, class U> struct TQValueTraits {
    // T must equal U, which leaves out the packed colour although it stores an unsigned int; bool
    // is left out by name.
    static constexpr bool numeric =
        std::is_arithmetic_v<T> && !std::is_same_v<T, bool> && std::is_same_v<T, U>;
    // Looks at T alone, so the packed colour reports the range of unsigned int; vectors fall
    // through to "<N/A>".
    static const char* DefaultRange()
    {
        if constexpr (std::is_same_v<T, bool>)
            return "true,false";
        else if constexpr (std::is_same_v<T, std::int32_t>)
            return "[-2147483648,2147483647]";
        else if constexpr (std::is_same_v<T, std::uint32_t>)
            return "[0,4294967295]";
        else if constexpr (std::is_same_v<T, std::uint8_t>)
            return "[0,255]";
        else if constexpr (std::is_same_v<T, std::uint16_t>)
            return "[0,65535]";
        else if constexpr (std::is_same_v<T, std::int64_t>)
            return "[-9223372036854775808,9223372036854775807]";
        else if constexpr (std::is_same_v<T, float>)
            return "[-3.402823e+38,3.402823e+38]";
        else
            return "<N/A>";
    }
};

// Holds one T by value. The overrides below are the way in for code that knows only the base,
// while Get() and Set() reach the value directly.
template <class T, class U> class CTQObject : public CTQObjectBase {
public:
    using ValueType = T;

    // The initializer matters for the scalar types, which start at 0 or false instead of an
    // indeterminate value.
    CTQObject() : m_value() {}
    explicit CTQObject(const T& value) : m_value(value) {}
    CTQObject(const CTQObject& other) : CTQObjectBase(other), m_value(other.m_value) {}
    // Copies the value and leaves the base part as it is, unlike the copy constructor, which
    // copies both.
    CTQObject& operator=(const CTQObject& other)
    {
        m_value = other.m_value;
        return *this;
    }
    CTQObject& operator=(const T& value)
    {
        m_value = value;
        return *this;
    }

    const T& Get() const { return m_value; }
    T& Get() { return m_value; }
    void Set(const T& value) { m_value = value; }
    operator const T&() const { return m_value; }

    IType* GetType() const override { return CTQType<CTQObject>::Instance(); }

    // Apart from bool, the text sits in a thread-local buffer that the next ToString() of the same
    // class on the same thread overwrites. Comparing or printing two objects of one class
    // therefore needs a copy of the first text.
    const char* ToString() const override
    {
        if constexpr (kTQIsVector<T>) {
            // Vectors have no text form: the editor gets a token naming the object.
            thread_local char buffer[2 + 2 * sizeof(void*) + 1];
            // Made from the object's address and not from its components, so the token doesn't
            // change when the vector does.
            std::snprintf(buffer, sizeof buffer, "0x%lx",
                          static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(this)));
            return buffer;
        } else if constexpr (std::is_same_v<U, quarn::Color>) {
            // The stored type is the same as that of CTQUInt, so overloading can't tell the two
            // apart and the colour function is called by name.
            return TQColorValueToText(m_value);
        } else {
            return TQValueToText(m_value);
        }
    }

    void FromString(const char* text) override
    {
        if constexpr (kTQIsVector<T>) {
            (void)text;
            throw Exceptions::CTQException("TQFromString failed. Type is not supported!");
        } else {
            // Parsed into a local first: if the bool conversion throws, m_value keeps its old
            // value.
            T parsed{};
            TQValueFromText(text, parsed);
            m_value = parsed;
        }
    }

    void Assign(const IObject& other) override
    {
        // The direct copy is what makes vectors assignable at all, since their FromString()
        // throws.
        if (const auto* same = dynamic_cast<const CTQObject*>(&other)) {
            m_value = same->m_value;
            return;
        }
        // The other object's text is parsed by this class's rules: a CTQFloat of 2.5 gives a
        // CTQInt of 2, a CTQInt of 300 gives a CTQUChar of 44, and a CTQInt of 1 makes a CTQBool
        // throw.
        FromString(other.ToString());
    }

    bool Equals(const IObject& other) const override
    {
        // Values of different classes are unequal even if their texts agree, such as a CTQInt and
        // a CTQUInt that both hold 5.
        if (!GetType()->IsSameType(*other.GetType())) return false;
        const auto* same = dynamic_cast<const CTQObject*>(&other);
        return same && same->m_value == m_value;
    }

    bool IsNumeric() const override { return TQValueTraits<T, U>::numeric; }
    CTQAny ToAny() const override { return CTQAny(m_value); }
    // The caller owns the new object. It is built from the value alone, so nothing held in the
    // base part is carried over.
    IObject* Clone() const override { return new CTQObject(m_value); }

protected:
    const char* DefaultRange() const override { return TQValueTraits<T, U>::DefaultRange(); }

    T m_value;
};

// A valueless object named by U: prints "<N/A>", cannot be set from text.
template <class U> class CTQObject<_, U> : public CTQObjectBase {
public:
    IType* GetType() const override { return CTQType<CTQObject>::Instance(); }
    const char* ToString() const override { return "<N/A>"; }
    void FromString(const char*) override
    {
        throw Exceptions::CTQException("TQFromString failed. Type is not supported!");
    }
    // Ignored rather than refused, in contrast to FromString(), so a caller may assign without
    // first asking whether there is a value.
    void Assign(const IObject&) override {}
    // With no value to compare, two objects of the same type are equal.
    bool Equals(const IObject& other) const override { return GetType()->IsSameType(*other.GetType()); }
    bool IsNumeric() const override { return false; }
    CTQAny ToAny() const override { return CTQAny(_{}); }
    IObject* Clone() const override { return new CTQObject(); }
};

using CTQBool = CTQObject<bool, bool>;
using CTQInt = CTQObject<std::int32_t, std::int32_t>;
using CTQUInt = CTQObject<std::uint32_t, std::uint32_t>;
using CTQUChar = CTQObject<std::uint8_t, std::uint8_t>;
using CTQUShort = CTQObject<std::uint16_t, std::uint16_t>;
using CTQInt64 = CTQObject<std::int64_t, std::int64_t>;
using CTQFloat = CTQObject<float, float>;
using CTQVector2 = CTQObject<D3DXVECTOR2, quarn::Vector2>;
using CTQVector3 = CTQObject<D3DXVECTOR3, quarn::Vector>;
using CTQVector4 = CTQObject<D3DXVECTOR4, quarn::Vector4>;

// CLASS has to be an alias: the comma inside a template argument list would split it into two
// macro arguments.
#define TQ_VALUE_TYPE_NAME(CLASS, TEXT)                                                                      \
    template <> struct TQTypeName<CLASS> {                                                                   \
        static constexpr const char* value = TEXT;                                                           \
    }

// The texts are written out by hand, so they are the same with every compiler; std::int32_t is
// named "int" and std::int64_t "__int64".
TQ_VALUE_TYPE_NAME(CTQBool, "class Tolvark::Data::CTQObject<bool,bool>");
TQ_VALUE_TYPE_NAME(CTQInt, "class Tolvark::Data::CTQObject<int,int>");
TQ_VALUE_TYPE_NAME(CTQUInt, "class Tolvark::Data::CTQObject<unsigned int,unsigned int>");
TQ_VALUE_TYPE_NAME(CTQUChar, "class Tolvark::Data::CTQObject<unsigned char,unsigned char>");
TQ_VALUE_TYPE_NAME(CTQUShort, "class Tolvark::Data::CTQObject<unsigned short,unsigned short>");
TQ_VALUE_TYPE_NAME(CTQInt64, "class Tolvark::Data::CTQObject<__int64,__int64>");
TQ_VALUE_TYPE_NAME(CTQFloat, "class Tolvark::Data::CTQObject<float,float>");
TQ_VALUE_TYPE_NAME(CTQVector2, "class Tolvark::Data::CTQObject<struct D3DXVECTOR2,class quarn::Vector2>");
TQ_VALUE_TYPE_NAME(CTQVector3, "class Tolvark::Data::CTQObject<struct D3DXVECTOR3,class quarn::Vector>");
TQ_VALUE_TYPE_NAME(CTQVector4, "class Tolvark::Data::CTQObject<struct D3DXVECTOR4,class quarn::Vector4>");
using CTQPackedColor = CTQObject<std::uint32_t, quarn::Color>;
// Differs from the name of CTQUInt in the second argument only, which keeps the two classes apart
// by name.
TQ_VALUE_TYPE_NAME(CTQPackedColor, "class Tolvark::Data::CTQObject<unsigned int,class quarn::Color>");

} // namespace Tolvark::Data
