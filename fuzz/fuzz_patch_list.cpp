// Fuzz target: the patch name list reader. Every entry must stay a name of
// at most 21 characters with its terminator.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "files/patch_names.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  loadPatchNamesFromText(reinterpret_cast<const char*>(data), static_cast<long>(size));
  for (int i = 0; i < kPatchNameCount; ++i) {
    if (std::memchr(patchName(i + 1), 0, kPatchNameSize) == nullptr) std::abort();
  }
  if (patchName(0)[0] != 0 || patchName(kPatchNameCount + 1)[0] != 0) std::abort();
  return 0;
}
