#pragma once
// `Tag` on every component: an integer the windows give their controls, menu items and tool
// buttons to mark their role. Kept as the dynamic property "Tag" of any QObject, so a class that
// declares its own Q_PROPERTY Tag shares the same value.
#include <QObject>
#include <QVariant>

namespace qz {

inline const char *const TagProperty = "Tag";

// The object's tag; 0 when it has none (or for no object).
inline int tag(const QObject *object) { return object ? object->property(TagProperty).toInt() : 0; }
inline void setTag(QObject *object, int value) {
  if (object) object->setProperty(TagProperty, value);
}
// True when a tag was given to the object (even 0).
inline bool hasTag(const QObject *object) {
  return object && object->property(TagProperty).isValid();
}

// The roles a data window gives its input controls in Tag, which its data source reads when
// the dataset's state changes. A detail control (of the second dataset of a window) carries the
// master control's value plus DetailTagOffset.
namespace tags {
inline constexpr int DetailTagOffset = 500;
// A grid that editing does not disable.
inline constexpr int UnlockedGrid = 1;
// Always read-only (502 in detail mode).
inline constexpr int AlwaysReadOnly = 2;
// A data edit that the state never unlocks; 3 and 4 mean the same (503, 504).
inline constexpr int LockedEdit = 3;
inline constexpr int LockedEditToo = 4;
// Enabled only while browsing, in a window of one dataset; in master mode 5 leaves an edit with
// a button untouched.
inline constexpr int EnabledWhileBrowsing = 5;
inline constexpr int EnabledWhileBrowsingToo = 30;
// The button of an edit with a button, enabled only while browsing (506); the second one also
// keeps the text read-only (507).
inline constexpr int ButtonWhileBrowsing = 6;
inline constexpr int ButtonWhileBrowsingReadOnlyText = 7;
// Left as the window set it.
inline constexpr int Untouched = 100;
// A lookup control that stays writable.
inline constexpr int WritableLookup = 200;

// Whether a tag marks a detail control.
inline constexpr bool isDetailTag(int tag) { return tag >= DetailTagOffset; }
}  // namespace tags

}  // namespace qz
