#include "platform/office/ZipPackage.h"

#include <minizip/unzip.h>

#include <QStringList>
#include <QUrl>
#include <climits>

namespace qz::office::detail {

namespace {

unzFile asZip(void *zip) { return static_cast<unzFile>(zip); }

// minizip's file functions over a QIODevice, which is passed as the "file name".
voidpf ZCALLBACK deviceOpen(voidpf, const void *device, int) { return const_cast<void *>(device); }

uLong ZCALLBACK deviceRead(voidpf, voidpf stream, void *buffer, uLong size) {
  const qint64 n =
      static_cast<QIODevice *>(stream)->read(static_cast<char *>(buffer), qint64(size));
  return n < 0 ? 0 : uLong(n);
}

uLong ZCALLBACK deviceWrite(voidpf, voidpf, const void *, uLong) { return 0; }

ZPOS64_T ZCALLBACK deviceTell(voidpf, voidpf stream) {
  return ZPOS64_T(static_cast<QIODevice *>(stream)->pos());
}

long ZCALLBACK deviceSeek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
  QIODevice *device = static_cast<QIODevice *>(stream);
  if (offset > ZPOS64_T(LLONG_MAX)) return -1;
  qint64 to = qint64(offset);
  if (origin == ZLIB_FILEFUNC_SEEK_CUR)
    to += device->pos();
  else if (origin == ZLIB_FILEFUNC_SEEK_END)
    to += device->size();
  else if (origin != ZLIB_FILEFUNC_SEEK_SET)
    return -1;
  return to >= 0 && to <= device->size() && device->seek(to) ? 0 : -1;
}

int ZCALLBACK deviceClose(voidpf, voidpf) { return 0; }
int ZCALLBACK deviceError(voidpf, voidpf) { return 0; }

constexpr uLong kEncryptedFlag = 0x0001;
constexpr uLong kUtf8NameFlag = 0x0800;

}  // namespace

bool isInsidePackage(const QString &entryName) {
  QString name = entryName;
  name.replace(u'\\', u'/');
  if (name.isEmpty() || name.startsWith(u'/')) return false;
  if (name.size() >= 2 && name[1] == u':') return false;  // a drive
  const QStringList segments = name.split(u'/');
  for (const QString &segment : segments)
    if (segment == QLatin1String("..")) return false;
  return true;
}

QString resolvePartName(const QString &baseFolder, const QString &target) {
  const QString decoded = QUrl::fromPercentEncoding(target.toUtf8());
  QString joined = decoded.startsWith(u'/') ? decoded.mid(1) : baseFolder + decoded;
  joined.replace(u'\\', u'/');
  QStringList out;
  for (const QString &segment : joined.split(u'/')) {
    if (segment.isEmpty() || segment == QLatin1String(".")) continue;
    if (segment == QLatin1String("..")) {
      if (out.isEmpty()) return QString();
      out.removeLast();
      continue;
    }
    out << segment;
  }
  return out.join(u'/');
}

bool ZipPartDevice::drain() {
  char buffer[65536];
  while (readData(buffer, sizeof buffer) > 0) {
  }
  return failure_ == WorkbookStatus::Ok;
}

