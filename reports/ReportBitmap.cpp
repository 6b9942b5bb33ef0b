/*
 * Turns a QImage into a complete BMP byte sequence and reads one back from the start of a larger
 * buffer. Reading checks the header fields first, then moves an offset past the optional colour
 * masks and the colour table to the pixel rows, and tests each of these blocks against the bytes
 * left before using it. A failed check gives a result with a short problem text. On success the
 * result also tells how many bytes the picture took, so that a caller can go on behind it.
 */
#include "reports/ReportBitmap.h"

#include <bit>
#include <cstdlib>

namespace qz::report {
namespace {

// The casts to quint8 come first because char may be signed: a byte 0x80 would otherwise spread
// its sign bit over the higher bytes.
quint16 le16(const char *p) { return quint16(quint8(p[0]) | quint8(p[1]) << 8); }
quint32 le32(const char *p) {
  return quint32(quint8(p[0])) | quint32(quint8(p[1])) << 8 | quint32(quint8(p[2])) << 16 |
         quint32(quint8(p[3])) << 24;
}
void put16(QByteArray &out, quint16 v) {
  out.append(char(v & 0xFF));
  out.append(char(v >> 8));
}
void put32(QByteArray &out, quint32 v) {
  for (int i = 0; i < 4; ++i) out.append(char((v >> (8 * i)) & 0xFF));
}

constexpr qint64 FileHeaderSize = 14;
constexpr quint32 InfoHeaderSize = 40;
constexpr quint32 BiRgb = 0;
constexpr quint32 BiBitfields = 3;
// A picture of a cell, not a poster: beyond this the template is taken as damaged.
constexpr qint64 MaxSide = 32767;
// 2^26 pixels: 8192 x 8192 just passes, while a picture of 32767 x 32767 passes the side limit and
// fails here.
constexpr qint64 MaxPixels = qint64(1) << 26;

// One colour channel of a packed pixel, scaled to 8 bits.
struct Channel {
  quint32 mask = 0;
  int shift = 0;
  quint64 top = 0;  // the channel's largest value
  // The mask 0x7C00 gives shift 10 and top 31, so a stored 31 becomes 255 and a stored 16 becomes
  // 16 * 255 / 31 = 131.
  explicit Channel(quint32 m) : mask(m) {
    if (!mask) return;
    shift = std::countr_zero(mask);
    top = (quint64(1) << std::popcount(mask)) - 1;
  }
  int of(quint32 pixel) const {
    if (!mask || !top) return 0;
    const quint64 value = quint64((pixel & mask) >> shift);
    // A mask with gaps can give a value above top: for mask 5 top is 3 but the value reaches 5,
    // hence the cap at 255.
    return int(qMin<quint64>(255, value * 255 / top));
  }
};

BmpRead refused(const char *problem) {
  BmpRead read;
  read.problem = problem;
  return read;
}

}  // namespace

QByteArray encodeBmp(const QImage &picture) {
  if (picture.isNull()) return {};
  const QImage image = picture.convertToFormat(QImage::Format_RGB888);
  const qint64 width = image.width(), height = image.height();
  // Rows are padded to whole 4-byte units: 3 pixels take 9 bytes, and (72 + 31) / 32 * 4 gives 12.
  const qint64 rowSize = (width * 24 + 31) / 32 * 4;
  const qint64 imageSize = rowSize * height;
  QByteArray out;
  out.reserve(qsizetype(FileHeaderSize + InfoHeaderSize + imageSize));
  put16(out, 0x4D42);
  put32(out, quint32(FileHeaderSize + InfoHeaderSize + imageSize));
  put16(out, 0);
  put16(out, 0);
  put32(out, quint32(FileHeaderSize + InfoHeaderSize));
  put32(out, InfoHeaderSize);
  put32(out, quint32(width));
  put32(out, quint32(height));  // bottom-up
  put16(out, 1);
  put16(out, 24);
  put32(out, BiRgb);
  put32(out, quint32(imageSize));
  put32(out, 0);
  put32(out, 0);
  put32(out, 0);
  put32(out, 0);
  // One buffer serves every row; only its first 3 * width bytes are rewritten, so the padding
  // stays zero.
  QByteArray row(qsizetype(rowSize), '\0');
  for (qint64 y = height - 1; y >= 0; --y) {
    const uchar *line = image.constScanLine(int(y));
    for (qint64 x = 0; x < width; ++x) {
      row[qsizetype(3 * x)] = char(line[3 * x + 2]);
      row[qsizetype(3 * x + 1)] = char(line[3 * x + 1]);
      row[qsizetype(3 * x + 2)] = char(line[3 * x]);
    }
    out.append(row);
  }
  return out;
}

BmpRead decodeBmp(const char *data, qint64 size) {
  if (size < FileHeaderSize + InfoHeaderSize) return refused("picture header cut short");
  if (le16(data) != 0x4D42) return refused("no picture where one is announced");
  if (le32(data + 14) != InfoHeaderSize) return refused("picture header other than 40 bytes");
  // Both sides are read as signed: a negative height marks rows stored top-down, a negative width
  // is refused below.
  const qint64 width = qint32(le32(data + 18));
  const qint64 signedHeight = qint32(le32(data + 22));
  const int bits = le16(data + 28);
  const quint32 compression = le32(data + 30);
  const quint32 sizeImage = le32(data + 34);
  const quint32 coloursUsed = le32(data + 46);
  const bool bitfields = compression == BiBitfields;
  if (compression != BiRgb && !bitfields) return refused("compressed picture");
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
    return refused("picture of an unknown pixel size");
  if (bitfields && bits != 16 && bits != 32) return refused("bit fields on a palette picture");
  const qint64 height = std::llabs(signedHeight);
  if (width <= 0 || height == 0) return refused("picture without pixels");
  if (width > MaxSide || height > MaxSide || width * height > MaxPixels)
    return refused("picture too large");

  qint64 offset = FileHeaderSize + InfoHeaderSize;
  quint32 masks[3] = {0x00FF0000, 0x0000FF00, 0x000000FF};
  if (bits == 16) {
    masks[0] = 0x7C00;
    masks[1] = 0x03E0;
    masks[2] = 0x001F;
  }
  if (bitfields) {
    if (size - offset < 12) return refused("colour masks beyond the bytes present");
    for (int i = 0; i < 3; ++i) masks[i] = le32(data + offset + 4 * i);
    offset += 12;
  }
  // A count of 0 means the full table for 1, 4 and 8 bits (16 entries at 4 bits) and no table for
  // deeper pixels. A table announced with deeper pixels is not used but still has to be skipped.
  const qint64 colours = coloursUsed ? qint64(coloursUsed) : (bits <= 8 ? qint64(1) << bits : 0);
  if (colours > (size - offset) / 4) return refused("colour table beyond the bytes present");
  const char *palette = data + offset;
  offset += colours * 4;
  const qint64 rowSize = (width * bits + 31) / 32 * 4;
  const qint64 rowsSize = rowSize * height;
  // An image size of 0 is replaced by the computed one; a size larger than the rows need is
  // accepted, and the surplus counts into the length reported.
  const qint64 pixelBytes = sizeImage ? qint64(sizeImage) : rowsSize;
  if (pixelBytes > size - offset) return refused("pixels beyond the bytes present");
  if (pixelBytes < rowsSize) return refused("image size smaller than its rows");

  QImage image(int(width), int(height), QImage::Format_RGB888);
  if (image.isNull()) return refused("picture too large");
  const Channel red(masks[0]), green(masks[1]), blue(masks[2]);
  const char *pixels = data + offset;
  for (qint64 row = 0; row < height; ++row) {
    const auto *src = reinterpret_cast<const quint8 *>(pixels + row * rowSize);
    uchar *dst = image.scanLine(int(signedHeight > 0 ? height - 1 - row : row));
    for (qint64 x = 0; x < width; ++x) {
      int r = 0, g = 0, b = 0;
      if (bits <= 8) {
        // Pixels are packed from the high bits down: at 4 bits, x = 3 starts at bit 12, so byte 1
        // is shifted by 8 - 4 - 4 = 0 and gives its low half.
        const qint64 bit = x * bits;
        const int shift = 8 - bits - int(bit % 8);
        const qint64 index = (src[bit / 8] >> shift) & ((1 << bits) - 1);
        // An index beyond the colour table leaves the pixel black.
        if (index < colours) {
          const auto *entry = reinterpret_cast<const quint8 *>(palette + 4 * index);
          b = entry[0];
          g = entry[1];
          r = entry[2];
        }
      } else if (bits == 24) {
        b = src[3 * x];
        g = src[3 * x + 1];
        r = src[3 * x + 2];
      } else {
        const quint32 pixel = bits == 16
                                  ? quint32(le16(reinterpret_cast<const char *>(src + 2 * x)))
                                  : le32(reinterpret_cast<const char *>(src + 4 * x));
        r = red.of(pixel);
        g = green.of(pixel);
        b = blue.of(pixel);
      }
      dst[3 * x] = uchar(r);
      dst[3 * x + 1] = uchar(g);
      dst[3 * x + 2] = uchar(b);
    }
  }
  BmpRead read;
  read.ok = true;
  read.length = offset + pixelBytes;
  read.image = std::move(image);
  return read;
}

}  // namespace qz::report
