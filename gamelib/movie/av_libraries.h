// FFmpeg's libraries, loaded when a movie is first opened or written rather than when the
// program starts: a program that shows no movie never maps them (they and what they load are
// well over a hundred shared libraries). Every FFmpeg function the movie player and the asset
// tool's writer call is reached through one table, filled from the libraries of the versions the
// game was compiled against.
//
// When the libraries or one of the functions cannot be found, there is no table: no movie opens
// (as when the movie file is missing) and no movie can be written.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/mathematics.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <string>

enum AvLibrary { kAvUtil, kSwResample, kSwScale, kAvCodec, kAvFormat, kAvLibraryCount };

// Every function of the table and the library that holds it.
#define KESTRANE_AV_FUNCTIONS(X)                                                                  \
  X(kAvUtil, av_log_set_level)                                                                    \
  X(kAvUtil, av_malloc)                                                                           \
  X(kAvUtil, av_free)                                                                             \
  X(kAvUtil, av_freep)                                                                            \
  X(kAvUtil, av_dict_set)                                                                         \
  X(kAvUtil, av_dict_free)                                                                        \
  X(kAvUtil, av_frame_alloc)                                                                      \
  X(kAvUtil, av_frame_free)                                                                       \
  X(kAvUtil, av_frame_unref)                                                                      \
  X(kAvUtil, av_frame_get_buffer)                                                                 \
  X(kAvUtil, av_channel_layout_default)                                                           \
  X(kAvUtil, av_channel_layout_copy)                                                              \
  X(kAvUtil, av_channel_layout_uninit)                                                            \
  X(kAvUtil, av_rescale)                                                                          \
  X(kAvUtil, av_rescale_q)                                                                        \
  X(kSwResample, swr_alloc_set_opts2)                                                             \
  X(kSwResample, swr_init)                                                                        \
  X(kSwResample, swr_convert)                                                                     \
  X(kSwResample, swr_free)                                                                        \
  X(kSwResample, swr_get_out_samples)                                                             \
  X(kSwScale, sws_isSupportedInput)                                                               \
  X(kSwScale, sws_getCachedContext)                                                               \
  X(kSwScale, sws_scale)                                                                          \
  X(kSwScale, sws_freeContext)                                                                    \
  X(kAvCodec, av_packet_alloc)                                                                    \
  X(kAvCodec, av_packet_free)                                                                     \
  X(kAvCodec, av_packet_unref)                                                                    \
  X(kAvCodec, av_packet_rescale_ts)                                                               \
  X(kAvCodec, avcodec_find_decoder)                                                               \
  X(kAvCodec, avcodec_find_encoder)                                                               \
  X(kAvCodec, avcodec_alloc_context3)                                                             \
  X(kAvCodec, avcodec_free_context)                                                               \
  X(kAvCodec, avcodec_open2)                                                                      \
  X(kAvCodec, avcodec_parameters_to_context)                                                      \
  X(kAvCodec, avcodec_parameters_from_context)                                                    \
  X(kAvCodec, avcodec_send_packet)                                                                \
  X(kAvCodec, avcodec_receive_frame)                                                              \
  X(kAvCodec, avcodec_send_frame)                                                                 \
  X(kAvCodec, avcodec_receive_packet)                                                             \
  X(kAvFormat, av_find_input_format)                                                              \
  X(kAvFormat, avformat_alloc_context)                                                            \
  X(kAvFormat, avformat_open_input)                                                               \
  X(kAvFormat, avformat_close_input)                                                              \
  X(kAvFormat, avformat_find_stream_info)                                                         \
  X(kAvFormat, av_find_best_stream)                                                               \
  X(kAvFormat, av_read_frame)                                                                     \
  X(kAvFormat, avio_alloc_context)                                                                \
  X(kAvFormat, avio_context_free)                                                                 \
  X(kAvFormat, avio_flush)                                                                        \
  X(kAvFormat, avformat_alloc_output_context2)                                                    \
  X(kAvFormat, avformat_free_context)                                                             \
  X(kAvFormat, avformat_new_stream)                                                               \
  X(kAvFormat, avformat_write_header)                                                             \
  X(kAvFormat, av_interleaved_write_frame)                                                        \
  X(kAvFormat, av_write_trailer)

// The functions, each of FFmpeg's own type and name: av.avcodec_open2(...).
struct AvFunctions {
#define KESTRANE_AV_MEMBER(library, name) decltype(&::name) name = nullptr;
  KESTRANE_AV_FUNCTIONS(KESTRANE_AV_MEMBER)
#undef KESTRANE_AV_MEMBER
};

// The libraries' file names, by AvLibrary: those of the major versions whose headers the game
// was compiled with (their interfaces hold within a major version).
extern const char* const kAvLibraryNames[kAvLibraryCount];

// Loads the named libraries (by AvLibrary) and fills every function of *table. False when a
// library cannot be loaded or lacks a function, with the reason in *why; libraries loaded by then
// stay loaded.
bool LoadAvFunctions(const char* const (&names)[kAvLibraryCount], AvFunctions* table, std::string* why);

// The table of kAvLibraryNames, loaded on the first call; null when they cannot be loaded, with
// the reason in *why when given. The answer is kept for the rest of the process.
const AvFunctions* AvLibraries(std::string* why = nullptr);

// For the tests of what happens without the libraries: while set, AvLibraries answers null as if
// they were missing. Cleared between tests.
void SetAvLibrariesMissingForTest(bool missing);
