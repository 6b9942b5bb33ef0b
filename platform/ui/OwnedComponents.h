#pragma once
// The components a window owns, in component order: its object tree walked depth-first in
// creation order. The walk goes through containers (panels, group boxes, pages, tool bars) but
// not into a control's own parts (a combo box's edit, a grid's scroll bars, an edit's button),
// nor into the windows the window owns: those own their own components.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QCalendarWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QMenu>
#include <QMenuBar>
#include <QObject>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTabBar>
#include <QTextEdit>
#include <QWidget>

namespace qz {

namespace detail {
// A control whose inner widgets are its own, not the window's.
inline bool isControl(const QWidget *w) {
  return qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QLineEdit *>(w) ||
         qobject_cast<const QComboBox *>(w) || qobject_cast<const QAbstractSpinBox *>(w) ||
         qobject_cast<const QAbstractItemView *>(w) || qobject_cast<const QPlainTextEdit *>(w) ||
         qobject_cast<const QTextEdit *>(w) || qobject_cast<const QLabel *>(w) ||
         qobject_cast<const QAbstractSlider *>(w) || qobject_cast<const QProgressBar *>(w) ||
         qobject_cast<const QCalendarWidget *>(w) || qobject_cast<const QTabBar *>(w) ||
         qobject_cast<const QMenu *>(w) || qobject_cast<const QMenuBar *>(w);
}

inline void collectOwned(QObject *parent, QList<QObject *> &out) {
  for (QObject *child : parent->children()) {
    if (!child) continue;  // already freed while the owner frees its children
    auto *widget = qobject_cast<QWidget *>(child);
    if (widget && widget->isWindow()) continue;
    out.append(child);
    if (widget && isControl(widget)) continue;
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
