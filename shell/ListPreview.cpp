/*
 * Keeps one program-wide opener and passes preview requests to it.
 */
#include "shell/ListPreview.h"

namespace {
TListPreviewOpener &opener() {
  // Created on first use, and empty until set.
  static TListPreviewOpener installed;
  return installed;
}
}  // namespace

void SetListPreviewOpener(TListPreviewOpener value) { opener() = std::move(value); }

QWidget *OpenListPreview(const TListPreviewRequest &request) {
  return opener() ? opener()(request) : nullptr;
}
