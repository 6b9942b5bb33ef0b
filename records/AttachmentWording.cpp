/*
 * Supplies the texts and file dialogs that differ between electronic documents and pictures, with
 * one bool choosing the kind. The wording is a pair of constant tables, of which callers get a
 * reference to one. The two choosers run a modal dialog through qz::execDialog and only hand back
 * paths; reading, copying and writing are left to the caller. Nothing is shared between the
 * functions except the list of picture extensions, which the open dialog's filter and the name
 * check each spell out and which must stay in step.
 */
#include "records/AttachmentWording.h"

#include <QFileDialog>
#include <QFileInfo>

#include "platform/ui/Messages.h"

namespace qz::attachments {

// The reference stays valid until the program ends, because both tables are function statics built
// on the first call.
const Wording &wordingOf(bool pictures) {
  // Designated initializers must follow the member order of Wording, and a text left out becomes
  // an empty string without an error, so a new member needs an entry in both tables.
  static const Wording documents{
      .NoRows = QStringLiteral("没有档案资料"),
      .NoStoredPicture = QString(),
      .Missing = QStringLiteral("电子文档不存在"),
      .ExportedTo = QStringLiteral("电子文档成功导出到："),
      .CopyFailed = QStringLiteral("电子文档复制错误"),
      .OpenItem = QStringLiteral("浏览电子文档"),
      .ExportItem = QStringLiteral("导出电子文档"),
      .OpenIsFirst = false,
      .BrowseButton = QStringLiteral("浏览电子文档"),
      .BatchAddItem = QStringLiteral("批量增加电子文件"),
      .BatchExportItem = QStringLiteral("批量导出电子文件"),
      .BatchDeleteItem = QStringLiteral("删除显示的电子文件"),
      .NoAddRight = QStringLiteral("您没有档案的编辑权限,不可以增加新电子文件档案"),
      .NoDeleteRight = QStringLiteral("您没有档案的编辑权限,不可以删除电子文件档案"),
      .BatchNoName = QStringLiteral("必须选择要保存的电子文件"),
      .BatchSaveFailed = QStringLiteral("电子文件保存过程发生错误"),
      .BatchExportFailed = QStringLiteral("电子文件导出过程发生错误"),
      .BatchExportedTo = QStringLiteral("电子文件已经成功导出到"),
      .BatchDeleteQuestion = QStringLiteral("是否删除显示的全部电子文档"),
      .ReplaceQuestionHead = QStringLiteral("以前保存的电子文档"),
      .ReplaceQuestionTail = QStringLiteral("将被新选的电子文档替换，是否继续"),
      .EditorNoName = QStringLiteral("必须选择要保存的电子文档"),
      .EditorSaveFailed = QStringLiteral("电子文档保存过程发生错误"),
  };
  static const Wording pictureWords{
      .NoRows = QStringLiteral("没有图片资料"),
      .NoStoredPicture = QStringLiteral("没有保存的图片"),
      .Missing = QStringLiteral("图片文件不存在"),
      .ExportedTo = QStringLiteral("图片文件成功导出到："),
      .CopyFailed = QStringLiteral("图片文件复制错误"),
      .OpenItem = QStringLiteral("浏览图片"),
      .ExportItem = QStringLiteral("导出图片"),
      .OpenIsFirst = true,
      .BrowseButton = QStringLiteral("浏览图片"),
      .BatchAddItem = QStringLiteral("批量增加电子图片"),
      .BatchExportItem = QStringLiteral("批量导出电子图片"),
      .BatchDeleteItem = QStringLiteral("删除显示的电子图片"),
      .NoAddRight = QStringLiteral("您没有档案的编辑权限,不可以增加新电子图片档案"),
      .NoDeleteRight = QStringLiteral("您没有档案的编辑权限,不可以删除电子图片档案"),
      .BatchNoName = QStringLiteral("必须选择要保存的电子图片"),
      .BatchSaveFailed = QStringLiteral("电子图片保存过程发生错误"),
      .BatchExportFailed = QStringLiteral("电子图片导出过程发生错误"),
      .BatchExportedTo = QStringLiteral("电子图片已经成功导出到"),
      .BatchDeleteQuestion = QStringLiteral("是否删除显示的全部电子图片"),
      .ReplaceQuestionHead = QStringLiteral("以前保存的图片文件"),
      .ReplaceQuestionTail = QStringLiteral("将被新选的图片文件替换，是否继续"),
      .EditorNoName = QStringLiteral("必须选择要保存的图片文件"),
      .EditorSaveFailed = QStringLiteral("图片文件保存过程发生错误"),
  };
  return pictures ? pictureWords : documents;
}

// Returns an empty list on cancel. With several false the list still has the same type, holding
// the one chosen file.
QStringList chooseFiles(QWidget *parent, bool pictures, bool several) {
  QFileDialog dialog(parent);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(several ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  // The dialog's name filters ignore case: .jpg and .Jpeg files are listed too.
  if (pictures) dialog.setNameFilter(QStringLiteral("BMP JPG JPEG (*.BMP *.JPG *.JPEG)"));
  if (qz::execDialog(dialog) != QDialog::Accepted) return {};
  return dialog.selectedFiles();
}

QString chooseSavePath(QWidget *parent, const QString &proposedName) {
  QFileDialog dialog(parent);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  // An existing file is accepted without a question, so the returned path may name one.
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  if (!proposedName.isEmpty()) dialog.selectFile(proposedName);
  // The emptiness test protects first(), which must not be called on an empty list; both cases
  // return an empty string.
  if (qz::execDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().first();
}

bool isPictureFileName(const QString &name) {
  // suffix() gives the text after the last dot, so "scan.01.jpeg" becomes ".JPEG" and passes,
  // while "scan" becomes "." and matches nothing. Only the name is examined, not the file's
  // content.
  const QString extension = QStringLiteral(".") + QFileInfo(name).suffix().toUpper();
  return extension == QLatin1String(".BMP") || extension == QLatin1String(".JPG") ||
         extension == QLatin1String(".JPEG");
}

}  // namespace qz::attachments
