// RIFF WAVE data: finds the format and the sample data for the sound manager.
#pragma once

#include <cstdint>

#include "gamelib/core/buffered_reader.h"
#include "platform/sound.h"

// Opens a reader of the given source type (buffered_reader.h) over RIFF WAVE data and reads its
// "fmt " chunk into a new fixed block (the format, then its extra bytes; the caller frees it
// with DeallocMPPtr) stored through ppwfxInfo. Returns the reader at the first sample byte, with
// that position in *dataPos and the sample bytes in *dataLength; the reader's data ends where
// the samples end. Null on failure, with *ppwfxInfo null and the reader closed (an open handle
// handed in stays open).
//
// Refused: no "RIFF"/"WAVE", a "fmt " chunk under 16 bytes or whose extra bytes run past it, a
// format of no channels, no samples a second, or samples of no bits or more than 32 (PCM: under
// a byte a frame), "data" before "fmt ", a chunk running past the data. A "data" chunk longer
// than what is left is held to what is there.
BReadID OpenWAVEFile(const void* pszFileName, int32_t pType, plat::WAVEFORMATEX** ppwfxInfo, int32_t* dataPos,
                     int32_t* dataLength);
