#pragma once
// The compound file that holds an .xls workbook (and a .doc document): sectors chained by an
// allocation table, a directory of storages and streams, and a mini stream for small streams.
#include <QByteArray>
#include <QStringList>

#include "platform/office/WorkbookReader.h"

namespace qz::office::detail {

bool isCompoundFile(const QByteArray &data);

// The first of `names` (compared without regard to case) that is a stream at the top of the
// compound file `file`. NotAWorkbook when it has none of them, Damaged when a chain, a sector
// or the directory is malformed.
WorkbookStatus readCompoundStream(const QByteArray &file, const QStringList &names,
                                  QByteArray *stream);

}  // namespace qz::office::detail
