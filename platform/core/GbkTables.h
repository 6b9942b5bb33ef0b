#pragma once
// The lookups behind the GBK helper, for the collation on the connection.
#include <cstdint>

namespace qz::gbk::detail {

// The GBK code of a character (0 when it has none; ASCII as itself).
uint16_t gbkCode(char32_t codePoint);
// The character's place in GBK order; characters without a GBK code come after all others.
uint32_t orderKey(char32_t codePoint);
// Orders two UTF-8 texts by their GBK bytes; 0 only for equal bytes.
int compareUtf8(const char *a, int aLength, const char *b, int bLength);

}  // namespace qz::gbk::detail
