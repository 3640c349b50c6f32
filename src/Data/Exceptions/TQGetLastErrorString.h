#pragma once

namespace Tolvark::Data::Exceptions {

// The text of the last system error (errno) without a trailing line break. The buffer is
// per thread; use the text before the next call.
const char* TQGetLastErrorString();

} // namespace Tolvark::Data::Exceptions
