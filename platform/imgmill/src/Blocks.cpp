#include "Blocks.h"

#include <malloc.h>
#include <sys/mman.h>

#include <cstdlib>
#include <cstring>

#include "pixmill/pixmill_internal.h"

namespace imgmill {

namespace {

constexpr size_t kOwnPagesFrom = 64 * 1024;
constexpr size_t kTrimBefore = 4u << 20;

// Before every block; 16 bytes keep the block as aligned as malloc's.
struct alignas(16) Header {
  size_t total;  // header included
  bool ownPages;
};
static_assert(sizeof(Header) == 16);

Header* HeaderOf(void* block) { return static_cast<Header*>(block) - 1; }

void* Place(void* memory, size_t total, bool ownPages) {
  auto* header = static_cast<Header*>(memory);
  header->total = total;
  header->ownPages = ownPages;
  return header + 1;
}

bool TotalOf(size_t size, size_t* total) {
  if (size > SIZE_MAX - sizeof(Header)) return false;
  *total = size + sizeof(Header);
  return true;
}

}  // namespace

void* AllocBlock(size_t size) {
  size_t total = 0;
  if (!TotalOf(size, &total)) return nullptr;
  if (total < kOwnPagesFrom) {
    void* memory = std::malloc(total);
    return memory ? Place(memory, total, false) : nullptr;
  }
  // A picture of about a screen's size comes at a moment of most memory
  // (a fade): what the allocator holds freed goes back to the system first.
  if (total >= kTrimBefore) (void)malloc_trim(0);
  if (total >= pixmill::internal::kLargePixelsFrom) {
    size_t mapped = 0;
    void* memory = pixmill::internal::MapLargePixels(total, &mapped);
    return memory ? Place(memory, mapped, true) : nullptr;
  }
  void* memory = mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return memory == MAP_FAILED ? nullptr : Place(memory, total, true);
}

void* ReallocBlock(void* block, size_t size) {
  if (!block) return AllocBlock(size);
  size_t total = 0;
  if (!TotalOf(size, &total)) return nullptr;
  Header* header = HeaderOf(block);
  if (header->ownPages && total >= kOwnPagesFrom) {
    void* moved = mremap(header, header->total, total, MREMAP_MAYMOVE);
    return moved == MAP_FAILED ? nullptr : Place(moved, total, true);
  }
  if (!header->ownPages && total < kOwnPagesFrom) {
    void* moved = std::realloc(header, total);
    return moved ? Place(moved, total, false) : nullptr;
  }
  // From malloc into pages of its own, or back.
  void* other = AllocBlock(size);
  if (!other) return nullptr;
  const size_t kept = header->total < total ? header->total : total;
  std::memcpy(other, block, kept - sizeof(Header));
  FreeBlock(block);
  return other;
}

void FreeBlock(void* block) {
  if (!block) return;
  Header* header = HeaderOf(block);
  if (header->ownPages) {
    munmap(header, header->total);
  } else {
    std::free(header);
  }
}

}  // namespace imgmill
