/*
 * Wraps std::string as both a general text type and a parameter value. Null text counts as empty
 * in construction from a lone pointer, assignment, appending and EqualsText. Equality and ordering
 * all run through the static Compare, which Less then passes on to maps. The name and range belong
 * to the base class and are untouched by changes to the text.
 */
#pragma once
// The system's string: bytes ending in NUL, compared without regard to letter case, and
// also a parameter value type.
#include "Data/CTQObject.h"
#include "Data/TQFormat.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace Tolvark::Data {

class CTQString : public CTQObject<_, _> {
public:
    CTQString() { m_text.reserve(16); }
    CTQString(const char* text) : m_text(text ? text : "") {}
    // Takes exactly length bytes, so the text need not end in NUL but must not be null. Embedded
    // NULs are kept, though comparisons stop at the first one.
    CTQString(const char* text, std::size_t length) : m_text(text, length) {}
    CTQString(std::string text) : m_text(std::move(text)) {}
    CTQString(std::string_view text) : m_text(text) {}
    // The base is built afresh, so a copy starts without the source's name and range.
    CTQString(const CTQString& other) : CTQObject<_, _>(), m_text(other.m_text) {}
    CTQString(CTQString&& other) noexcept : CTQObject<_, _>(), m_text(std::move(other.m_text)) {}
    CTQString& operator=(const CTQString& other)
    {
        // Only the text is replaced; the target keeps its own name and range.
        m_text = other.m_text;
        return *this;
    }
    CTQString& operator=(CTQString&& other) noexcept
    {
        m_text = std::move(other.m_text);
        return *this;
    }
    CTQString& operator=(const char* text)
    {
        m_text = text ? text : "";
        return *this;
    }

    // The formatting construction: at most 1023 characters are kept.
    template <class... A> static CTQString Format(const char* format, const A&... args)
    {
        // Each argument is wrapped in a TQFormatArg that lives until FormatList returns, long
        // enough for those that refer to a string.
        return FormatList(format, {TQFormatArg(args)...});
    }
    static CTQString FormatList(const char* format, std::initializer_list<TQFormatArg> args);

    // The pointer is valid only until the text is next changed or the string is destroyed.
    const char* c_str() const { return m_text.c_str(); }
    const char* GetText() const { return m_text.c_str(); }
    std::size_t GetLength() const { return m_text.size(); }
    bool IsEmpty() const { return m_text.empty(); }
    const std::string& Str() const { return m_text; }
    std::string_view View() const { return m_text; }
    // An index equal to the length reads the closing NUL; anything larger is out of bounds.
    char operator[](std::size_t index) const { return m_text[index]; }

    // Compares without regard to letter case, as the runtime library's _stricmp does.
    int compare(const CTQString& other) const { return Compare(c_str(), other.c_str()); }
    // Negative, zero or positive as a sorts before, equal to or after b. Unlike EqualsText it does
    // not accept null.
    static int Compare(const char* a, const char* b);
    bool EqualsText(const char* text) const { return Compare(c_str(), text ? text : "") == 0; }

    CTQString& operator+=(const CTQString& other)
    {
        m_text += other.m_text;
        return *this;
    }
    CTQString& operator+=(const char* text)
    {
        m_text += text ? text : "";
        return *this;
    }
    CTQString& operator+=(char c)
    {
        m_text += c;
        return *this;
    }
    friend CTQString operator+(const CTQString& a, const CTQString& b)
    {
        return CTQString(a.m_text + b.m_text);
    }
    friend CTQString operator+(const CTQString& a, const char* b)
    {
        return CTQString(a.m_text + (b ? b : ""));
    }
    friend CTQString operator+(const char* a, const CTQString& b)
    {
        return CTQString((a ? a : "") + b.m_text);
    }

    // Equality and ordering must ignore case alike, or a map could treat as one key two texts that
    // compare unequal.
    friend bool operator==(const CTQString& a, const CTQString& b) { return a.compare(b) == 0; }
    friend bool operator==(const CTQString& a, const char* b) { return a.EqualsText(b); }
    friend bool operator<(const CTQString& a, const CTQString& b) { return a.compare(b) < 0; }

    // IObject
    IType* GetType() const override;
    const char* ToString() const override { return m_text.c_str(); }
    void FromString(const char* text) override { m_text = text ? text : ""; }
    // Accepts an object of any type through its printed text, so a valueless object gives "<N/A>".
    void Assign(const IObject& other) override { m_text = other.ToString(); }
    // Copies the stored std::string, so embedded NULs survive, unlike in Assign, which reads up to
    // the first one.
    IObject* Clone() const override { return new CTQString(m_text); }

private:
    std::string m_text;
};

template <> struct TQTypeName<CTQString> {
    static constexpr const char* value = "class Tolvark::Data::CTQString";
};

// Ordering for maps keyed by CTQString: letter case ignored.
template <class K> struct Less {
    // Under this order "Map" and "map" are one key, while integer keys sort by value.
    bool operator()(const K& a, const K& b) const { return a < b; }
};

} // namespace Tolvark::Data
