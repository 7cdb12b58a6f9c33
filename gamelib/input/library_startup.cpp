/*
 * Starts the library's services in a fixed order, stopping at the first failure, and ShutdownGL
 * takes them down in the reverse order. InitGLApp is separate: it records the program's identity
 * and sets the current folder, so relative paths resolve from the program's own folder.
 */
#include "gamelib/input/library_startup.h"

#include <string>

#include "gamelib/core/memory_handles.h"
#include "gamelib/gfx/blitters.h"
#include "gamelib/gfx/display_startup.h"
#include "gamelib/input/clock_and_random.h"
#include "gamelib/input/keyboard.h"
#include "gamelib/input/mouse.h"
#include "platform/files.h"
#include "platform/path_translation.h"
#include "platform/windows.h"

plat::HINSTANCE glAppInstance = 0;
int32_t glAppCmdShow = 0;
const char* glAppName = "KVGame";
const char* glAppTitle = "Kavorheim Game";

namespace {
MemPool* glPool = nullptr;
}

int32_t InitGL(int32_t x, int32_t y, int32_t depth, int32_t exclusive, int32_t maxMem,
               int32_t minMem) {
  const plat::HWND window = plat::FindWindowA(nullptr, nullptr);
  if (!window || !InitGLDirectDraw(window, exclusive, x, y, depth)) return 0;
  if (!InitGLMMgr(maxMem, minMem)) return 0;
  // The pool is made after the memory manager has accepted the same maxMem, and is released before
  // that manager shuts down.
  glPool = AllocNewMemPool(maxMem, 4096);
  if (!glPool) return 0;
  InitKVBlitter(depth);
  InitGLClock();
  InitGLKeys();
  InitGLMouse();
  return 1;
}

void ShutdownGL() {
  ShutdownGLMouse();
  ShutdownGLKeys();
  ShutdownGLClock();
  ShutDownKVBlitter();
  DeallocMemPool(nullptr);
  glPool = nullptr;
  ShutDownGLMem();
  ShutdownGLDirectDraw();
}

int32_t InitGLApp(plat::HINSTANCE hInstance, int32_t nCmdShow, const char* name, const char* title) {
  glAppInstance = hInstance;
  glAppCmdShow = nCmdShow;
  // The caller's pointer is kept without copying, so the string must outlive its use; null brings
  // back the default, even after an earlier call set another name.
  glAppName = name ? name : "KVGame";
  glAppTitle = title ? title : "Kavorheim Game";
  const std::string folder = plat::GetProgramFolder();
  plat::SetCurrentDirectoryA(folder.c_str());
  return 1;
}
