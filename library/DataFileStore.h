#pragma once
// The DataFile store: the folder "DataFile" in the installation folder (`DataRootDir`) holds
// one file per document or picture, named by the row's record id without extension. Record
// ids are the program's own ("A" and a time stamp); an id that could name anything but a file
// of the store names nothing, and without an installation folder there is no store at all, so
// that no path outside the program's own folder is ever touched.
#include <QString>

namespace qz::datafiles {

// The store folder of an installation folder; '' for an empty one.
QString storeFolder(const QString &dataRoot);
// The store folder of the session's installation folder (`DataRootDir`).
QString storeFolder();
// The stored file of a document or picture in the session's store: '' for an id that is no
// plain file name, or without an installation folder.
QString storedFilePath(const QString &recordId);
// Removes the stored file of an id. False when the id names no stored file or the file could
// not be removed (a missing file counts as removed).
bool removeStoredFile(const QString &recordId);
// Removes the whole store with everything in it. False without an installation folder or when
// something stays behind.
bool removeStore();

}  // namespace qz::datafiles
