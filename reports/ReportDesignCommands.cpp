// The designer's editing commands: building the table, the cell dialogs, fonts, alignment,
// formats, variables, fields and pictures. Each that changes the template clears Saved.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QListWidget>
#include <QSpinBox>
#include <QToolButton>

#include "platform/core/Exceptions.h"
#include "platform/ui/Messages.h"
#include "platform/ui/StdCtrls.h"
#include "reports/Border.h"
#include "reports/CellFontDialog.h"
#include "reports/Color.h"
#include "reports/NewDialog.h"
#include "reports/ReportControl.h"
#include "reports/ReportDesignFormUnit.h"
#include "reports/diagonal.h"
#include "reports/margink.h"
#include "reports/vsplit.h"

namespace {

// A whole number as the designer reads the new-table dialog's texts.
int strToInt(const QString &text) {
  // Blanks around the number are accepted, so " 12 " gives 12. An empty text, "3.5" or a value too
  // large for an int throws, and the error receives the text as it was typed, untrimmed.
  bool ok = false;
  const int value = text.trimmed().toInt(&ok);
  if (!ok) throw qz::db::invalidIntegerError(text);
  return value;
}

}  // namespace

// Null when the control remembers no last selected cell, so the commands that need a target test
// this first. It is one cell; the control's SetCell... operations work on the whole selection.
TReportCell *TReportDesignForm::currentCell() const { return ReportControl1->LastSelectedCell(); }

void TReportDesignForm::warn(const QString &text, const QString &caption) {
  qz::MessageRequest request;
  request.title = caption;
  request.text = text;
  request.icon = qz::MessageIcon::Warning;
  request.owner = this;
  qz::showMessageBox(request);
}

// Builds the font from the toolbar's present state, not from a cell. The size box can hold free
// text: anything that is no whole number, or is zero or negative, falls back to 9, so "10.5" and
// "-3" both give 9.
LogFont TReportDesignForm::ToolFont() const {
  bool number = false;
  int size = SizeBox->currentText().trimmed().toInt(&number);
  if (!number || size <= 0) size = 9;
  return qz::report::cellLogFont(FontBox->currentText(), size, BoldButton->isChecked(),
                                 ItalicButton->isChecked(), UnderlineButton->isChecked());
}

// Replaces the whole font of the selected cells. Switching only bold therefore also gives them the
// family, size and other styles the toolbar shows.
void TReportDesignForm::applyToolFontToSelection() { ReportControl1->SetCellFont(ToolFont()); }

void TReportDesignForm::NewTableClick() {
  TfrmNewTable dialog(this);
  if (dialog.ShowModal() == qz::mrOk) {
    // Both texts are converted before the table is built, so a bad row count throws with the page
    // untouched and the two flags below unchanged.
    const int columns = strToInt(dialog.ColumnsEdit->Text());
    const int rows = strToInt(dialog.RowsEdit->Text());
    ReportControl1->NewTable(columns, rows);
  }
  FileMode = true;
  CatalogueBound = false;
}

void TReportDesignForm::InsertLineClick() {
  ReportControl1->InsertLine();
  changed();
}

void TReportDesignForm::AddLineClick() {
  if (!currentCell()) return;
  ReportControl1->AddLine();
  changed();
}

void TReportDesignForm::DeleteLineClick() {
  ReportControl1->DeleteLine();
  changed();
}

void TReportDesignForm::InsertCellClick() {
  ReportControl1->InsertCell();
  changed();
}

void TReportDesignForm::AddCellClick() {
  ReportControl1->AddCell();
  changed();
}

void TReportDesignForm::DeleteCellClick() {
  ReportControl1->DeleteCell();
  changed();
}

void TReportDesignForm::CombineCellClick() {
  ReportControl1->CombineCell();
  changed();
}

void TReportDesignForm::VSplitCellClick() {
  // Tested before the dialog opens, so the user is not asked for a count that has no cell to go
  // to.
  if (!currentCell()) return;
  TVSplitForm dialog(this);
  if (dialog.ShowModal() != qz::mrOk) return;
  ReportControl1->VSplitCell(dialog.SplitCount->value());
  changed();
}

