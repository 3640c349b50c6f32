#pragma once
// What a serializable object tells about one member: its name, a pointer to it and the
// text of the pointer's type, which selects the member's encoder.
#include "Data/CTQAny.h"
#include "Data/CTQString.h"

#include <cstdint>

namespace Tolvark::Data::Serialization {

class CTQSerializable;

// The type-name text of a member pointer type (const T*).
template <class T> struct TQMemberTypeName;

#define TQ_MEMBER_TYPE_NAME(T, TEXT)                                                                         \
    template <> struct TQMemberTypeName<T> {                                                                 \
        static constexpr const char* value = TEXT;                                                           \
    }

TQ_MEMBER_TYPE_NAME(signed char, "signed char const *");
TQ_MEMBER_TYPE_NAME(short, "short const *");
TQ_MEMBER_TYPE_NAME(int, "int const *");
TQ_MEMBER_TYPE_NAME(std::int64_t, "__int64 const *");
TQ_MEMBER_TYPE_NAME(unsigned char, "unsigned char const *");
TQ_MEMBER_TYPE_NAME(unsigned short, "unsigned short const *");
TQ_MEMBER_TYPE_NAME(unsigned int, "unsigned int const *");
TQ_MEMBER_TYPE_NAME(std::uint64_t, "unsigned __int64 const *");
TQ_MEMBER_TYPE_NAME(float, "float const *");
TQ_MEMBER_TYPE_NAME(double, "double const *");
TQ_MEMBER_TYPE_NAME(long double, "long double const *");
TQ_MEMBER_TYPE_NAME(Tolvark::Data::CTQString, "class Tolvark::Data::CTQString const *");
TQ_MEMBER_TYPE_NAME(CTQSerializable*, "class Tolvark::Data::Serialization::CTQSerializable * const *");

#undef TQ_MEMBER_TYPE_NAME

class CTQSerializationSchema {
public:
    struct _sObjInfo {
        CTQString name;
        CTQString typeName;
        // Holds the member pointer as const T*.
        CTQAny object;

        template <class T> T* Member()
        {
            // Readers write through the pointer the owner registered for them.
            return const_cast<T*>(*any_cast<const T*>(&object));
        }
    };

    template <class T> static _sObjInfo Describe(const char* name, const T* member)
    {
        return _sObjInfo{CTQString(name), CTQString(TQMemberTypeName<T>::value), CTQAny(member)};
    }
};

} // namespace Tolvark::Data::Serialization
