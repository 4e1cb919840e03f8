// Whole user files written so that a kill at any moment leaves either the old
// or the new content: the bytes go to a temporary file beside the target
// ("<target>.new"), are flushed, and the temporary is renamed over the
// target. A temporary left by a killed writer is overwritten by the next
// write of the same target.
//
// Any thread; one writer per target at a time.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "winapi/types.h"

// True when the target now holds the bytes. On false (a log line says why)
// the target is as it was and no temporary is left.
[[nodiscard]] bool WriteFileReplacing(const std::u16string& target, const void* bytes, size_t size);

// The temporary a write of the target goes through.
std::u16string ReplacingTemporaryOf(const std::u16string& target);

// Up to maxBytes of the file from its start; false when it cannot be opened
// or read. A longer file gives its first maxBytes and *truncated = true.
[[nodiscard]] bool ReadFilePrefix(const std::u16string& path, size_t maxBytes, std::vector<BYTE>& bytes,
                                  bool* truncated = nullptr);
