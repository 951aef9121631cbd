#pragma once
// Whether a file's data is compressed already, told by its first bytes or its
// name: pictures, sound, video, fonts packed with their own deflate, and
// archives. Such data barely shrinks, and our own parser deflates it faster
// than zlib's, into the same bytes.
#include <cstddef>
#include <cstdint>

#include "project/text.h"

namespace quillora::zip {

// `head` holds the file's first `n` bytes (up to 16 are looked at).
bool holdsCompressedData(const std::uint8_t* head, std::size_t n, const Text& name);

}  // namespace quillora::zip
