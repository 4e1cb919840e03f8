// The decoders' memory. Blocks of 64 KiB and more are pages of their own,
// given back to the system the moment they are freed (a freed picture-sized
// block would otherwise stay with the allocator); smaller ones come from
// malloc. A decoded picture's block can become a texture's pixels as it is.
#pragma once

#include <cstddef>
#include <cstdint>

namespace imgmill {

// Not cleared; null when the memory cannot be had.
void* AllocBlock(size_t size);
// realloc's contract: null keeps the old block.
void* ReallocBlock(void* block, size_t size);
void FreeBlock(void* block);

struct BlockFree {
  void operator()(uint8_t* block) const { FreeBlock(block); }
};

}  // namespace imgmill
