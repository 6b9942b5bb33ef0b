#pragma once
// What a window's picture shows, for the tests that grab a window: the texts of its visible
// controls, each whole inside the window and drawn.
#include <QString>
#include <QStringList>

class QWidget;

namespace qz::test {

// Fails the test for each text that the window's picture does not show whole: no visible
// control of the window has it (labels, buttons, edits, combo boxes, list items, header
// sections, group titles, and the captions of controls that paint their own), or the control
// reaches outside the window, is narrower than the text, or shows only its background there.
void expectShows(QWidget *window, const QStringList &texts);

}  // namespace qz::test
