/*
 * Pulls one named stream out of a compound file held in memory. The entry function checks the
 * signature and hands over to a Reader made for that one call, which validates the header, loads
 * the allocation table, gathers the directory into one block and looks the names up among the
 * root's entries. The table has to be loaded first, because the directory and the streams are
 * found by following chains through it. Small streams take a second table and the root entry's own
 * stream as well. A chain is checked in full before its sectors are copied.
 */
#include "platform/office/CompoundFile.h"

#include <QtEndian>
#include <vector>

namespace qz::office::detail {

namespace {

// Neither marker can pass for a sector number: a free marker met inside a chain fails the range
// check and makes the file damaged, while the end marker stops the chain.
constexpr quint32 kFreeSector = 0xFFFFFFFF;
constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr int kHeaderDifatEntries = 109;
constexpr int kDirectoryEntrySize = 128;
constexpr int kMiniSectorSize = 64;
constexpr quint32 kNoEntry = 0xFFFFFFFF;
constexpr quint8 kStreamEntry = 2;
constexpr quint8 kRootEntry = 5;

const char kSignature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";

quint16 u16(const char *p) { return qFromLittleEndian<quint16>(p); }
quint32 u32(const char *p) { return qFromLittleEndian<quint32>(p); }

class Reader {
 public:
  explicit Reader(const QByteArray &file) : file_(file) {}

  WorkbookStatus read(const QStringList &names, QByteArray *stream) {
    // The header list's last entry lies at 76 + 4 * 108 = 508 and ends at 512, so this one check
    // covers the header reads below.
    if (file_.size() < 512) return WorkbookStatus::Damaged;
    const char *h = file_.constData();
    const quint16 major = u16(h + 26);
    const quint16 shift = u16(h + 30);
    if (u16(h + 28) != 0xFFFE || (shift != 9 && shift != 12) || u16(h + 32) != 6)
      return WorkbookStatus::Damaged;
    major_ = major;
    sectorSize_ = 1 << shift;
    if (file_.size() < sectorSize_) return WorkbookStatus::Damaged;
    // The header takes the first sector's space and is not counted, and a last sector cut short
    // counts as one: 1300 bytes in sectors of 512 give (788 + 511) / 512 = 2.
    sectorCount_ = quint32((file_.size() - sectorSize_ + sectorSize_ - 1) / sectorSize_);
    miniCutoff_ = u32(h + 56);
    if (miniCutoff_ != 4096) return WorkbookStatus::Damaged;

    WorkbookStatus status = readFat(h);
    if (status != WorkbookStatus::Ok) return status;
    std::vector<quint32> directorySectors;
    // A needed count of 0 follows the chain to its end marker, since the directory's length is not
    // known beforehand.
    status = chain(fat_, u32(h + 48), sectorCount_, 0, &directorySectors);
    if (status != WorkbookStatus::Ok) return status;
    directory_ = gather(directorySectors, qint64(directorySectors.size()) * sectorSize_);
    entryCount_ = quint32(directory_.size() / kDirectoryEntrySize);
    // Entry 0 must be the root, because the child tree and the mini stream are both taken from it.
    // The count is tested first so that byte 66 exists.
    if (entryCount_ == 0 || quint8(directory_[66]) != kRootEntry) return WorkbookStatus::Damaged;

    std::vector<quint32> topLevel;
    status = childrenOfRoot(&topLevel);
    if (status != WorkbookStatus::Ok) return status;
    // The order of the names decides, not that of the directory: with both "Workbook" and "Book"
    // present, the one listed first is read.
    for (const QString &name : names) {
      for (const quint32 entry : topLevel) {
        if (entryType(entry) == kStreamEntry &&
            entryName(entry).compare(name, Qt::CaseInsensitive) == 0)
          return readStream(entry, h, stream);
      }
    }
    return WorkbookStatus::NotAWorkbook;
  }

 private:
  // The bytes of sector `index`; a last sector that the file cuts short reads as zeros.
  QByteArray sector(quint32 index) const {
    // The added 1 steps over the header, so sector 0 starts at byte 512 when sectors have 512
    // bytes. The 64-bit product keeps a high index from overflowing.
    const qint64 at = (qint64(index) + 1) * sectorSize_;
    QByteArray bytes = file_.mid(at, sectorSize_);
    if (bytes.size() < sectorSize_) bytes.append(QByteArray(sectorSize_ - bytes.size(), '\0'));
    return bytes;
  }

