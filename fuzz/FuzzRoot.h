// The platform root every fuzz target stands on: one temporary folder per
// process (below $TMPDIR), the virtual clock, the calling thread as the UI
// thread, no log file, and the resource folder at its usual place. Made
// before the first run (LLVMFuzzerInitialize), removed when the process exits
// normally.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace pandrel::fuzz {

// Sets the platform up once; later calls only return the root.
const std::filesystem::path& Root();

// The host path of a Windows path under the root.
std::filesystem::path HostPath(std::u16string_view windowsPath);

// Replaces the file's bytes (its folder is made when missing); false when it
// cannot be written.
bool WriteFile(const std::filesystem::path& file, const uint8_t* data, size_t size);

// The resource folder the root was set up with ("C:\Orvix\1.0.0\res\").
inline constexpr char16_t kResFolder[] = u"C:\\Orvix\\1.0.0\\res\\";

}  // namespace pandrel::fuzz
