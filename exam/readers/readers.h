// Readers of the vocabularies other programs keep: delimited text (spreadsheets' TSV and CSV,
// card exports, hand-written "word = translation" lists), KVTML and card packages. Each turns a
// file's bytes into the word lines a vocabulary file gives: the two titles, then the first and
// the second word of each pair, so that the loader's code page choice, its limits and everything
// after stay one path. Nothing here touches a disk: the loader hands over the bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace exam::readers {

// What a reader made of a file.
struct Words {
  // The titles, then first and second word of each pair, as characters (a text written in the
  // PC's code page too); every line holds a character that is no blank.
  std::vector<std::u32string> lines;
  int clozeSkipped = 0;  // cloze notes passed over (they have no word and translation)
  // Set when the file is refused: what is wrong with it, in plain ASCII ("is no zip archive").
  std::string error;
  // The file could not be read because a part of the program is not installed (error says which).
  bool missing = false;
};

enum class Format { kVocabulary, kDelimited, kKvtml, kPackage };

// The loader keeps at most 1000 pairs and looks at one more: a reader may stop after that many.
inline constexpr std::size_t kPairsWanted = 1001;
// Every pair of the file (progress is kept for all of them, past the first 1000).
inline constexpr std::size_t kAllPairs = static_cast<std::size_t>(-1);
// Bytes looked at to tell the formats apart.
inline constexpr std::size_t kDetectBytes = 64 * 1024;
// The largest file a reader takes whole (a vocabulary file is read only as far as needed).
inline constexpr std::size_t kMaxFileBytes = 256u << 20;

// The format of a file from its first bytes (at most kDetectBytes; fewer when the file is
// shorter) and its name (the extension is a hint only). A file that is none of the others, and
// any valid vocabulary file, is kVocabulary.
Format detect(std::span<const std::uint8_t> head, std::string_view name);

// The readers of the whole file's bytes; `name` gives only a hint (the extension). A reader may
// stop once it has `pairsWanted` pairs with both words.
Words readDelimited(std::span<const std::uint8_t> bytes, std::string_view name,
                    std::size_t pairsWanted = kPairsWanted);
Words readKvtml(std::span<const std::uint8_t> bytes);
Words readPackage(std::span<const std::uint8_t> bytes, std::size_t pairsWanted = kPairsWanted);

// What a file of the format is, as a message says it after the file's name ("is a card
// package"); empty for kVocabulary.
const char* formatPhrase(Format format);

// One of the above by format (not kVocabulary). The terminal and window program reads KVTML and
// card packages through a shared object of its own (exam/module), loaded on first use; when that
// is not installed, the Words say so (`missing`).
Words read(Format format, std::span<const std::uint8_t> bytes, std::string_view name,
           std::size_t pairsWanted = kPairsWanted);

// ---- shared helpers ----

// A field that holds HTML as the plain text a card shows: comments, <style> and <script> with
// their content and every other tag removed, <br>, <div> and line breaks as one blank,
// [sound:...] and [[type:...]] removed, entities decoded, no-break spaces as blanks, trimmed.
std::u32string richToPlain(std::u32string_view html);
// The character of a named entity (without & and ;) of HTML's Latin-1 and common sets; 0 if none.
char32_t namedEntity(std::string_view name);
// Text that is no HTML: line breaks and tabs as blanks, trimmed.
std::u32string plainField(std::u32string_view text);
// UTF-8 as characters; a bad byte reads as U+FFFD.
std::u32string fromUtf8(std::string_view bytes);
// Whether the bytes are valid UTF-8 throughout.
bool validUtf8(std::string_view bytes);
// Whether the first bytes of a file (all of them with `complete`) read as delimited text.
bool looksDelimited(std::span<const std::uint8_t> head, std::string_view name, bool complete);
// The extension of a file name, lower case, without the dot.
std::string extensionOf(std::string_view name);
// Whether a text holds a character that is no blank.
bool hasWord(std::u32string_view text);

}  // namespace exam::readers
