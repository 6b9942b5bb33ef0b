#pragma once
// Texts as the tables measure and order them: a column of "character N" holds N bytes of
// GBK text, and text orders by its GBK bytes.
#include <QByteArray>
#include <QString>

namespace qz::gbk {

QByteArray encode(const QString &text);  // characters outside GBK become '?'
QString decode(const QByteArray &bytes);
// GB18030: the GBK bytes for every character GBK holds, four-byte codes for the others, so no
// character is lost. Use where the stored bytes must stay GBK for GBK texts (backup names,
// template texts).
QByteArray encodeGb18030(const QString &text);
QString decodeGb18030(const QByteArray &bytes);
int byteLength(const QString &text);
// The longest prefix of `text` that fits in `maxBytes` GBK bytes; never splits a character.
QString cutToBytes(const QString &text, int maxBytes);
// <0, 0, >0 as `a` orders before, with or after `b` by GBK bytes; 0 only for equal texts.
int compare(const QString &a, const QString &b);

}  // namespace qz::gbk
