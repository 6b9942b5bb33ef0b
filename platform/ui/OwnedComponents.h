#pragma once
// The components a window owns, in component order: its object tree walked depth-first in
// creation order, without descending into the windows it owns (they own their own components).
#include <QList>
#include <QObject>
#include <QWidget>

namespace qz {

namespace detail {
inline void collectOwned(QObject *parent, QList<QObject *> &out) {
  for (QObject *child : parent->children()) {
    if (!child) continue;  // already freed while the owner frees its children
    if (auto *widget = qobject_cast<QWidget *>(child); widget && widget->isWindow()) continue;
    out.append(child);
    collectOwned(child, out);
  }
}
}  // namespace detail

inline QList<QObject *> ownedComponents(QObject *owner) {
  QList<QObject *> out;
  if (owner) detail::collectOwned(owner, out);
  return out;
}

// The owned components of one kind (qobject_cast), in component order.
template <typename T>
QList<T *> ownedComponents(QObject *owner) {
  QList<T *> out;
  for (QObject *object : ownedComponents(owner))
    if (T *typed = qobject_cast<T *>(object)) out.append(typed);
  return out;
}

}  // namespace qz
