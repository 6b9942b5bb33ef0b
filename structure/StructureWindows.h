#pragma once
// Small steps the windows of the archive structure share.
class QWidget;

namespace qz {

// Brings a window to the front and makes it the active one.
void bringToFront(QWidget *window);

// Shows the detail title (DetailKindName) in the main window: the detail query's menu item,
// picture label and tool button hint when `queryRenamed`, the detail document query's menu item
// and picture label when `fileRenamed`. Nothing happens without a main window.
void showDetailTitleInMainWindow(bool queryRenamed, bool fileRenamed);

}  // namespace qz
