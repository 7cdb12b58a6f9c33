set(THREADS_PREFER_PTHREAD_FLAG ON)
find_package(Threads REQUIRED)
# SDL2 shows the game; it is required, so that a build without it fails here instead of
# quietly making a program that can only run headless.
find_package(SDL2 QUIET CONFIG)
if(NOT SDL2_FOUND)
  find_package(PkgConfig QUIET)
  if(PkgConfig_FOUND)
    pkg_check_modules(SDL2PC QUIET IMPORTED_TARGET sdl2)
    if(SDL2PC_FOUND)
      add_library(SDL2::SDL2 ALIAS PkgConfig::SDL2PC)
      set(SDL2_FOUND TRUE)
    endif()
  endif()
endif()
if(NOT SDL2_FOUND)
  message(FATAL_ERROR "SDL2 is missing: run cmake/install_deps.sh (Debian package libsdl2-dev)")
endif()
# The program loads SDL2 when its display or its sound device first opens (platform/sdl2/
# sdl2_library.h), so the platform compiles against its headers alone, sdl2_headers; a program
# that calls SDL itself links SDL2::SDL2.
set(KESTRANE_SDL2_TARGET SDL2::SDL2)
get_target_property(sdl2_aliased SDL2::SDL2 ALIASED_TARGET)
if(sdl2_aliased)
  set(KESTRANE_SDL2_TARGET ${sdl2_aliased})
endif()
add_library(sdl2_headers INTERFACE)
target_include_directories(sdl2_headers SYSTEM INTERFACE
  $<TARGET_PROPERTY:${KESTRANE_SDL2_TARGET},INTERFACE_INCLUDE_DIRECTORIES>)
target_compile_definitions(sdl2_headers INTERFACE
  $<TARGET_PROPERTY:${KESTRANE_SDL2_TARGET},INTERFACE_COMPILE_DEFINITIONS>)
target_compile_options(sdl2_headers INTERFACE
  $<TARGET_PROPERTY:${KESTRANE_SDL2_TARGET},INTERFACE_COMPILE_OPTIONS>)
# libpng writes framebuffer dumps (null backend, tests, display_check).
find_package(PNG REQUIRED)
# FreeType renders the stand-in fonts from DejaVu (fonts-dejavu-core), located here.
find_package(Freetype REQUIRED)
find_file(KESTRANE_FONT_SANS DejaVuSans.ttf PATHS /usr/share/fonts/truetype/dejavu /usr/share/fonts/TTF
          NO_DEFAULT_PATH)
find_file(KESTRANE_FONT_SANS_BOLD DejaVuSans-Bold.ttf PATHS /usr/share/fonts/truetype/dejavu /usr/share/fonts/TTF
          NO_DEFAULT_PATH)
if(NOT KESTRANE_FONT_SANS OR NOT KESTRANE_FONT_SANS_BOLD)
  message(FATAL_ERROR "DejaVu Sans is missing: run cmake/install_deps.sh (Debian package fonts-dejavu-core)")
endif()
# The game library's checksum falls back on zlib's where the processor has no folding instructions.
find_package(ZLIB REQUIRED)
# FFmpeg's libraries play the movies (the asset tool writes the stand-in movies through them).
# Nothing links them: the game loads them when the first movie opens (gamelib/movie/
# av_libraries.h), so the programs compile against their headers alone, ffmpeg_headers.
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
  pkg_check_modules(FFMPEG QUIET IMPORTED_TARGET libavformat libavcodec libswscale libswresample libavutil)
endif()
if(NOT FFMPEG_FOUND)
  message(FATAL_ERROR "FFmpeg's libraries are missing: run cmake/install_deps.sh (Debian packages "
                      "libavformat-dev libavcodec-dev libswscale-dev libswresample-dev)")
endif()
add_library(ffmpeg_headers INTERFACE)
target_include_directories(ffmpeg_headers SYSTEM INTERFACE ${FFMPEG_INCLUDE_DIRS})
target_compile_options(ffmpeg_headers INTERFACE ${FFMPEG_CFLAGS_OTHER})
if(KESTRANE_TESTS)
  find_package(GTest REQUIRED)
endif()
if(KESTRANE_BENCH)
  find_package(benchmark QUIET)
endif()