  WorkbookStatus readFat(const char *h) {
    const quint32 fatSectors = u32(h + 44);
    // Bounds the reservation below by what the file can hold.
    if (fatSectors > sectorCount_) return WorkbookStatus::Damaged;
    std::vector<quint32> ids;
    for (int i = 0; i < kHeaderDifatEntries && ids.size() < fatSectors; ++i) {
      const quint32 id = u32(h + 76 + 4 * i);
      if (id == kFreeSector) break;
      ids.push_back(id);
    }
    // Further FAT sectors are listed in a chain of DIFAT sectors, each ending with the next.
    quint32 difat = u32(h + 68);
    const quint32 difatCount = u32(h + 72);
    // The last slot of a DIFAT sector is the link: 512 bytes hold 127 ids, then the next sector's
    // number at byte 508.
    const int perSector = sectorSize_ / 4 - 1;
    // Each turn adds ids until the wanted count is reached, so a DIFAT chain that runs in a circle
    // ends too.
    for (quint32 n = 0; n < difatCount && ids.size() < fatSectors; ++n) {
      if (difat >= sectorCount_) return WorkbookStatus::Damaged;
      const QByteArray bytes = sector(difat);
      for (int i = 0; i < perSector && ids.size() < fatSectors; ++i)
        ids.push_back(u32(bytes.constData() + 4 * i));
      difat = u32(bytes.constData() + 4 * perSector);
    }
    if (ids.size() < fatSectors) return WorkbookStatus::Damaged;
    fat_.clear();
    fat_.reserve(size_t(fatSectors) * size_t(sectorSize_ / 4));
    // The sectors are joined in listed order, which makes fat_[n] the successor of sector n. With
    // 512-byte sectors the second listed one supplies entries 128 to 255.
    for (const quint32 id : ids) {
      if (id >= sectorCount_) return WorkbookStatus::Damaged;
      const QByteArray bytes = sector(id);
      for (int i = 0; i < sectorSize_ / 4; ++i) fat_.push_back(u32(bytes.constData() + 4 * i));
    }
    return WorkbookStatus::Ok;
  }

  // The sectors of a chain from `start`: all of it, or the first `needed` (when not 0). A
  // chain that is cut short, leaves the table or the file, or runs in a circle is damaged.
  static WorkbookStatus chain(const std::vector<quint32> &table, quint32 start, quint32 limit,
                              quint64 needed, std::vector<quint32> *out) {
    out->clear();
    // Sized by the smaller of table and limit, so the one comparison with seen.size() below guards
    // both.
    std::vector<bool> seen(qMin<size_t>(limit, table.size()), false);
    quint32 at = start;
    while (at != kEndOfChain && (needed == 0 || out->size() < needed)) {
      if (at >= seen.size() || seen[at]) return WorkbookStatus::Damaged;
      seen[at] = true;
      out->push_back(at);
      at = table[at];
    }
    // The end marker may come too early: 3 sectors found where 4 are needed is damage, while links
    // beyond the needed count are not looked at.
    return needed != 0 && out->size() < needed ? WorkbookStatus::Damaged : WorkbookStatus::Ok;
  }

  QByteArray gather(const std::vector<quint32> &sectors, qint64 size) const {
    QByteArray bytes;
    bytes.reserve(qsizetype(qMin<qint64>(size, qint64(sectors.size()) * sectorSize_)));
    for (const quint32 s : sectors) bytes += sector(s);
    // Truncation can only shorten, so callers pass a size that the given sectors cover.
    bytes.truncate(qsizetype(size));
    return bytes;
  }

  const char *entry(quint32 index) const {
    // The index must be below entryCount_; childrenOfRoot checks this for the entries it lists.
    return directory_.constData() + qsizetype(index) * kDirectoryEntrySize;
  }
  quint8 entryType(quint32 index) const { return quint8(entry(index)[66]); }
  QString entryName(quint32 index) const {
    // The stored length is in bytes and is held to the 64-byte name field. An odd last byte is
    // dropped, and a zero character ends the name early.
    const quint16 bytes = qMin<quint16>(u16(entry(index) + 64), 64);
    QString name;
    for (int i = 0; i + 1 < bytes; i += 2) {
      const char16_t c = u16(entry(index) + i);
      if (c == 0) break;
      name += QChar(c);
    }
    return name;
  }
  quint64 entrySize(quint32 index) const {
    // Version 3 files keep only the low 32 bits; the high ones may hold anything.
    const quint64 low = u32(entry(index) + 120);
    return major_ == 3 ? low : low | (quint64(u32(entry(index) + 124)) << 32);
  }

