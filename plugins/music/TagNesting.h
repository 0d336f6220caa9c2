#pragma once

class QString;

// TagLib reads MP4 atoms and ID3v2 chapter frames (CHAP, CTOC) by recursion
// on the caller's stack, as deep as the file nests them. Real files nest
// fewer than 12 levels; a crafted one nested many thousand deep runs the
// stack out.
constexpr int kMaxTagNesting = 32;

// True when the file, read as TagLib 1.13 reads it, nests MP4 container
// atoms or chapter frames deeper than kMaxTagNesting, or holds a compressed
// chapter frame (its nesting cannot be seen without inflating it). Reads
// only atom and chunk headers and the ID3v2 tags that TagLib would parse.
bool TagNestingTooDeep(const QString &path);
