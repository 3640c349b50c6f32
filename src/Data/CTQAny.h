/*
 * Stores a value of a copyable type behind a virtual holder and hands it back only under that same
 * type. Construction wraps the value in a CHolder, copying clones the holder, and any_cast
 * compares the stored type with the requested one before it returns a pointer into the holder.
 */
#pragma once
#include "Data/Exceptions/CTQException.h"

#include <memory>
#include <typeinfo>
#include <utility>

namespace Tolvark::Data {

class CTQBad_Any_Cast : public Exceptions::CTQException {
public:
    CTQBad_Any_Cast()
        : CTQException("Tolvark::Data::CTQBad_Any_Cast: failed conversion using Tolvark::Data::any_cast")
    {
    }
};

// Holds at most one value of any copyable type; copying an any copies the value.
class CTQAny {
public:
    class CPlaceHolder {
    public:
        virtual ~CPlaceHolder() = default;
        virtual const std::type_info& type() const = 0;
        virtual CPlaceHolder* clone() const = 0;
    };

    template <class T> class CHolder : public CPlaceHolder {
    public:
        explicit CHolder(const T& value) : m_held(value) {}
        const std::type_info& type() const override { return typeid(T); }
        CPlaceHolder* clone() const override { return new CHolder(m_held); }
        T m_held;
    };

    CTQAny() = default;
    template <class T> CTQAny(const T& value) : m_content(std::make_unique<CHolder<T>>(value)) {}
    CTQAny(const CTQAny& other) : m_content(other.m_content ? other.m_content->clone() : nullptr) {}
    CTQAny(CTQAny&&) noexcept = default;
    // Taking the argument by value makes the copy before the old content is released, so
    // self-assignment works and one operator serves both copies and moves.
    CTQAny& operator=(CTQAny other) noexcept
    {
        m_content = std::move(other.m_content);
        return *this;
    }

    bool empty() const { return !m_content; }
    const std::type_info& type() const { return m_content ? m_content->type() : typeid(void); }

    template <class T> T* Get()
    {
        // The match is exact, without conversions: an any made from an int gives null for long.
        // This test is what makes the static_cast below valid.
        if (!m_content || m_content->type() != typeid(T)) return nullptr;
        return &static_cast<CHolder<T>*>(m_content.get())->m_held;
    }

private:
    std::unique_ptr<CPlaceHolder> m_content;
};

// A pointer to the held value when it is exactly of type T; throws CTQBad_Any_Cast otherwise.
template <class T> T* any_cast(CTQAny* any)
{
    T* value = any ? any->Get<T>() : nullptr;
    if (!value) throw CTQBad_Any_Cast();
    return value;
}

} // namespace Tolvark::Data
