#include "app/FunctionWindows.h"
#include "shell/ProgramStart.h"

int main(int argc, char *argv[]) {
  InstallFunctionWindows();
  return ProgramMain(argc, argv);
}
