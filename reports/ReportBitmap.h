#pragma once
// A cell's picture as templates carry it: a complete BMP file image with no length before it,
// so its end is found from its own headers.
#include <QByteArray>
#include <QImage>

namespace qz::report {

// The picture as a BMP of 24 bits per pixel: the 14-byte file header, a 40-byte info header
// with its image size filled in, bottom-up rows padded to 4 bytes.
QByteArray encodeBmp(const QImage &image);

struct BmpRead {
  bool ok = false;
  qint64 length = 0;  // bytes the picture takes
  QImage image;
  const char *problem = "";
};

// Reads the picture at the start of `data` (`size` bytes available): a 40-byte info header,
// uncompressed pixels of 1, 4, 8, 16, 24 or 32 bits or bit fields of 16 or 32 bits, the colour
// table and the pixel rows all within the bytes available.
BmpRead decodeBmp(const char *data, qint64 size);

}  // namespace qz::report
