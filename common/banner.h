// The banner lines that open the help texts, refusals and memory message of both programs, and
// the exam's two title lines. The author's texts are build-time settings (see CMakeLists.txt).
#pragma once

#include <string>

#include "common/runtime.h"

namespace common {

Str AUTHORFN();                 // at most 10 characters
Str EMAILFN(const Run& run);    // the program's e-mail line, no line end
void BANNER(Run& run, const Str& title, const Str& version, const Str& date);
void BANNERLN(Run& run, const Str& title, const Str& version, const Str& date);
void TITLELINES(Run& run, const Str& title, const Str& version, const Str& date);

}  // namespace common
