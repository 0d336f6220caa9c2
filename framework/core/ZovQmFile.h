#pragma once

#include <QByteArray>

// Whether bytes are a translation file (.qm) that QTranslator can search
// without reading outside it. Qt 5 checks only the header and the block
// lengths: a file damaged inside (a flipped byte, a tail zero-filled by a
// power cut) loads, and the first lookup that reaches the damage reads out of
// bounds. Judged: the magic and at least one block; every block known, once,
// not empty and within the file, up to its exact end; the messages walked
// field by field to the block's end; every hash entry pointing at the start
// of a message; the context table and its offsets within their block;
// messages and hash table both there or both missing (an untranslated file
// has neither).
// A file with dependencies is refused (they would be loaded unchecked).
//
//   magic[16]  { tag[1] length[4, big-endian] data[length] }...
//   hashes:    { hash[4] offset[4] }...  offset of a message in messages
//   messages:  { field... 0x01 }...  field: tag[1], then
//              0x03 translation: length[4] text (length 0xffffffff: none)
//              0x06 source, 0x07 context, 0x08 comment: length[4] text
//              0x05: 4 bytes
//   contexts:  n[2] offset[2]*n (2-byte units past the table, 0: none),
//              then names: length[1] name[length]...
bool ZovQmFileSound(const QByteArray &bytes);

// Zero bytes to keep behind a file's bytes in memory for QTranslator: its
// walk of a context-table bucket stops only at a zero length and may run past
// the block (lrelease leaves a bucket open at the end), at most 256 bytes a
// step.
constexpr int ZovQmFileSlack = 256;
