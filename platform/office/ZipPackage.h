#pragma once
// The zip container of an .xlsx package, read through minizip from a device: every entry's
// name is checked once, and every part is inflated as a stream whose size is bounded.
#include <QHash>
#include <QIODevice>
#include <QString>
#include <memory>

#include "platform/office/WorkbookReader.h"

namespace qz::office::detail {

class ZipPackage;

// A part being inflated. Reading past a bound, a damaged stream or a wrong checksum ends the
// data early and leaves the reason in failure().
class ZipPartDevice : public QIODevice {
 public:
  ~ZipPartDevice() override;
  WorkbookStatus failure() const { return failure_; }
  bool isSequential() const override { return true; }
  // Inflates the rest of the part unread, so that its checksum is checked; false when the part
  // is damaged or passes a bound.
  bool drain();

 protected:
  qint64 readData(char *data, qint64 maxSize) override;
  qint64 writeData(const char *, qint64) override { return -1; }

 private:
  friend class ZipPackage;
  ZipPartDevice(ZipPackage *package, qint64 compressed, qint64 maxBytes);
  void finish();

  ZipPackage *package_;
  qint64 compressed_;
  qint64 maxBytes_;
  qint64 inflated_ = 0;
  bool finished_ = false;
  WorkbookStatus failure_ = WorkbookStatus::Ok;
};

class ZipPackage {
 public:
  // The device stays the caller's and must outlive the package.
  ZipPackage(QIODevice *device, const WorkbookLimits &limits);
  ~ZipPackage();
  ZipPackage(const ZipPackage &) = delete;
  ZipPackage &operator=(const ZipPackage &) = delete;

  // Reads the directory. Refuses a container that is no zip, more entries than the bound,
  // encrypted entries, names that leave the package, and names that repeat.
  WorkbookStatus open();
  // Part names compare without regard to case, as the package format wants.
  bool contains(const QString &partName) const;
  // A part as a stream of at most `maxBytes` inflated bytes; one part at a time. Null with
  // `status` set when the part is missing or cannot be opened.
  std::unique_ptr<ZipPartDevice> openPart(const QString &partName, qint64 maxBytes,
                                          WorkbookStatus *status);
  // The bytes inflated since the count was last set, over every part.
  qint64 totalInflated() const { return total_; }
  void setTotalInflated(qint64 bytes) { total_ = bytes; }

 private:
  friend class ZipPartDevice;
  struct Entry {
    quint64 posInCentralDir = 0;
    quint64 numFile = 0;
    qint64 compressed = 0;
    qint64 uncompressed = 0;
  };

  QIODevice *device_;
  WorkbookLimits limits_;
  void *zip_ = nullptr;
  QHash<QString, Entry> entries_;
  ZipPartDevice *openDevice_ = nullptr;
  qint64 total_ = 0;
};

// A part name resolved against the folder of the part that refers to it ("xl/" for
// "xl/workbook.xml"); an absolute target starts from the package's root. Empty when the name
// leaves the package.
QString resolvePartName(const QString &baseFolder, const QString &target);
// A zip entry's name that stays inside the package: relative, without "..".
bool isInsidePackage(const QString &entryName);

}  // namespace qz::office::detail
