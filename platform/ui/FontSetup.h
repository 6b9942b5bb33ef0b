#pragma once
// Makes "宋体" resolve to a CJK face. Must run before the QApplication exists, because
// fontconfig reads its configuration once.
namespace qz::fonts {

void installFontAlias();

}  // namespace qz::fonts
