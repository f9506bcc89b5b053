// The programs' fixed texts as a user reads them (UTF-8), for the tests that compare whole
// console and standard-output texts.
#pragma once

#include <string>

#include "common/buildtexts.h"

namespace lgtest {

inline const std::string kAuthor10 = std::string(LG_AUTHOR_NAME).substr(0, 10);

// LEXIDRIL's usage lines, as written after "Invalid parameter" and in the help.
inline const std::string kLexidrilUsage =
    "LEXIDRIL VocabularyFile [/a] [/d] [/e] [/q] [/r] [/s]\n"
    "                          │    │    │    │    │    └─ switch the languages\n"
    "                          │    │    │    │    └─ random sort\n"
    "                          │    │    │    └─ quiet\n"
    "                          │    │    └─ exact matching\n"
    "                          │    └─ display vocabulary\n"
    "                          └─ alphabetical sort\n";

// GLYPHRON's banner lines (the short notice) with the empty line before them.
inline const std::string kGameBanner = "\nMnemoglyph by " + kAuthor10 + ", (Ver. 1.0) 9-Mar-90\n" +
                                       LG_ADDRESS_LINE + "\n" + LG_EMAIL_GAME + "\n";

// GLYPHRON's notice when the graphics font for codes 128..255 is missing.
inline const std::string kGraftablNotice =
    kGameBanner + "\n"
    "┌────────────────────────────────────────┐\n"
    "│ MsDos graftabl.com has not been loaded.│\n"
    "└────────────────────────────────────────┘\n\n"
    "In order to be able to display the entire ascii character set in a graphics\n"
    "mode, you must first load the standard MsDos graftabl utility. There are some\n"
    "device drivers that may replace this need, and therefore you have a /g option\n"
    "available to bypass graftabl checking.\n\n"
    "┌───────────────────────────────────────────────┐\n"
    "│ Apply GLYPHRON ? for the general instructions │\n"
    "└───────────────────────────────────────────────┘\n";

}  // namespace lgtest
