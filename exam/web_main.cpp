// LEXIDRIL in a browser page: the page calls lgRun with the command line; each run builds a
// fresh machine with the run's web host, whose disk holds the files the page placed.
#include <emscripten.h>

#include "exam/exam.h"
#include "hosts/web/web_host.h"
#include "platform/dos/memorydisk.h"

extern "C" EMSCRIPTEN_KEEPALIVE int lgRun(pc::web::PageRun* run, const char* commandLine) {
  return run->host.run(exam::runLexidril, commandLine, run->disk);
}
