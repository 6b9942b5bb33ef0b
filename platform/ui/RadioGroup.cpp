/*
 * Recreates the radio buttons from the item texts whenever the items or the column count change. A
 * button's id in the group is its item index, so the choice is read from the group and not stored
 * separately. Pointers from Button() are valid only until the next rebuild.
 */
#include "platform/ui/RadioGroup.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>
#include <QStyle>

TRadioGroup::TRadioGroup(QWidget *parent)
    : QGroupBox(parent), group_(new QButtonGroup(this)), layout_(new QGridLayout(this)) {
  layout_->setContentsMargins(8, 4, 8, 4);
  layout_->setSpacing(0);
  layout_->setHorizontalSpacing(8);
  // Qt emits buttonClicked for clicks but not for setChecked(), so SetItemIndex() raises no
  // Click().
  connect(group_, &QButtonGroup::buttonClicked, this, [this] { emit Click(); });
}

void TRadioGroup::SetItems(const QStringList &items) {
  items_ = items;
  rebuild();
}

void TRadioGroup::AddItem(const QString &item) {
  items_ << item;
  rebuild();
}

void TRadioGroup::SetColumns(int columns) {
  columns_ = qMax(1, columns);
  rebuild();
}

void TRadioGroup::rebuild() {
  // Read before the buttons are deleted and restored by index, not by text; an index past the new
  // items clears the choice.
  const int chosen = ItemIndex();
  for (QRadioButton *b : buttons_) {
    group_->removeButton(b);
    delete b;
  }
  buttons_.clear();
  // A grid layout never drops rows or columns, so old stretches would keep space for empty ones.
  for (int r = 0; r < layout_->rowCount(); ++r) layout_->setRowStretch(r, 0);
  for (int c = 0; c < layout_->columnCount(); ++c) layout_->setColumnStretch(c, 0);
  // Rounded up: 7 items in 3 columns give (7 + 2) / 3 = 3 per column, and item 4 lands in row 1,
  // column 1.
  const int perColumn = qMax(1, int((items_.size() + columns_ - 1) / columns_));
  for (int i = 0; i < items_.size(); ++i) {
    auto *b = new QRadioButton(items_[i], this);
    // Never squeezed below its text: a window too short for its items grows instead.
    const int indicator = b->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorHeight, nullptr, b);
    b->setMinimumHeight(qMax(indicator, b->fontMetrics().height()) + 1);
    group_->addButton(b, i);
    layout_->addWidget(b, i % perColumn, i / perColumn);
    layout_->setRowStretch(i % perColumn, 1);
    layout_->setColumnStretch(i / perColumn, 1);
    buttons_ << b;
  }
  SetItemIndex(chosen);
}

int TRadioGroup::ItemIndex() const { return group_->checkedId(); }

void TRadioGroup::SetItemIndex(int index) {
  if (index >= 0 && index < buttons_.size()) {
    buttons_[index]->setChecked(true);
    return;
  }
  // An exclusive group never lets its last checked button go by itself.
  group_->setExclusive(false);
  for (QRadioButton *b : buttons_) b->setChecked(false);
  group_->setExclusive(true);
}

QRadioButton *TRadioGroup::Button(int index) const {
  return index >= 0 && index < buttons_.size() ? buttons_[index] : nullptr;
}

// Compiled here rather than with the folder's other meta-object code.
#include "moc_RadioGroup.cpp"