void TReportDesignForm::SplitCellClick() {
  ReportControl1->SplitCell();
  // Comes after the split, so that the toolbar font reaches the selection as the split leaves it.
  applyToolFontToSelection();
  changed();
}

void TReportDesignForm::BorderClick() {
  TReportCell *cell = currentCell();
  if (!cell) {
    warn(QStringLiteral("请选择单元格!!!"), QStringLiteral("警告"));
    return;
  }
  TBorderForm dialog(this);
  // The dialog starts from the lines of the last selected cell alone, but its answer is set on the
  // whole selection, so selected cells with other borders take these too.
  dialog.ShowLines(cell->LeftLine(), cell->TopLine(), cell->RightLine(), cell->BottomLine(),
                   cell->LeftLineWidth(), cell->TopLineWidth(), cell->RightLineWidth(),
                   cell->BottomLineWidth());
  if (dialog.ShowModal() == qz::mrOk)
    ReportControl1->SetCellLines(dialog.LeftLine->isChecked(), dialog.TopLine->isChecked(),
                                 dialog.RightLine->isChecked(), dialog.BottomLine->isChecked(),
                                 dialog.LeftWidth->value(), dialog.TopWidth->value(),
                                 dialog.RightWidth->value(), dialog.BottomWidth->value());
  changed();
}

void TReportDesignForm::DiagonalClick() {
  if (!currentCell()) return;
  TDiagonalForm dialog(this);
  if (dialog.ShowModal() != qz::mrOk) return;
  ReportControl1->SetCellDiagonal(dialog.Diagonal());
  changed();
}

void TReportDesignForm::FontClick() {
  if (!currentCell()) {
    warn(QStringLiteral("请选择单元格!!!"), QStringLiteral("提示信息"));
    return;
  }
  // The dialog starts from the last selected cell's font, but from the colour kept in fontColor_,
  // which is the one chosen here last and not read from the cell.
  const std::optional<qz::report::ChosenFont> chosen =
      qz::report::chooseCellFont(this, ReportControl1->LastSelectedFont(), fontColor_);
  if (!chosen) return;
  fontColor_ = chosen->Color;
  // Font and colour go in two calls because SetCellFont takes a LogFont alone.
  ReportControl1->SetCellFont(chosen->Font);
  ReportControl1->SetCellTextColor(chosen->Color);
  changed();
}

void TReportDesignForm::ColorClick() {
  if (!currentCell()) {
    warn(QStringLiteral("请选择单元格!!!"), QStringLiteral("提示信息"));
    return;
  }
  TColorForm dialog(this);
  if (dialog.ShowModal() != qz::mrOk) return;
  ReportControl1->SetCellColor(dialog.TextColor(), dialog.BackColor());
  changed();
}

