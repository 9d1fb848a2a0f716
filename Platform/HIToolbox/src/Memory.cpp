/*
 * Memory.cpp - handles: a master pointer followed by the block's size, so
 * that a Handle (pointer to the master pointer) finds its size.
 */
#include <HIToolbox/MacMemory.h>

#include <cstdlib>
#include <cstring>

namespace {

// The master pointer must be the first field: a Handle is &block->master, which equals the block's
// address, so BlockOf can cast straight back.
struct HandleBlock {
  Ptr master;
  Size size;
};

OSErr gMemError = noErr;

HandleBlock *BlockOf(Handle h) {
  return reinterpret_cast<HandleBlock *>(h);
}

} // namespace

extern "C" {

Handle NewHandle(Size byteCount) {
  // Preset to memFullErr so every early failure reports it.
  gMemError = memFullErr;
  if (byteCount < 0) return nullptr;
  auto *block = static_cast<HandleBlock *>(std::calloc(1, sizeof(HandleBlock)));
  if (block == nullptr) return nullptr;
  // A zero-byte request still allocates one byte so the master pointer is never null; calloc
  // zero-fills the contents.
  block->master = static_cast<Ptr>(std::calloc(1, byteCount > 0 ? static_cast<size_t>(byteCount) : 1));
  if (block->master == nullptr) {
    std::free(block);
    return nullptr;
  }
  block->size = byteCount;
  gMemError = noErr;
  return &block->master;
}

void DisposeHandle(Handle h) {
  if (h == nullptr) return;
  HandleBlock *block = BlockOf(h);
  std::free(block->master);
  std::free(block);
  gMemError = noErr;
}

Size GetHandleSize(Handle h) {
  if (h == nullptr) {
    gMemError = nilHandleErr;
    return 0;
  }
  gMemError = noErr;
  return BlockOf(h)->size;
}

void SetHandleSize(Handle h, Size newSize) {
  if (h == nullptr) {
    gMemError = nilHandleErr;
    return;
  }
  if (newSize < 0) {
    gMemError = memFullErr;
    return;
  }
  HandleBlock *block = BlockOf(h);
  // If realloc fails, the old block and size are kept.
  Ptr moved = static_cast<Ptr>(std::realloc(block->master, newSize > 0 ? static_cast<size_t>(newSize) : 1));
  if (moved == nullptr) {
    gMemError = memFullErr;
    return;
  }
  // Growing zero-fills only the new tail: going from 4 to 10 bytes clears bytes 4 to 9.
  if (newSize > block->size) std::memset(moved + block->size, 0, static_cast<size_t>(newSize - block->size));
  block->master = moved;
  block->size = newSize;
  gMemError = noErr;
}

OSErr MemError(void) {
  return gMemError;
}

// Locking does nothing; the data moves only inside SetHandleSize.
void HLock(Handle) {}
void HUnlock(Handle) {}

} // extern "C"
