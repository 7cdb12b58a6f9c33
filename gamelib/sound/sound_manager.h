// The sound manager: 'WAVE' resources become ready sound buffers through their translator;
// the same sound wanted twice at once is handed out as a duplicate; every buffer handed out is
// given back with one GLSndDeallocBuffer; bulk operations walk all buffers.
#pragma once

#include <cstdint>

#include "gamelib/res/resource_library.h"
#include "gamelib/sound/sound_driver.h"

// Bit 0x1: the driver is ready; bit 0x2: sounds are on. 0: not started, or no driver.
enum : int32_t {
  GLSND_STATE_READY = 0x1,
  GLSND_STATE_ON = 0x2,
};
extern int32_t glSndState;

constexpr uint32_t GLSND_WAVE_TYPE = KVLibCode('W', 'A', 'V', 'E');

// Starts the driver (once) and registers the 'WAVE' translator; 1 when sound is ready.
int32_t InitGLSnd(int32_t exclusive, const plat::WAVEFORMATEX* pPreferredFormat);
void ShutdownGLSnd();
// With the driver ready: 2 turns sounds on, anything else off.
void GLSndSetState(int32_t state);
// A buffer ready to play, or null (sounds off, no such sound, no memory).
GLSndBuffer* GLSndGetKvLibWAVE(MPHandle hLib, uint32_t id);
// The same for a sound played while it is read; one user at a time (a second is fatal).
GLSndBuffer* GLSndGetKvLibWAVEStreamed(MPHandle hLib, uint32_t id);
// Stops a buffer and gives it back (to the library, or to the driver).
void GLSndDeallocBuffer(GLSndBuffer* pSnd);
void GLSndStopAll();
void GLSndDeallocAll();
// Gives back every buffer last started before the tick count `when` (only the stopped ones when
// onlyStopped is set).
void GLSndDeallocOld(uint32_t when, int32_t onlyStopped);
// Gives back every stopped buffer marked GLSND_INFO_FREE_WHEN_STOPPED.
void GLSndDeallocFreeStopped();

intptr_t KVLibWAVETranslator(MPHandle lib, uint32_t typeID, intptr_t dataID, KVLibDataEntry* entry, int32_t msg);

// The master buffer a 'WAVE' entry holds (null when not loaded).
GLSndBuffer* GLSndEntryBuffer(const KVLibDataEntry* entry);
