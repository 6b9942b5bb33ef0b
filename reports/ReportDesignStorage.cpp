// The designer's templates in their homes: opening and saving files, the preview's stream, the
// catalogue rows and the template blobs; closing the template and the window; previewing and
// printing what is drawn.
#include <QBuffer>
#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>

#include "library/QZChoiceFun.h"
#include "library/QZQueryUnit.h"
#include "platform/core/Exceptions.h"
#include "platform/db/DataSet.h"
#include "platform/print/QRPrinter.h"
#include "platform/ui/Application.h"
#include "platform/ui/Messages.h"
#include "reports/ReportControl.h"
#include "reports/ReportDesignFormUnit.h"
#include "reports/ReportRunTime.h"
#include "reports/SavePrintTableEditFormUnit.h"
#include "reports/SavePrintTableFormUnit.h"
#include "reports/TemplateCatalogue.h"

namespace {

QString missingFileMessage(const QString &path) {
  return QStringLiteral("报表模版文件:") + path + QStringLiteral("\r\n") +
         QStringLiteral("没有找到报表模版文件");
}

QStringList templateFileFilters() {
  return {QStringLiteral("报表模板文件 (*.Rep *.rep *.REP)"), QStringLiteral("所有文件 (*)")};
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Opening.

bool TReportDesignForm::OpenTemplateFile(const QString &path) {
  // A refused template leaves the window showing what it showed.
  if (!ReportControl1->LoadFromFile(path)) return false;
  // The two modes exclude each other and change only after a successful load. CatalogueBound is
  // left to the callers: OpenStoredTemplate sets it after this call, and OpenClick sets it true or
  // false by where the file came from. SaveTemplate looks at it before it looks at either mode.
  StreamMode = false;
  FileMode = true;
  FileName = path;
  Saved = true;
  setWindowTitle(path);
  return true;
}

// Keeps the caller's pointer for a later SaveTemplate, which writes back to it from position 0, so
// the stream must live as long as the window may save. A null stream or a refused template changes
// no mode and returns false.
bool TReportDesignForm::OpenTemplateStream(QIODevice *stream) {
  if (!stream || !ReportControl1->LoadFromStream(*stream, 0)) return false;
  FileMode = false;
  StreamMode = true;
  TemplateStream = stream;
  Saved = true;
  return true;
}

// Leaves QyPrintFile open on the row it read, so that writeBlob can edit the same row without a
// new query. False means either no row, which is reported here, or a blob that ReportControl1
// refused.
bool TReportDesignForm::loadStoredFromTable(const QString &printId) {
  QyPrintFile->DatabaseName = DatabaseName;
  QyPrintFile->Close();
  QyPrintFile->SetSQLText(qz::report::templateRowSelect(TemplateDataTable, printId));
  QyPrintFile->Open();
  if (QyPrintFile->IsEmpty()) {
    ShowPromptMessage(QStringLiteral("数据库里没有找到报表模版文件"));
    return false;
  }
  QByteArray bytes = QyPrintFile->FieldByName(QStringLiteral("PRINT_TABLE"))->AsBytes();
  // The buffer reads straight from bytes, which therefore has to be declared first and outlive it.
  QBuffer stream(&bytes);
  stream.open(QIODevice::ReadOnly);
  return ReportControl1->LoadFromStream(stream, 0);
}

// A folder takes precedence over the table: with TemplateFolder set, the table is not asked even
// when the file is missing. The zoom, the placing and CatalogueBound are touched only once a
// template has been loaded.
void TReportDesignForm::OpenStoredTemplate() {
  if (!TemplateFolder.isEmpty()) {
    const QString path = qz::report::templateFilePath(TemplateFolder, PrintId);
    if (!QFile::exists(path)) {
      ShowPromptMessage(missingFileMessage(path));
      return;
    }
    if (!OpenTemplateFile(path)) return;
    UpdateOldies(path);
  } else if (!loadStoredFromTable(PrintId)) {
    return;
  }
  Zoom = 100;
  setScaleAndPlace();
  CatalogueBound = true;
}

void TReportDesignForm::OpenClick() {
  const int choice = ChooseOneOfTwo(QStringLiteral("打开保存在数据库里的报表模板"),
                                    QStringLiteral("打开保存在其它地方的报表模板"),
                                    QStringLiteral("操作选择窗口"));
  // Choice 1 lets the user pick a catalogue row and loads its template from the folder or the
  // table. Choice 2 opens a file outside the catalogue. With another answer the window stays as it
  // is.
  if (choice == 1) {
    if (TemplateDataTable.isEmpty() && TemplateFolder.isEmpty()) {
      ShowPromptMessage(QStringLiteral("没有保存模板的文件或数据表,不能打开报表模板文件"));
      return;
    }
    TSavePrintTableEditForm catalogue;
    catalogue.PrintIndex = PrintIndex;
    catalogue.PrintType = PrintType;
    catalogue.TemplateFolder = TemplateFolder;
    catalogue.TemplateDataTable = TemplateDataTable;
    catalogue.DatabaseName = DatabaseName;
    catalogue.TodayText = TodayText;
    catalogue.ImeName = ImeName;
    catalogue.UserName = UserName;
    catalogue.BrowseColor = BrowseColor;
    catalogue.FocusColor = FocusColor;
    catalogue.EditColor = EditColor;
    catalogue.SqlType = SqlType;
    if (catalogue.ShowModal() != qz::mrOk) return;
    const QString id = catalogue.Query->FieldByName(QStringLiteral("PRINT_ID"))->AsString();
    const QString title = catalogue.Query->FieldByName(QStringLiteral("PRINT_NAME"))->AsString();
    if (!TemplateFolder.isEmpty()) {
      const QString path = qz::report::templateFilePath(TemplateFolder, id);
      if (!QFile::exists(path)) {
        ShowPromptMessage(missingFileMessage(path));
        return;
      }
      if (!OpenTemplateFile(path)) return;
    } else if (!loadStoredFromTable(id)) {
      return;
    }
    // The picked row becomes the window's own only here, after its template has loaded. The
    // returns above keep the old PrintId, so a later save still goes to the template that is on
    // show.
    PrintId = id;
    TemplateTitle = title;
    Zoom = 100;
    setScaleAndPlace();
    CatalogueBound = true;
  } else if (choice == 2) {
    QFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilters(templateFileFilters());
    if (qz::execDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    const QString file = dialog.selectedFiles().first();
    if (!OpenTemplateFile(file)) return;
    TemplateTitle = QFileInfo(file).completeBaseName();
    UpdateOldies(file);
    // From here SaveTemplate writes to FileName, no longer to the catalogue template that may have
    // been open before.
    CatalogueBound = false;
  }
}

// ---------------------------------------------------------------------------------------------
// Saving.

bool TReportDesignForm::writeBlob() {
  // The open row may belong to another template, for instance after a save-as has given PrintId a
  // new value. It is closed then, and the query below runs for the current PrintId; a row that
  // already matches is reused.
  if (QyPrintFile->Active() &&
      QyPrintFile->FieldByName(QStringLiteral("PRINT_ID"))->AsString() != PrintId)
    QyPrintFile->Close();
  if (!QyPrintFile->Active()) {
    QyPrintFile->DatabaseName = DatabaseName;
    QyPrintFile->SetSQLText(qz::report::templateRowSelect(TemplateDataTable, PrintId));
    QyPrintFile->Open();
  }
  try {
    // The first save of a template finds no row and appends one with its PRINT_ID; later saves
    // edit the row and replace only the blob.
    if (QyPrintFile->IsEmpty()) {
      QyPrintFile->Append();
      QyPrintFile->FieldByName(QStringLiteral("PRINT_ID"))->SetAsString(PrintId);
    } else {
      QyPrintFile->Edit();
    }
    QByteArray bytes;
    {
      QBuffer stream(&bytes);
      stream.open(QIODevice::WriteOnly);
      ReportControl1->SaveToStream(stream, 0);
    }
    QyPrintFile->FieldByName(QStringLiteral("PRINT_TABLE"))->SetAsBytes(bytes);
    QyPrintFile->Post();
    Saved = true;
    CatalogueBound = true;
  } catch (...) {
    // The exception is passed on in either case, so callers learn of a failure by the throw and
    // not by the return value. The message appears only when an unfinished edit had to be
    // cancelled.
    if (qz::db::isEditing(QyPrintFile->State())) {
      QyPrintFile->Cancel();
      ShowPromptMessage(QStringLiteral("报表模板保存过程发生错误"));
    }
    throw;
  }
  return true;
}

// Picks the target in a fixed order: a template outside the catalogue goes to its file or stream,
// a catalogue one to the folder if there is one, else to the table. closeEvent relies on the
// result: false keeps the window open.
bool TReportDesignForm::SaveTemplate() {
  if (!CatalogueBound) {
    bool wrote = true;
    if (FileMode) {
      if (!FileName.isEmpty()) {
        ReportControl1->SaveToFile(FileName);
        Saved = true;
      } else {
        // Saved only when the save-as choice wrote the template somewhere.
        SaveAsClick();
        wrote = Saved;
      }
    }
    if (StreamMode && TemplateStream) ReportControl1->SaveToStream(*TemplateStream, 0);
    return wrote;
  }
  if (PrintId.isEmpty()) {
    ShowPromptMessage(QStringLiteral("没有报表模板记录编号,报表模板不能保存"));
    return false;
  }
  if (TemplateDataTable.isEmpty() && TemplateFolder.isEmpty()) {
    ShowPromptMessage(QStringLiteral("没有保存模板文件的路经或数据表,不能保存报表模板文件"));
    return false;
  }
  if (!TemplateFolder.isEmpty()) {
    ReportControl1->SaveToFile(qz::report::templateFilePath(TemplateFolder, PrintId));
    Saved = true;
    return true;
  }
  // A failed write leaves by exception, so the lines below run only when the blob has been posted.
  // Closing the query makes the next save read the row afresh.
  writeBlob();
  QyPrintFile->Close();
  return true;
}

void TReportDesignForm::SaveClick() { SaveTemplate(); }

void TReportDesignForm::QueryAfterInsert(TDataSet *) {
  Query->FieldByName(QStringLiteral("PRINT_INDEX"))->SetAsString(PrintIndex);
  Query->FieldByName(QStringLiteral("PRINT_TYPE"))
      ->SetAsString(qz::report::catalogueType(PrintType));
}

// Setting both fields again at the post covers edited rows too, which never pass through the
// insert handler, and overrides whatever was entered in them since an insert.
void TReportDesignForm::QueryBeforePost(TDataSet *dataSet) { QueryAfterInsert(dataSet); }

bool TReportDesignForm::postCatalogueTitle(const QString &title) {
  try {
    if (!Query->Active()) {
      Query->DatabaseName = DatabaseName;
      Query->ParamByName(QStringLiteral("PRINT_ID")).SetAsString(QString());
      Query->OpenQuery();
    }
    if (Query->IsEmpty())
      Query->AppendRecord();
    else
      Query->EditRecord();
    Query->FieldByName(QStringLiteral("PRINT_NAME"))->SetAsString(title);
    Query->PostRecord();
    // A post can fail without throwing. Abort sends that case into the handler below, so both
    // kinds of failure cancel the edit, show the message and return false.
    if (!Query->LastPostOk) Abort();
    TemplateTitle = Query->FieldByName(QStringLiteral("PRINT_NAME"))->AsString();
  } catch (...) {
    if (qz::db::isEditing(Query->State())) Query->CancelRecord();
    ShowPromptMessage(QStringLiteral("报表模板标题保存过程发生错误"));
    return false;
  }
  return true;
}

// The title is posted first because the template is stored under the PRINT_ID of the posted row.
// If the dialog is cancelled or the post fails, PrintId and the stored templates stay untouched.
void TReportDesignForm::saveAsToDatabase() {
  // A catalogue row with nowhere to keep its template would list a template that is not there.
  if (TemplateFolder.isEmpty() && TemplateDataTable.isEmpty()) {
    ShowPromptMessage(QStringLiteral("没有保存模板文件的路经或数据表,不能保存报表模板文件"));
    return;
  }
  TSavePrintTableForm titleForm;
  if (titleForm.ShowModal() != qz::mrOk) {
    ShowPromptMessage(QStringLiteral("报表模板没有保存到数据库里"));
    return;
  }
  if (!postCatalogueTitle(titleForm.TitleEdit->Text())) return;
  PrintId = Query->FieldByName(QStringLiteral("PRINT_ID"))->AsString();
  if (!TemplateFolder.isEmpty()) {
    ReportControl1->SaveToFile(qz::report::templateFilePath(TemplateFolder, PrintId));
    Saved = true;
    CatalogueBound = true;
  } else {
    writeBlob();
  }
}

void TReportDesignForm::saveAsToFile() {
  QFileDialog dialog(this);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setNameFilters(templateFileFilters());
  dialog.setDefaultSuffix(QStringLiteral("ept"));
  if (FileMode && !FileName.isEmpty()) dialog.selectFile(FileName);
  if (qz::execDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  const QString file = dialog.selectedFiles().first();
  ReportControl1->SaveToFile(file);
  Saved = true;
  // Loading the written file back makes it the window's current one: OpenTemplateFile takes over
  // its path as FileName and caption and switches to file mode.
  OpenTemplateFile(file);
  UpdateOldies(file);
}

// An answer other than 1 or 2 writes nothing and leaves Saved alone; SaveTemplate reads Saved
// afterwards to learn whether a file was written.
void TReportDesignForm::SaveAsClick() {
  const int choice =
      ChooseOneOfTwo(QStringLiteral("将报表模板保存到数据库里"),
                     QStringLiteral("将报表模板保存到其它地方"), QStringLiteral("操作选择窗口"));
  if (choice == 1)
    saveAsToDatabase();
  else if (choice == 2)
    saveAsToFile();
}

// ---------------------------------------------------------------------------------------------
// Closing.

void TReportDesignForm::CloseTemplateClick() {
  qz::MessageRequest request;
  request.title = QStringLiteral("提示信息");
  request.text = QStringLiteral("确实要关闭报表吗？");
  request.icon = qz::MessageIcon::Question;
  request.buttons = qz::MessageButtons::OkCancel;
  request.owner = this;
  if (qz::showMessageBox(request) != qz::mrOk) return;
  // File mode with an empty name is the state without a template: together with CatalogueBound
  // being false below, it makes the next SaveTemplate ask for a place through SaveAsClick.
  StreamMode = false;
  FileMode = true;
  FileName.clear();
  // The selected cell and the cell editor are let go before the content they belong to is emptied.
  ReportControl1->ClearLastSelectedCell();
  ReportControl1->FreeEdit();
  ReportControl1->ResetContent();
  ReportControl1->SetKeptPageSize(0, 0);
  ReportControl1->CalcPageSize();
  setWindowTitle(QStringLiteral("[无报表]"));
  CatalogueBound = false;
  FitToWindow();
}

void TReportDesignForm::closeEvent(QCloseEvent *event) {
  if (!Saved) {
    qz::MessageRequest request;
    request.title = QStringLiteral("注意");
    request.text = QStringLiteral("保存报表按“是”，不保存报表按“否”，取消本次操作按“取消”");
    request.icon = qz::MessageIcon::Warning;
    request.buttons = qz::MessageButtons::YesNoCancel;
    request.owner = this;
    const int answer = qz::showMessageBox(request);
    // Starts false and changes only when SaveTemplate returns, so a save that ends in an exception
    // counts as not saved and the window stays open.
    bool saved = false;
    if (answer == qz::mrYes) qz::app::guarded(this, [this, &saved] { saved = SaveTemplate(); });
    // Cancel, or Yes with an unsuccessful save, keeps the window: the event is ignored and the
    // modal result reset to 0 so that a modal showing does not end. After No, the changes are
    // dropped and closing goes on.
    if (answer == qz::mrCancel || (answer == qz::mrYes && !saved)) {
      event->ignore();
      SetModalResult(0);
      return;
    }
  }
  qz::app::guarded(this, [this] {
    Query->CloseQuery();
    QyPrintFile->Close();
  });
  TForm::closeEvent(event);
}

// ---------------------------------------------------------------------------------------------
// Previewing and printing what is drawn, saved or not.

void TReportDesignForm::printOrPreview(bool preview) {
  if (!TQRPrinter::IsPrinterInstalled()) {
    warn(QStringLiteral("未安装打印机"), QStringLiteral("提示信息"));
    return;
  }
  // The drawing travels to the run time through memory, so neither the template's file nor its row
  // is written and Saved keeps its value.
  QByteArray bytes;
  {
    QBuffer stream(&bytes);
    stream.open(QIODevice::WriteOnly);
    ReportControl1->SaveToStream(stream, 0);
  }
  ReportRunTime1->PrintFields = PrintFields;
  if (!ReportRunTime1->LoadFromStream(bytes, 0)) return;
  // Only a preview is given PreviewDataSet; printing leaves the run time's default data set as it
  // was.
  if (preview) ReportRunTime1->DefaultDataSet = PreviewDataSet;
  ReportRunTime1->SetVarValue(QStringLiteral("单位名称"), CompanyNameText);
  ReportRunTime1->ReportTitle = TemplateTitle;
  if (preview)
    ReportRunTime1->PrintPreview(true);
  else
    ReportRunTime1->Print(true);
}

void TReportDesignForm::PreviewClick() { printOrPreview(true); }

void TReportDesignForm::PrintClick() { printOrPreview(false); }
