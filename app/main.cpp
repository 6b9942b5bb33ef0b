#include "app/FunctionWindows.h"
#include "reports/OwnPrintForm.h"
#include "shell/ProgramStart.h"

int main(int argc, char *argv[]) {
  InstallFunctionWindows();
  InstallListPreview();
  return ProgramMain(argc, argv);
}
