/*
 * Holds the case-blind comparison behind the string operators, the capped formatting, and the
 * members of the valueless base object that need the complete CTQAny and CTQType.
 */
#include "Data/CTQString.h"

#include "Data/CTQAny.h"
#include "Data/CTQType.h"

namespace Tolvark::Data {

namespace {
// Folds only A to Z; bytes above 127 pass through unchanged, whatever the locale.
inline int Lower(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;
}
} // namespace

int CTQString::Compare(const char* a, const char* b)
{
    // Unsigned bytes make characters above 127 sort after ASCII. Neither pointer may be null.
    const auto* pa = reinterpret_cast<const unsigned char*>(a);
    const auto* pb = reinterpret_cast<const unsigned char*>(b);
    for (;; ++pa, ++pb) {
        const int ca = Lower(*pa);
        const int cb = Lower(*pb);
        // Stops at the first difference or at a shared end: "abc" against "ABD" gives -1, and "ab"
        // sorts before "abc" because its NUL is lower.
        if (ca != cb || ca == 0) return ca - cb;
    }
}

CTQString CTQString::FormatList(const char* format, std::initializer_list<TQFormatArg> args)
{
    std::string text = TQFormatUnbounded(format, args);
    if (text.size() > kTQFormatLimit) text.resize(kTQFormatLimit);
    return CTQString(std::move(text));
}

IType* CTQString::GetType() const
{
    return CTQType<CTQString>::Instance();
}

IType* CTQObject<_, _>::GetType() const
{
    return CTQType<CTQObject<_, _>>::Instance();
}

void CTQObject<_, _>::FromString(const char*)
{
    throw Exceptions::CTQException("TQFromString failed. Type is not supported!");
}

bool CTQObject<_, _>::Equals(const IObject& other) const
{
    return GetType()->IsSameType(*other.GetType());
}

CTQAny CTQObject<_, _>::ToAny() const
{
    return CTQAny(_{});
}

IObject* CTQObject<_, _>::Clone() const
{
    return new CTQObject<_, _>();
}

// Keeps the address of the string, so the string must outlive the argument.
TQFormatArg::TQFormatArg(const CTQString& text) : m_kind(Kind::Object), m_object(&text), m_string(&text) {}

} // namespace Tolvark::Data
