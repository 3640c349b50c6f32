#pragma once
#include "Data/Exceptions/CTQException.h"

#include <functional>
#include <string>

namespace pallomir::test {

// The message of the CTQException that f throws, or "<no exception>".
inline std::string Failure(const std::function<void()>& f)
{
    try {
        f();
    } catch (const Tolvark::Data::Exceptions::CTQException& e) {
        return e.GetMessage();
    }
    return "<no exception>";
}

} // namespace pallomir::test
