#pragma once
// Driving the field-definitions windows from a list that opens them: the window the responder
// is handed next, and a position of it clicked with its row editor.
#include <gtest/gtest.h>

#include <QDialog>
#include <functional>

#include "platform/ui/Messages.h"
#include "structure/FieldDefinitionEditorForm.h"
#include "structure/FieldDefinitionsForm.h"
#include "tests/support/ScriptedResponder.h"

namespace qz::test {

// The definitions window the responder is handed next (of the class `Window`), shown and handed
// to `drive`; closed afterwards when `drive` left it open.
template <class Window>
void scriptDefinitionsWindow(ScriptedResponder &responder,
                             const std::function<void(Window &)> &drive) {
  responder.onDialog([drive](QDialog &d) {
    auto *window = dynamic_cast<Window *>(&d);
    EXPECT_TRUE(window) << "not the expected definitions window";
    if (!window) return int(qz::mrCancel);
    d.show();
    drive(*window);
    if (d.isVisible()) window->Button_Close->click();
    return d.result();
  });
}

// A position of the shown definitions window clicked and its row editor handed to `drive`.
inline void editDefinitionPosition(ScriptedResponder &responder, TFieldDefinitionsForm &window,
                                   int position,
                                   const std::function<void(TFieldDefinitionEditorForm &)> &drive) {
  responder.onDialog([drive](QDialog &d) {
    auto *editor = dynamic_cast<TFieldDefinitionEditorForm *>(&d);
    EXPECT_TRUE(editor) << "not the row editor";
    if (!editor) return int(qz::mrCancel);
    d.show();
    drive(*editor);
    return d.result();
  });
  window.SpeedButton(position)->click();
}

}  // namespace qz::test