void TReportDesignForm::LoadPictureClick() {
  TReportCell *cell = currentCell();
  if (!cell) {
    warn(QStringLiteral("请先选择单元格!!!"), QStringLiteral("提示信息"));
    return;
  }
  QFileDialog dialog(this);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setNameFilters({QStringLiteral("Bitmaps (*.bmp *.jpg *.jpeg *.ico)"),
                         QStringLiteral("*.bmp (*.bmp)"), QStringLiteral("*.jpg (*.jpg)"),
                         QStringLiteral("*.jpeg (*.jpeg)"), QStringLiteral("*.ico (*.ico)")});
  // The empty test guards first(), which must not be called on an empty list.
  if (qz::execDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  try {
    // The picture goes into this one cell, not into the whole selection. The two exceptions caught
    // below leave before changed(); any other passes on to the caller.
    ReportControl1->LoadCellBitmap(cell, dialog.selectedFiles().first());
  } catch (const EFOpenError &) {
    return;  // a picture that cannot be read changes nothing
  } catch (const EInvalidGraphic &) {
    return;
  }
  changed();
}

void TReportDesignForm::ClearPictureClick() {
  TReportCell *cell = currentCell();
  if (!cell) {
    warn(QStringLiteral("请先选择单元格!!!"), QStringLiteral("提示信息"));
    return;
  }
  ReportControl1->FreeCellBitmap(cell);
  // Repaints the whole control, as FreeCellBitmap is not among the operations documented to
  // repaint what they changed.
  ReportControl1->update();
  changed();
}

void TReportDesignForm::ToolFontChange() {
  // Without a cell the new toolbar state is not lost: ToolFont() reads it when a later command
  // applies the font.
  if (!currentCell()) return;
  applyToolFontToSelection();
  changed();
}

void TReportDesignForm::AlignClick(QToolButton *button) {
  // Keeps the clicked button down even when the click would have toggled it off.
  button->setChecked(true);
  if (button == AlignLeftButton) horzAlign_ = 0;
  if (button == AlignCenterButton) horzAlign_ = 1;
  if (button == AlignRightButton) horzAlign_ = 2;
  if (button == AlignTopButton) vertAlign_ = 0;
  if (button == AlignMiddleButton) vertAlign_ = 1;
  if (button == AlignBottomButton) vertAlign_ = 2;
  // A button changes one axis and the other keeps its remembered value, yet both are sent. With
  // horzAlign_ at 2, a click on the middle button sends (2, 1), so the selected cells are also
  // aligned right.
  ReportControl1->SetCellAlign(horzAlign_, vertAlign_);
  changed();
}

void TReportDesignForm::FormatSelect(int index) {
  // A combo box reports -1 when no item is chosen.
  if (!currentCell() || index < 0) return;
  ReportControl1->SetCellDispFormt(FormatBox->itemText(index));
  changed();
}

void TReportDesignForm::VariableSelect(int index) {
  TReportCell *cell = currentCell();
  // The last selected cell is remembered apart from the selection, so it can be set and yet not be
  // selected; nothing is written then.
  if (!cell || !ReportControl1->IsCellSelected(cell) || index < 0) return;
  const QString text = QStringLiteral("<") + VariableBox->itemText(index) + QStringLiteral(">");
  cell->SetCellText(text);
  ReportControl1->SetCellText(text);
  applyToolFontToSelection();
  changed();
}

// Shared by both field lists, which differ only in the brackets: with "{" and "}" an item "Name"
// becomes the cell text "{Name}". Each failed check shows its own message and leaves the template
// unchanged.
void TReportDesignForm::insertField(QListWidget *list, const QString &open, const QString &close) {
  TReportCell *cell = currentCell();
  if (!cell) {
    warn(QStringLiteral("请先选择单元格!!!"), QStringLiteral("提示信息"));
    return;
  }
  QListWidgetItem *item = list->currentItem();
  // A list can have a current item that is not selected, so both are tested.
  if (!item || !item->isSelected()) {
    ShowPromptMessage(QStringLiteral("没有选择数据字段"));
    return;
  }
  if (!ReportControl1->IsCellSelected(cell)) {
    ShowPromptMessage(QStringLiteral("请先选择单元格"));
    return;
  }
  const QString text = open + item->text() + close;
  cell->SetCellText(text);
  ReportControl1->SetCellText(text);
  // Font last, so the inserted field takes the toolbar's font and not the one the cell had.
  applyToolFontToSelection();
  changed();
}

void TReportDesignForm::MasterInsertClick() {
  // Master fields are written in braces and detail fields in square brackets, so the cell text
  // itself keeps the two apart.
  insertField(MasterFieldList, QStringLiteral("{"), QStringLiteral("}"));
}

void TReportDesignForm::DetailInsertClick() {
  insertField(DetailFieldList, QStringLiteral("["), QStringLiteral("]"));
}

void TReportDesignForm::ExitClick() { close(); }

void TReportDesignForm::PageSetupClick() {
  // The page setup is handed the control itself; a result other than 1 does not count as a change
  // to the template.
  if (ShowPageSetup(this, ReportControl1) == 1) changed();
}
