#pragma once
// The function windows of the folders after the shell, handed to the main window's menu.

// Installs each built window's factory under its form name; a command whose window is not
// installed tells the user that the function is not available yet.
void InstallFunctionWindows();
