#pragma once
// What a list window hands to the print door "打印报表选择窗口" (the template chooser with its
// export) before showing it: the key of its templates, the kind of template a new one is
// designed as, the field lists offered to the templates, the data sets the template engine finds
// by window and component name, where the templates lie, and the export's columns, header lines
// and data set. The door reads these fields as they stand; a window builds one per print.
//
// The master-detail lists of the sub-lists (items, loans) share one print field list with the
// archive browser: entries 0 to 47 are the archive's columns, which the browser writes, and the
// entries from 48 on belong to whichever sub-list prints.
#include <QPointer>
#include <QString>

#include "library/QZFun.h"
#include "platform/db/DataSet.h"

namespace qz::printdoor {

// Template kinds (PRINT_TYPE "M" and "MD").
inline constexpr int SingleTableTemplates = 1;
inline constexpr int MasterDetailTemplates = 2;

// The shared master-detail print field list: its size, and the first entry a sub-list owns.
inline constexpr int SharedPrintFieldCount = 110;
inline constexpr int FirstSubListPrintField = 48;

struct PrintDoorRequest {
  QString PrintIndex;  // PRINT_INDEX of the window's templates
  int TemplateMode = SingleTableTemplates;
  // Only when both are set does adding a template ask for its kind.
  QString ChooserCaptionSingle;
  QString ChooserCaptionMasterDetail;
  TPrintFieldsArray MasterPrintFields;  // for "M" templates
  TPrintFieldsArray DetailPrintFields;  // for "MD" templates
  QString MasterDataSetSpec;            // "M,ArchiveForm.Query"
  QString DetailDataSetSpec;            // "D,SelectArchivesLendForm.Query"
  QString TemplateFolder;               // template files named by PRINT_ID
  QString TemplateDataTable;            // the templates' table when the folder is empty
  // The export: its columns (column name and caption; an empty name is skipped), the lines
  // above them (value and caption), the "序号" column, whether the door offers the export, and
  // the data set written under the report's name.
  TExcelFieldArray ExcelFields;
  TExcelFieldArray ExcelHeaderItems;
  bool ExcelRowNumbers = false;
  bool ExcelEnabled = false;
  QPointer<TDataSet> ExportDataSet;
  QString ReportName;
};

// One export column or header line.
TExcelFieldName excelItem(const QString &name, const QString &caption);

// Writes a sub-list's own print fields into the shared list from entry 48 on, after emptying
// entries 48 to 109, so that no field another sub-list wrote there is offered with them. A
// shorter list is first filled up to 110 entries; entries 0 to 47 stay as they are.
void placeSubListPrintFields(TPrintFieldsArray &shared, const TPrintFieldsArray &own);

}  // namespace qz::printdoor
