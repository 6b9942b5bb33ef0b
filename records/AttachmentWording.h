#pragma once
// What the document and the picture windows say, and the file dialogs they choose files with.
// The lists and the editors of documents and of pictures are one design each; their words and
// their file filter are the only differences kept here.
#include <QString>
#include <QStringList>

class QWidget;

namespace qz::attachments {

struct Wording {
  QString NoRows;             // edit on an empty list
  QString NoStoredPicture;    // open or export with an empty title ('' for documents)
  QString Missing;            // after the quoted title: the stored file is gone
  QString ExportedTo;         // + the chosen path
  QString CopyFailed;         // open or export
  QString OpenItem;           // the choice of open or export
  QString ExportItem;         //
  bool OpenIsFirst;           // pictures offer browsing first, documents exporting
  QString BrowseButton;       // the browse button's caption
  QString BatchAddItem;       // the three batch operations
  QString BatchExportItem;    //
  QString BatchDeleteItem;    //
  QString NoAddRight;         // batch add without the add right
  QString NoDeleteRight;      // batch delete without the add right
  QString BatchNoName;        // batch add, a chosen path without a name
  QString BatchSaveFailed;    // batch add, the copy into the store failed
  QString BatchExportFailed;  // batch export, a copy failed
  QString BatchExportedTo;    // + the folder
  QString BatchDeleteQuestion;
  // The editor's.
  QString ReplaceQuestionHead;  // + quoted old title +
  QString ReplaceQuestionTail;
  QString EditorNoName;      // a chosen path without a name
  QString EditorSaveFailed;  // the copy into the store failed
};
const Wording &wordingOf(bool pictures);

// The file dialog of the batch add (several files) and of the editors (one file), with the
// picture filter for pictures and none for documents; empty when cancelled.
QStringList chooseFiles(QWidget *parent, bool pictures, bool several);
// The save dialog of an export, without a filter, proposing `proposedName`; '' when cancelled.
// A file of the chosen name is replaced without a question.
QString chooseSavePath(QWidget *parent, const QString &proposedName);
// A picture the viewer can read: its extension, in upper case, is .BMP, .JPG or .JPEG.
bool isPictureFileName(const QString &name);

}  // namespace qz::attachments
