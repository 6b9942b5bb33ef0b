#pragma once
// The screen cursor, set as a whole as the windows set it: a wait cursor over every window while
// a long operation runs, the default again afterwards. Unpaired calls cannot leave a cursor
// behind, because nothing here is a stack.
namespace qz {

enum class ScreenCursor { Default, SQLWait, HourGlass };

void setScreenCursor(ScreenCursor cursor);
ScreenCursor screenCursor();

}  // namespace qz
