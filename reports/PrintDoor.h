#pragma once
// What a list window hands to the print door "打印报表选择窗口" (the chooser of report templates
// with its export to Excel) when it prints: the key of its templates, the kind of templates,
// the fields offered to them, the data sets the templates print, where the templates lie and
// what the export writes. The door itself is installed where it is built; until then a list
// names its print command as not available yet.
//
// The master-detail lists of the sub-lists (items, loans) share one print field list with the
// archive browser: entries 0 to 47 are the archive's columns, which the browser writes, and the
// entries from 48 on belong to whichever sub-list prints.
#include <QPointer>
#include <QString>
#include <functional>

#include "library/QZFun.h"

class TDataSet;

namespace qz::printdoor {

// Template kinds (PRINT_TYPE "M" and "MD").
inline constexpr int SingleTableTemplates = 1;
inline constexpr int MasterDetailTemplates = 2;

// The shared master-detail print field list: its size, and the first entry a sub-list owns.
inline constexpr int SharedPrintFieldCount = 110;
inline constexpr int FirstSubListPrintField = 48;

struct PrintDoorFields {
  QString PrintIndex;  // PRINT_INDEX of the caller's templates in SYS_PRINT_NAME_TABLE
  int TemplateMode = SingleTableTemplates;
  // Both set: adding a template first asks which kind.
  QString ChooserCaptionSingle;
  QString ChooserCaptionMasterDetail;
  TPrintFieldsArray MasterPrintFields;
  TPrintFieldsArray DetailPrintFields;
  // "M,ArchiveForm.Query": letter, window name and component name of the data set printed.
  QString MasterDataSetSpec;
  QString DetailDataSetSpec;
  QString TemplateFolder;     // each template the file named by its PRINT_ID in this folder
  QString TemplateDataTable;  // or, without a folder, the PRINT_TABLE of this table's row
  // The export: one column per entry with a column name, lines above them, row numbers.
  TExcelFieldArray ExcelFields;
  TExcelFieldArray ExcelHeaderItems;
  bool ExcelRowNumbers = false;
  bool ExcelEnabled = false;
  QPointer<TDataSet> ExcelDataSet;
  QString ExcelReportName;
};

// Shows the door modally over the fields; its failures pass to the caller.
using PrintDoor = std::function<void(const PrintDoorFields &)>;

// Installs (or, with an empty one, removes) the door.
void installPrintDoor(PrintDoor door);
bool printDoorInstalled();
// Shows the installed door; false, showing nothing, when none is installed.
bool showPrintDoor(const PrintDoorFields &fields);

// The export columns of a print list: entry i = (column name, '', caption) of entry i.
TExcelFieldArray excelFieldsOf(const TPrintFieldsArray &printFields);

// One export column or header line.
TExcelFieldName excelItem(const QString &name, const QString &caption);

// Writes a sub-list's own print fields into the shared list from entry 48 on, after emptying
// entries 48 to 109, so that no field another sub-list wrote there is offered with them. A
// shorter list is first filled up to 110 entries; entries 0 to 47 stay as they are.
void placeSubListPrintFields(TPrintFieldsArray &shared, const TPrintFieldsArray &own);

}  // namespace qz::printdoor