ZipPartDevice::ZipPartDevice(ZipPackage *package, qint64 compressed, qint64 maxBytes)
    : package_(package), compressed_(compressed), maxBytes_(maxBytes) {
  // The XML reader keeps a buffer of its own.
  open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

ZipPartDevice::~ZipPartDevice() {
  if (!finished_) unzCloseCurrentFile(asZip(package_->zip_));
  package_->openDevice_ = nullptr;
}

void ZipPartDevice::finish() {
  if (finished_) return;
  finished_ = true;
  // A stream read to its end has its checksum checked here.
  if (unzCloseCurrentFile(asZip(package_->zip_)) != UNZ_OK && failure_ == WorkbookStatus::Ok)
    failure_ = WorkbookStatus::Damaged;
}

qint64 ZipPartDevice::readData(char *data, qint64 maxSize) {
  if (failure_ != WorkbookStatus::Ok) return -1;
  if (finished_ || maxSize <= 0) return 0;  // a read of nothing is not the end of the part
  const unsigned chunk = unsigned(qMin<qint64>(maxSize, 1 << 20));
  const int n = unzReadCurrentFile(asZip(package_->zip_), data, chunk);
  if (n < 0) {
    failure_ = WorkbookStatus::Damaged;
    finish();
    return -1;
  }
  if (n == 0) {
    finish();
    return failure_ == WorkbookStatus::Ok ? 0 : -1;
  }
  inflated_ += n;
  package_->total_ += n;
  const WorkbookLimits &limits = package_->limits_;
  const bool bomb = inflated_ > limits.ratioFromBytes &&
                    inflated_ / qMax<qint64>(compressed_, 1) > limits.maxInflateRatio;
  if (inflated_ > maxBytes_ || package_->total_ > limits.maxTotalBytes || bomb) {
    failure_ = WorkbookStatus::TooLarge;
    finish();
    return -1;
  }
  return n;
}

ZipPackage::ZipPackage(QIODevice *device, const WorkbookLimits &limits)
    : device_(device), limits_(limits) {}

ZipPackage::~ZipPackage() {
  Q_ASSERT(!openDevice_);
  if (zip_) unzClose(asZip(zip_));
}

WorkbookStatus ZipPackage::open() {
  zlib_filefunc64_def functions{deviceOpen, deviceRead,  deviceWrite, deviceTell,
                                deviceSeek, deviceClose, deviceError, nullptr};
  if (!device_->isOpen() || !device_->seek(0)) return WorkbookStatus::CannotRead;
  zip_ = unzOpen2_64(device_, &functions);
  if (!zip_) return WorkbookStatus::NotAWorkbook;
  unz_global_info64 global{};
  if (unzGetGlobalInfo64(asZip(zip_), &global) != UNZ_OK) return WorkbookStatus::Damaged;
  if (global.number_entry > ZPOS64_T(limits_.maxZipEntries)) return WorkbookStatus::TooLarge;

  int count = 0;
  for (int rc = unzGoToFirstFile(asZip(zip_)); rc != UNZ_END_OF_LIST_OF_FILE;
       rc = unzGoToNextFile(asZip(zip_))) {
    if (rc != UNZ_OK) return WorkbookStatus::Damaged;
    if (++count > limits_.maxZipEntries) return WorkbookStatus::TooLarge;
    unz_file_info64 info{};
    char name[1024];
    if (unzGetCurrentFileInfo64(asZip(zip_), &info, name, sizeof name, nullptr, 0, nullptr, 0) !=
            UNZ_OK ||
        info.size_filename >= sizeof name)
      return WorkbookStatus::Damaged;
    const QByteArray raw(name, qsizetype(info.size_filename));
    const QString entryName =
        (info.flag & kUtf8NameFlag) ? QString::fromUtf8(raw) : QString::fromLatin1(raw);
    if (!isInsidePackage(entryName)) return WorkbookStatus::Damaged;
    if (info.flag & kEncryptedFlag) return WorkbookStatus::Encrypted;
    if (info.compression_method != 0 && info.compression_method != Z_DEFLATED)
      return WorkbookStatus::Damaged;
    unz64_file_pos pos{};
    if (unzGetFilePos64(asZip(zip_), &pos) != UNZ_OK) return WorkbookStatus::Damaged;
    const QString key = entryName.toLower();
    if (entries_.contains(key)) return WorkbookStatus::Damaged;
    if (info.compressed_size > ZPOS64_T(LLONG_MAX) || info.uncompressed_size > ZPOS64_T(LLONG_MAX))
      return WorkbookStatus::Damaged;
    entries_.insert(key, Entry{pos.pos_in_zip_directory, pos.num_of_file,
                               qint64(info.compressed_size), qint64(info.uncompressed_size)});
  }
  if (ZPOS64_T(count) != global.number_entry) return WorkbookStatus::Damaged;
  return WorkbookStatus::Ok;
}

bool ZipPackage::contains(const QString &partName) const {
  return entries_.contains(partName.toLower());
}

std::unique_ptr<ZipPartDevice> ZipPackage::openPart(const QString &partName, qint64 maxBytes,
                                                    WorkbookStatus *status) {
  Q_ASSERT(!openDevice_);
  const auto found = entries_.constFind(partName.toLower());
  if (found == entries_.constEnd()) {
    *status = WorkbookStatus::Damaged;
    return nullptr;
  }
  // A size that the directory already declares beyond the bound is refused unread; the bound
  // on what is actually inflated holds whatever the directory declares.
  if (found->uncompressed > maxBytes) {
    *status = WorkbookStatus::TooLarge;
    return nullptr;
  }
  unz64_file_pos pos{found->posInCentralDir, found->numFile};
  if (unzGoToFilePos64(asZip(zip_), &pos) != UNZ_OK || unzOpenCurrentFile(asZip(zip_)) != UNZ_OK) {
    *status = WorkbookStatus::Damaged;
    return nullptr;
  }
  std::unique_ptr<ZipPartDevice> device(new ZipPartDevice(this, found->compressed, maxBytes));
  openDevice_ = device.get();
  *status = WorkbookStatus::Ok;
  return device;
}

}  // namespace qz::office::detail
