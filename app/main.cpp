/*
 * Installs the function windows, previews and report designer before ProgramMain runs, whose
 * result becomes the exit code.
 */
#include "app/FunctionWindows.h"
#include "reports/OwnPrintForm.h"
#include "reports/Preview.h"
#include "reports/ReportDesignFormUnit.h"
#include "shell/ProgramStart.h"

int main(int argc, char *argv[]) {
  InstallFunctionWindows();
  InstallListPreview();
  InstallReportPreview();
  InstallReportDesigner();
  return ProgramMain(argc, argv);
}
