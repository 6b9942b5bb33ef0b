/*
 * Checks a window in two passes. First its visible descendants are asked for the texts they show,
 * with the place and the width each text has. Then the window is drawn to an image, and each
 * expected text is looked up by exact match and held against the window's bounds, its width in the
 * control's font and the pixels at its place. Positions are logical pixels in window coordinates
 * until they are scaled for the image.
 */
#include "tests/support/WindowPicture.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHash>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <climits>

namespace qz::test {

namespace {

// A text as a control shows it: where it stands in the window and the width it has there.
struct Shown {
  QString text;
  QWidget *control;
  QRect rect;
  int room;
};

QRect inWindow(QWidget *window, QWidget *w, const QRect &rect) {
  return QRect(w->mapTo(window, rect.topLeft()), rect.size());
}

// The text of a button without its accelerator marks.
QString buttonText(const QAbstractButton *b) {
  QString text = b->text();
  // A doubled mark stands for a real ampersand, so it is parked as character 1 while the single
  // ones go: "Save && E&xit" becomes "Save & Exit".
  text.replace(QLatin1String("&&"), QStringLiteral("\x01"));
  text.remove(QLatin1Char('&'));
  text.replace(QChar(1), QLatin1Char('&'));
  return text;
}

void collect(QWidget *window, QWidget *w, QList<Shown> &out) {
  const QRect whole = inWindow(window, w, w->rect());
  auto add = [&](const QString &text, const QRect &rect, int room) {
    if (!text.isEmpty()) out << Shown{text, w, rect, room};
  };
  if (auto *label = qobject_cast<QLabel *>(w)) {
    // A wrapped label can break its text over several lines, so its width sets no limit.
    const int room = label->wordWrap() ? INT_MAX : label->contentsRect().width();
    add(label->text(), whole, room);
  } else if (auto *button = qobject_cast<QAbstractButton *>(w)) {
    int room = w->width();
    if (qobject_cast<QCheckBox *>(w) || qobject_cast<QRadioButton *>(w))
      room -= w->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, w);
    add(buttonText(button), whole, room);
  } else if (auto *edit = qobject_cast<QLineEdit *>(w)) {
    const QMargins m = edit->textMargins();
    const int frame =
        edit->hasFrame() ? 2 * w->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) : 0;
    // With a width of 100, a frame of 2 on each side and no margins, 100 - 4 - 0 - 0 - 4 leaves 92
    // for the text.
    add(edit->displayText(), whole, edit->width() - frame - m.left() - m.right() - 4);
  } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    const QRect field = w->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                   QStyle::SC_ComboBoxEditField, combo);
    add(combo->currentText(), whole, field.width());
  } else if (auto *group = qobject_cast<QGroupBox *>(w)) {
    add(group->title(), whole, group->width());
  } else if (auto *list = qobject_cast<QListWidget *>(w)) {
    for (int i = 0; i < list->count(); ++i) {
      const QRect r = list->visualItemRect(list->item(i));
      // An item scrolled even partly out of view does not count as shown.
      if (!list->viewport()->rect().contains(r)) continue;
      out << Shown{list->item(i)->text(), w, inWindow(window, list->viewport(), r), r.width()};
    }
  } else if (auto *header = qobject_cast<QHeaderView *>(w)) {
    if (!header->model()) return;
    const int n = header->count();
    for (int i = 0; i < n; ++i) {
      if (header->isSectionHidden(i)) continue;
      // The position within the viewport, so scrolling is already taken into account.
      const int at = header->sectionViewportPosition(i);
      const int size = header->sectionSize(i);
      const QRect r = header->orientation() == Qt::Horizontal ? QRect(at, 0, size, header->height())
                                                              : QRect(0, at, header->width(), size);
      out << Shown{header->model()->headerData(i, header->orientation()).toString(), w,
                   inWindow(window, header->viewport(), r), r.width() - 6};
    }
  } else if (auto *memo = qobject_cast<QPlainTextEdit *>(w)) {
    // Only the first line of the memo is offered, so an expected text must match that line alone.
    add(memo->toPlainText().section(QLatin1Char('\n'), 0, 0), whole,
        memo->viewport()->width() - 2 * int(memo->document()->documentMargin()));
  } else {
    // A control of no type above is read through its Caption property, and only if that holds a
    // string.
    const QVariant caption = w->property("Caption");
    if (caption.typeId() == QMetaType::QString) add(caption.toString(), whole, w->width());
  }
}

// Pixels of the part that differ from its commonest colour, its frame's edge left out.
int inkIn(const QImage &picture, const QRect &rect) {
  const QRect inner = rect.adjusted(3, 3, -3, -3).intersected(picture.rect());
  if (inner.isEmpty()) return 0;
  QHash<QRgb, int> counts;
  for (int y = inner.top(); y <= inner.bottom(); ++y)
    for (int x = inner.left(); x <= inner.right(); ++x) ++counts[picture.pixel(x, y)];
  // The commonest colour counts as background: a 20 by 16 part leaves 14 by 10, or 140 pixels, and
  // if 120 of them share one colour the ink is 20.
  int background = 0;
  for (int c : counts) background = qMax(background, c);
  return inner.width() * inner.height() - background;
}

}  // namespace

void expectShows(QWidget *window, const QStringList &texts) {
  QList<Shown> shown;
  // isVisibleTo leaves aside whether the window itself is on screen, so a window not yet shown can
  // be checked.
  for (QWidget *w : window->findChildren<QWidget *>())
    if (w->isVisibleTo(window)) collect(window, w, shown);
  const QImage picture = window->grab().toImage();
  const qreal ratio = picture.devicePixelRatio();
  for (const QString &text : texts) {
    const Shown *found = nullptr;
    // The search runs to the end: of several controls with the same text, the last one collected
    // is checked.
    for (const Shown &s : shown)
      if (s.text == text) found = &s;
    if (!found) {
      ADD_FAILURE() << "no visible control shows \"" << text.toStdString() << '"';
      continue;
    }
    const std::string name = found->control->metaObject()->className();
    EXPECT_TRUE(window->rect().contains(found->rect))
        << '"' << text.toStdString() << "\" of a " << name << " reaches outside the window";
    const int needed = found->control->fontMetrics().horizontalAdvance(text);
    EXPECT_LE(needed, found->room) << '"' << text.toStdString() << "\" is cut in a " << name
                                   << ": it needs " << needed << " pixels";
    // The picture is in device pixels: at a ratio of 2, a 50 by 16 control covers 100 by 32 of
    // them.
    const QRect scaled(found->rect.topLeft() * ratio, found->rect.size() * ratio);
    EXPECT_GE(inkIn(picture, scaled), 8)
        << '"' << text.toStdString() << "\" of a " << name << " is not drawn";
  }
}

}  // namespace qz::test
