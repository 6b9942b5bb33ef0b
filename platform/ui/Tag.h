#pragma once
// `Tag` on every component: an integer the windows give their controls, menu items and tool
// buttons to mark their role. Kept as the dynamic property "Tag" of any QObject, so a class that
// declares its own Q_PROPERTY Tag shares the same value.
#include <QObject>
#include <QVariant>

namespace qz {

inline const char *const TagProperty = "Tag";

// The object's tag; 0 when it has none (or for no object).
inline int tag(const QObject *object) {
  return object ? object->property(TagProperty).toInt() : 0;
}
inline void setTag(QObject *object, int value) {
  if (object) object->setProperty(TagProperty, value);
}
// True when a tag was given to the object (even 0).
inline bool hasTag(const QObject *object) {
  return object && object->property(TagProperty).isValid();
}

}  // namespace qz
