#include "app/FunctionWindows.h"
#include "reports/OwnPrintForm.h"
#include "reports/Preview.h"
#include "shell/ProgramStart.h"

int main(int argc, char *argv[]) {
  InstallFunctionWindows();
  InstallListPreview();
  InstallReportPreview();
  return ProgramMain(argc, argv);
}
