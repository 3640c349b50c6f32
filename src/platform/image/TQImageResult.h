#pragma once
// The outcome of decoding or converting an image: the image, or a text saying why there is none.
#include "platform/image/CTQImage.h"

#include <string>
#include <utility>

namespace Tolvark::Platform {

struct TQImageResult {
    CTQImage image;
    std::string error;

    bool Ok() const { return error.empty(); }

    static TQImageResult Success(CTQImage decoded) { return TQImageResult{std::move(decoded), {}}; }
    static TQImageResult Failure(std::string why) { return TQImageResult{CTQImage{}, std::move(why)}; }
};

} // namespace Tolvark::Platform
