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

// --- the title rule --------------------------------------------------------------------------
// A row whose title is not empty has a stored file; a row without a title has none. Every
// deleter of single stored files asks this first.
bool hasStoredFile(const QString &title);

// --- what stands in the store ------------------------------------------------------------------
// Anything under the id (a file, a folder, a link, also one that leads nowhere): such an id is
// taken and no new file may be written under it.
bool storeEntryExists(const QString &recordId);
// The stored file of an id can be read: its time stamp can be read.
bool storedFileExists(const QString &recordId);
// Makes the session's store folder when it is missing; one level only, the installation folder
// must exist. True when the folder stands afterwards.
bool makeStoreFolder();

// --- copy in -----------------------------------------------------------------------------------
// NewFile: the first file of a row, written only where nothing stands under its id, so that no
// other row's file is ever replaced. ReplaceOwn: the row's own earlier file is replaced, and
// kept when the copy fails. Either way the copy goes to a temporary name and is renamed, so a
// failed copy leaves no part of a file under the id. The store folder is not made here.
enum class CopyIn { NewFile, ReplaceOwn };
bool copyIn(const QString &source, const QString &recordId, CopyIn mode);

// --- copy out ----------------------------------------------------------------------------------
// Copies the stored file of an id to `target`, replacing a file (or a link, which is not
// followed) of that name. False when the id names no stored file or the copy failed.
bool copyOut(const QString &recordId, const QString &target);
// A title as a plain file name: the part after its last separator ("/" or "\\"); '' when
// nothing usable is left ("", ".", "..").
QString plainFileName(const QString &title);
// Where a title's copy goes in `folder`: always inside it; '' for a title with no usable name
// or an empty folder.
QString pathInFolder(const QString &folder, const QString &title);
// The folder of the copies made for opening: the user's own folder under the session's
// temporary folder, closed to everyone else; '' when it cannot be had.
QString openingFolder();

}  // namespace qz::datafiles
