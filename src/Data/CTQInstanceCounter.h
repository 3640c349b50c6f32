#pragma once
#include "Data/CTQSingleton.h"

#include <map>
#include <string>

namespace Tolvark::Common {

// Counts live objects per class, keyed by the class's type-identity text.
class CTQInstanceCounter : public CTQSingleton<CTQInstanceCounter, 1> {
public:
    int Increment(const char* type);
    // Throws when the type was never counted.
    int Decrement(const char* type);

private:
    std::map<std::string, int> m_counts;
};

} // namespace Tolvark::Common