  // The entries of the root storage: the tree of siblings under its child.
  WorkbookStatus childrenOfRoot(std::vector<quint32> *out) const {
    // A stack of its own in place of recursion, so a lopsided tree cannot exhaust the call stack.
    // The children of listed storages are not followed, so a stream nested deeper is not found.
    std::vector<quint32> pending{u32(entry(0) + 76)};
    std::vector<bool> seen(entryCount_, false);
    while (!pending.empty()) {
      const quint32 at = pending.back();
      pending.pop_back();
      if (at == kNoEntry) continue;
      // An entry reached twice means a circle or a shared branch; refusing it also ends the walk.
      if (at >= entryCount_ || seen[at]) return WorkbookStatus::Damaged;
      seen[at] = true;
      out->push_back(at);
      pending.push_back(u32(entry(at) + 68));
      pending.push_back(u32(entry(at) + 72));
    }
    return WorkbookStatus::Ok;
  }

  WorkbookStatus readStream(quint32 index, const char *h, QByteArray *stream) const {
    const quint64 size = entrySize(index);
    const quint32 start = u32(entry(index) + 116);
    // Holds the memory taken, and the sums and casts below, to the size of the file.
    if (size > quint64(file_.size())) return WorkbookStatus::Damaged;
    std::vector<quint32> sectors;
    if (size >= miniCutoff_) {
      // Rounds up: 5000 bytes need (5000 + 511) / 512 = 10 sectors, and gather cuts the 120 spare
      // bytes.
      const quint64 needed = (size + sectorSize_ - 1) / sectorSize_;
      const WorkbookStatus status = chain(fat_, start, sectorCount_, needed, &sectors);
      if (status != WorkbookStatus::Ok) return status;
      *stream = gather(sectors, qint64(size));
      return WorkbookStatus::Ok;
    }
    // Handled before any chain, as an empty stream needs no valid start and a needed count of 0
    // would mean the whole chain.
    if (size == 0) {
      stream->clear();
      return WorkbookStatus::Ok;
    }
    // A small stream lies in the mini stream, the root entry's stream, in 64-byte pieces
    // chained by the mini allocation table.
    const quint64 miniSize = entrySize(0);
    if (miniSize > quint64(file_.size())) return WorkbookStatus::Damaged;
    std::vector<quint32> miniStreamSectors;
    WorkbookStatus status = chain(fat_, u32(entry(0) + 116), sectorCount_,
                                  (miniSize + sectorSize_ - 1) / sectorSize_, &miniStreamSectors);
    if (status != WorkbookStatus::Ok) return status;
    const QByteArray miniStream = gather(miniStreamSectors, qint64(miniSize));
    std::vector<quint32> miniFatSectors;
    const quint32 miniFatCount = u32(h + 64);
    if (miniFatCount == 0 || miniFatCount > sectorCount_) return WorkbookStatus::Damaged;
    status = chain(fat_, u32(h + 60), sectorCount_, miniFatCount, &miniFatSectors);
    if (status != WorkbookStatus::Ok) return status;
    const QByteArray miniFatBytes =
        gather(miniFatSectors, qint64(miniFatSectors.size()) * sectorSize_);
    std::vector<quint32> miniFat(size_t(miniFatBytes.size() / 4));
    for (size_t i = 0; i < miniFat.size(); ++i) miniFat[i] = u32(miniFatBytes.constData() + 4 * i);
    // Rounds down, so a piece that the mini stream does not hold in full is out of range for the
    // chain.
    const quint32 miniSectors = quint32(miniStream.size() / kMiniSectorSize);
    // A stream of 150 bytes takes (150 + 63) / 64 = 3 pieces, 192 bytes, which the truncation
    // below cuts to 150.
    status = chain(miniFat, start, miniSectors, (size + kMiniSectorSize - 1) / kMiniSectorSize,
                   &sectors);
    if (status != WorkbookStatus::Ok) return status;
    stream->clear();
    stream->reserve(qsizetype(size));
    for (const quint32 s : sectors)
      stream->append(miniStream.mid(qsizetype(s) * kMiniSectorSize, kMiniSectorSize));
    stream->truncate(qsizetype(size));
    return WorkbookStatus::Ok;
  }

  // Held by reference, so the array must outlive the Reader.
  const QByteArray &file_;
  int major_ = 3;
  int sectorSize_ = 512;
  quint32 sectorCount_ = 0;
  quint32 miniCutoff_ = 4096;
  std::vector<quint32> fat_;
  QByteArray directory_;
  quint32 entryCount_ = 0;
};

}  // namespace

bool isCompoundFile(const QByteArray &data) {
  // The length of 8 leaves out the literal's closing zero.
  return data.startsWith(QByteArray::fromRawData(kSignature, 8));
}

WorkbookStatus readCompoundStream(const QByteArray &file, const QStringList &names,
                                  QByteArray *stream) {
  // Emptied first, and filled only on success, so a failure leaves it empty.
  stream->clear();
  if (!isCompoundFile(file)) return WorkbookStatus::NotAWorkbook;
  return Reader(file).read(names, stream);
}

}  // namespace qz::office::detail
