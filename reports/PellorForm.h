#pragma once
// The base form of the page setup dialogs (the designer's and the run time's margin dialog).
// Such a dialog is made only by CreateOwned: the plain construction with an owner, which every
// form offers, is refused with "不允许调用该方法", so that no dialog of this family comes into
// being without the steps its maker takes.
//
// A derived form declares its constructor as (Owned, QWidget *owner, ...) and hands the tag to
// this base; only CreateOwned can make the tag.
#include <utility>

#include "platform/ui/Forms.h"

class TPellorForm : public TForm {
  Q_OBJECT

 public:
  // Refused: raises Exception "不允许调用该方法"; no window is made.
  explicit TPellorForm(QWidget *owner);

  // A new form of `Form` (this class or a derived one) owned by `owner`, built like any form,
  // with its creation handler run. The caller frees it.
  template <class Form, class... Args>
  static Form *CreateOwned(QWidget *owner, Args &&...args) {
    auto *form = new Form(Owned(), owner, std::forward<Args>(args)...);
    form->DoCreate();
    return form;
  }

 protected:
  // The tag of CreateOwned's construction.
  class Owned {
    friend class TPellorForm;
    Owned() = default;
  };

 public:
  TPellorForm(Owned, QWidget *owner);
};
