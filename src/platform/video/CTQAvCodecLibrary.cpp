/*
 * Loads the FFmpeg libraries at run time and fills a table of function pointers from them. Shared
 * opens the default set once per process; Open does the work for any set of names, first loading
 * the three libraries, then resolving the symbols. A failure at either step destroys the partly
 * built object, whose destructor closes the handles gathered so far, and passes a readable reason
 * back.
 */
#include "platform/video/CTQAvCodecLibrary.h"

#include <dlfcn.h>

#include <mutex>

namespace Tolvark::Platform {

namespace {

// Debian names a runtime package after the library and its major version (libavcodec59).
std::string PackageOf(const std::string& soname)
{
    // For "libavcodec.so.59" this joins the part before ".so." and the part after it; a name
    // without ".so." comes back unchanged.
    const std::size_t so = soname.find(".so.");
    if (so == std::string::npos) return soname;
    return soname.substr(0, so) + soname.substr(so + 4);
}

template <typename Function> bool Find(void* handle, const char* symbol, Function& function)
{
    // The pointer type is deduced from the member passed in, so the declaration of that member
    // must match the real function.
    function = reinterpret_cast<Function>(dlsym(handle, symbol));
    return function != nullptr;
}

} // namespace

CTQAvCodecLibrary::Names CTQAvCodecLibrary::DefaultNames()
{
    // The major versions come from the headers used at build time. Structures such as
    // AVCodecContext are accessed directly, and their layout holds just within one major version.
    return {"libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR),
            "libswscale.so." AV_STRINGIFY(LIBSWSCALE_VERSION_MAJOR),
            "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR)};
}

const CTQAvCodecLibrary* CTQAvCodecLibrary::Shared(std::string* error)
{
    static std::once_flag once;
    static std::unique_ptr<CTQAvCodecLibrary> shared;
    static std::string reason;
    // A failed load is remembered as well: later calls get null and the same reason without
    // another try. The static keeps ownership, so callers must not delete the result.
    std::call_once(once, [] { shared = Open(DefaultNames(), &reason); });
    if (!shared && error) *error = reason;
    return shared.get();
}

std::unique_ptr<CTQAvCodecLibrary> CTQAvCodecLibrary::Open(const Names& names, std::string* error)
{
    std::unique_ptr<CTQAvCodecLibrary> library(new CTQAvCodecLibrary);
    // Resolve picks the handles by position, so this order must stay in step with its indices.
    for (const std::string* soname : {&names.avutil, &names.swscale, &names.avcodec})
        if (!library->OpenLibrary(*soname, error)) return nullptr;
    if (!library->Resolve(error)) return nullptr;
    return library;
}

CTQAvCodecLibrary::~CTQAvCodecLibrary()
{
    // Closes in reverse order of loading, so libavutil, which the other two depend on, goes last.
    for (auto it = m_handles.rbegin(); it != m_handles.rend(); ++it)
        dlclose(*it);
}

bool CTQAvCodecLibrary::OpenLibrary(const std::string& soname, std::string* error)
{
    // RTLD_NOW binds the symbols at once, so an unusable library fails here and not in the middle
    // of a recording. RTLD_LOCAL keeps its symbols out of later lookups by other libraries.
    void* handle = dlopen(soname.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // dlerror clears its message when read, so the text is fetched once and kept.
        const char* why = dlerror();
        if (error)
            *error = "compressed recording needs " + soname + " (Debian package " + PackageOf(soname) +
                     "), which cannot be loaded: " + (why ? why : "not found") +
                     "; record with --video-codec none or install the package";
        return false;
    }
    m_handles.push_back(handle);
    return true;
}

bool CTQAvCodecLibrary::Resolve(std::string* error)
{
    void* avutil = m_handles[0];
    void* swscale = m_handles[1];
    void* avcodec = m_handles[2];
    const char* missing = nullptr;
    // After the first miss the remaining lookups are skipped, so the error names the first missing
    // symbol. Later pointers stay unresolved, which is harmless because Open then discards the
    // object.
    auto need = [&missing](void* handle, const char* symbol, auto& function) {
        if (!missing && !Find(handle, symbol, function)) missing = symbol;
    };
    need(avcodec, "avcodec_find_encoder", avcodec_find_encoder);
    need(avcodec, "avcodec_alloc_context3", avcodec_alloc_context3);
    need(avcodec, "avcodec_open2", avcodec_open2);
    need(avcodec, "avcodec_free_context", avcodec_free_context);
    need(avcodec, "avcodec_send_frame", avcodec_send_frame);
    need(avcodec, "avcodec_receive_packet", avcodec_receive_packet);
    need(avcodec, "av_packet_alloc", av_packet_alloc);
    need(avcodec, "av_packet_free", av_packet_free);
    need(avcodec, "av_packet_unref", av_packet_unref);
    need(avutil, "av_frame_alloc", av_frame_alloc);
    need(avutil, "av_frame_free", av_frame_free);
    need(avutil, "av_frame_get_buffer", av_frame_get_buffer);
    need(avutil, "av_frame_make_writable", av_frame_make_writable);
    need(avutil, "av_strerror", av_strerror);
    need(avutil, "av_reduce", av_reduce);
    need(swscale, "sws_getContext", sws_getContext);
    need(swscale, "sws_freeContext", sws_freeContext);
    need(swscale, "sws_scale", sws_scale);
    need(swscale, "sws_getCoefficients", sws_getCoefficients);
    need(swscale, "sws_setColorspaceDetails", sws_setColorspaceDetails);
    if (missing && error) *error = std::string("the codec libraries lack ") + missing;
    return missing == nullptr;
}

} // namespace Tolvark::Platform
