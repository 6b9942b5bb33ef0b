#pragma once
// The pictures of the main window's tool bar and shortcut panel, painted by the program so
// that it ships no image files: flat symbols of the functions they open.
#include <QPixmap>

namespace qz::pictures {

enum class Picture {
  ArchiveTypes,         // the category tree
  Archives,             // archive boxes and a pen
  DetailQuery,          // a sheet of items under a magnifier
  DocumentQuery,        // a document and a photo under a magnifier
  DetailDocumentQuery,  // stacked documents under a magnifier
  Lending,              // an open book and a clock
  ExcelImport,          // a worksheet and an arrow into a box
  Backup,               // a database and a disk
  Exit,                 // a door and an arrow
};

// The picture `size` pixels square, on a transparent ground.
QPixmap paint(Picture picture, int size);

}  // namespace qz::pictures
