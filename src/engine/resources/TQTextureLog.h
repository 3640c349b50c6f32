#pragma once
// Log lines of the texture code: each call writes one line (the line break is added).
#include <string>

namespace quarn {

void TQTextureInfo(const std::string& line);
void TQTextureError(const std::string& line);

} // namespace quarn
