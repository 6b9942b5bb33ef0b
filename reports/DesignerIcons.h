#pragma once
// The pictures of the designer's tool buttons, drawn rather than shipped: small line drawings
// of a page, a table, a cell and the like, so that both tool rows fit a screen.
#include <QIcon>

namespace qz::report {

enum class DesignerPicture {
  Open,
  CloseTemplate,
  Save,
  PageSetup,
  Preview,
  Print,
  NewTable,
  InsertLine,
  AddLine,
  DeleteLine,
  InsertCell,
  AddCell,
  DeleteCell,
  Border,
  Diagonal,
  Font,
  Color,
  Fit,
  ZoomIn,
  ZoomOut,
  Exit,
  AlignLeft,
  AlignCenter,
  AlignRight,
  AlignTop,
  AlignMiddle,
  AlignBottom,
};

QIcon designerIcon(DesignerPicture picture);

}  // namespace qz::report
