#pragma once
// The parts of libavcodec, libavutil and libswscale the compressors call, opened at run time
// by their sonames. The player plays without them; only a compressed recording loads them,
// so a finished demo starts on a machine that lacks the codec libraries.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libavutil/rational.h>
#include <libswscale/swscale.h>
}

#include <memory>
#include <string>
#include <vector>

namespace Tolvark::Platform {

class CTQAvCodecLibrary {
public:
    // The libraries' sonames, in the order they are opened.
    struct Names {
        std::string avutil, swscale, avcodec;
    };

    // The sonames of the library versions the headers describe (libavcodec.so.59 and so on).
    static Names DefaultNames();
    // The libraries of the default names, opened on first use and kept for the rest of the run;
    // null when they cannot be opened, with the reason in *error.
    static const CTQAvCodecLibrary* Shared(std::string* error);
    // Opens the libraries of the given names; null with the reason in *error when one is
    // missing or lacks a function the compressors call.
    static std::unique_ptr<CTQAvCodecLibrary> Open(const Names& names, std::string* error);

    ~CTQAvCodecLibrary();
    CTQAvCodecLibrary(const CTQAvCodecLibrary&) = delete;
    CTQAvCodecLibrary& operator=(const CTQAvCodecLibrary&) = delete;

    decltype(&::avcodec_find_encoder) avcodec_find_encoder = nullptr;
    decltype(&::avcodec_alloc_context3) avcodec_alloc_context3 = nullptr;
    decltype(&::avcodec_open2) avcodec_open2 = nullptr;
    decltype(&::avcodec_free_context) avcodec_free_context = nullptr;
    decltype(&::avcodec_send_frame) avcodec_send_frame = nullptr;
    decltype(&::avcodec_receive_packet) avcodec_receive_packet = nullptr;
    decltype(&::av_packet_alloc) av_packet_alloc = nullptr;
    decltype(&::av_packet_free) av_packet_free = nullptr;
    decltype(&::av_packet_unref) av_packet_unref = nullptr;
    decltype(&::av_frame_alloc) av_frame_alloc = nullptr;
    decltype(&::av_frame_free) av_frame_free = nullptr;
    decltype(&::av_frame_get_buffer) av_frame_get_buffer = nullptr;
    decltype(&::av_frame_make_writable) av_frame_make_writable = nullptr;
    decltype(&::av_strerror) av_strerror = nullptr;
    decltype(&::av_reduce) av_reduce = nullptr;
    decltype(&::sws_getContext) sws_getContext = nullptr;
    decltype(&::sws_freeContext) sws_freeContext = nullptr;
    decltype(&::sws_scale) sws_scale = nullptr;
    decltype(&::sws_getCoefficients) sws_getCoefficients = nullptr;
    decltype(&::sws_setColorspaceDetails) sws_setColorspaceDetails = nullptr;

private:
    CTQAvCodecLibrary() = default;
    bool OpenLibrary(const std::string& soname, std::string* error);
    bool Resolve(std::string* error);

    std::vector<void*> m_handles;
};

} // namespace Tolvark::Platform
