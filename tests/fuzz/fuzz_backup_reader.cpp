// libFuzzer target for the backup reader. The first byte of an input chooses the restore mode
// and the number of workers; the rest is the backup, split into volumes at "#VOL#" (the first
// is "b", then "b.002", "b.003", ...). Whatever the bytes, the reader must end with one of its
// texts or codes, write only plain names inside the target folder, and never produce more than
// a block's worth of data per block it read.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/core/Exceptions.h"
#include "platform/core/Gbk.h"
#include "shell/BackupReader.h"
#include "tests/shell/support/BackupMemory.h"

namespace {

using namespace qz::backup;
using namespace qz::backup::test;

void check(bool condition, const char *what) {
  if (condition) return;
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

class FuzzHooks : public RecordingHooks {
 public:
  int asks = 0;
  bool needDisk(quint16) override { return ++asks <= 64; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  const quint8 flags = data[0];
  const QByteArray input(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

  MemoryVolumes volumes;
  QList<QByteArray> volumeBytes;
  for (qsizetype from = 0;;) {
    const qsizetype at = input.indexOf("#VOL#", from);
    if (at < 0) {
      volumeBytes << input.mid(from);
      break;
    }
    volumeBytes << input.mid(from, at - from);
    from = at + 5;
  }
  QString name = "b";
  for (qsizetype i = 0; i < volumeBytes.size(); ++i) {
    if (i > 0) name = volumeFileName("b", volumeDigits(int(i + 1)));
    volumes.files[name] = volumeBytes[i];
  }

  MemoryTargets targets;
  FuzzHooks hooks;
  ReaderOptions options;
  options.targetFolder = "/t";
  options.mode = RestoreMode(flags % 5);
  // Threads start once: starting them for every input would slow the fuzzer to a crawl.
  static BlockWorkers serial(1), parallel(2);
  options.workers = (flags & 0x80) ? &parallel : &serial;
  if (flags & 0x40)
    hooks.onRestoreFile = [](QString &, qint32 stamp, bool &doRestore) {
      doRestore = (stamp & 1) != 0;
    };
  if (options.mode != RestoreMode::All) {
    // Some targets already there, older and newer.
    targets.files["/t/a.db"].stamp = 0x40000000;
    targets.files["/t/b.db"].stamp = 0xF0000000;
  }

  // The names as the program reads them.
  const NameCodec codec{[](const QString &text) { return qz::gbk::encodeGb18030(text); },
                        [](const QByteArray &bytes) { return qz::gbk::decodeGb18030(bytes); }};
  bool threw = false;
  Outcome outcome;
  try {
    outcome = readBackup("b", options, volumes, targets, hooks, codec);
  } catch (const Exception &e) {
    threw = true;
    check(e.Message == errorText(ErrReadBackup) || e.Message == errorText(ErrInvalidBackup),
          "an exception carries one of the reader's texts");
  }
  if (!threw && !outcome.ok)
    check(
        outcome.error == NoError || outcome.error == ErrReadFile || outcome.error == ErrCompression,
        "a failure is error 1 or 6, or a refused volume");
  if (outcome.ok) check(outcome.error == NoError, "success has no error");

  qint64 written = 0;
  for (const QString &target : targets.openedNames) {
    check(target.startsWith("/t/"), "targets lie in the target folder");
    const QString plain = target.mid(3);
    check(!plain.isEmpty() && !plain.contains('/') && plain != "." && plain != "..",
          "targets are plain file names");
  }
  for (const auto &[n, file] : targets.files) written += file.data.size();
  qint64 available = 0;
  for (const QByteArray &v : volumeBytes) available += v.size();
  // A block takes at least 4 bytes of the file and gives at most BlockSize.
  check(written <= (available / 4 + 1) * BlockSize, "no block gives more than a block");
  for (int p : hooks.percents) check(p >= 0 && p <= 100, "percentages stay within 0..100");
  return 0;
}
