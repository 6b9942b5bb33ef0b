#include "app/FunctionWindows.h"
#include "reports/OwnPrintForm.h"
#include "reports/ReportDesignFormUnit.h"
#include "shell/ProgramStart.h"

int main(int argc, char *argv[]) {
  InstallFunctionWindows();
  InstallListPreview();
  InstallReportDesigner();
  return ProgramMain(argc, argv);
}
