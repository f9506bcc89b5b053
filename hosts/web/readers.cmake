# LEXIDRIL's readers of other programs' vocabularies in the page: a module of their own
# (lexidril-readers.js and .wasm) that the page loads only when a file needs one, so that the
# program's own module stays as small as it was before them.
#
# The card-package and KVTML readers need the C libraries the terminal and window programs link
# (zlib, libzip, zstd, SQLite, expat): they are built here with emscripten from Debian's own
# sources, which tools/fetch-web-sources (run by tools/install-deps) fetches with apt-get source.
# Only what the readers use is built: zstd's decoder, libzip's reading without encryption, bzip2
# or xz, SQLite without threads or extension loading and with its temporary data in memory.
set(LG_WEB_SOURCES ${CMAKE_SOURCE_DIR}/third_party/web-sources CACHE PATH
    "Debian's sources of the page readers' C libraries (tools/fetch-web-sources)")
foreach(lib sqlite3 expat libzip libzstd zlib)
  if(NOT EXISTS ${LG_WEB_SOURCES}/${lib}/.fetched)
    message(FATAL_ERROR "The sources of ${lib} are missing in ${LG_WEB_SOURCES}: run tools/fetch-web-sources "
                        "(tools/install-deps runs it)")
  endif()
endforeach()
if(NOT EXISTS ${LG_WEB_SOURCES}/sqlite3/amalgamation/sqlite3.c)
  message(FATAL_ERROR "SQLite's amalgamation is missing in ${LG_WEB_SOURCES}/sqlite3: run tools/fetch-web-sources")
endif()
set(gen ${CMAKE_CURRENT_BINARY_DIR}/readers-config)

# The libraries are others' code: built without the project's warnings, and for size (the page
# fetches them when a file is opened).
function(lg_foreign_library name)
  add_library(${name} STATIC ${ARGN})
  set_property(TARGET ${name} PROPERTY COMPILE_OPTIONS -w -Os)
endfunction()

# ---- zlib (libzip's inflate) ----
set(src ${LG_WEB_SOURCES}/zlib)
lg_foreign_library(lg_web_zlib ${src}/adler32.c ${src}/crc32.c ${src}/inflate.c ${src}/inffast.c ${src}/inftrees.c
                   ${src}/deflate.c ${src}/trees.c ${src}/zutil.c)
target_include_directories(lg_web_zlib SYSTEM PUBLIC ${src})
target_compile_definitions(lg_web_zlib PRIVATE HAVE_UNISTD_H HAVE_STDARG_H)

# ---- zstd: the decoder only ----
set(src ${LG_WEB_SOURCES}/libzstd/lib)
lg_foreign_library(lg_web_zstd ${src}/common/entropy_common.c ${src}/common/error_private.c
                   ${src}/common/fse_decompress.c ${src}/common/xxhash.c ${src}/common/zstd_common.c
                   ${src}/decompress/huf_decompress.c ${src}/decompress/zstd_ddict.c
                   ${src}/decompress/zstd_decompress.c ${src}/decompress/zstd_decompress_block.c)
target_include_directories(lg_web_zstd SYSTEM PUBLIC ${src})
target_compile_definitions(lg_web_zstd PRIVATE ZSTD_DISABLE_ASM ZSTD_LEGACY_SUPPORT=0)

# ---- libzip: reading, with deflate ----
# (its configuration's variables kept to this block)
block()
  set(src ${LG_WEB_SOURCES}/libzip)
  file(STRINGS ${src}/CMakeLists.txt version_line REGEX "^ *VERSION [0-9.]+" LIMIT_COUNT 1)
  string(REGEX MATCH "[0-9]+\\.[0-9]+\\.[0-9]+" libzip_VERSION "${version_line}")
  string(REPLACE "." ";" parts "${libzip_VERSION}")
  list(GET parts 0 libzip_VERSION_MAJOR)
  list(GET parts 1 libzip_VERSION_MINOR)
  list(GET parts 2 libzip_VERSION_PATCH)
  set(CMAKE_PROJECT_NAME libzip)
  set(CMAKE_PROJECT_VERSION ${libzip_VERSION})
  set(ZIP_STATIC ON)
  set(LIBZIP_TYPES_INCLUDE "#include <stdint.h>")
  foreach(bits 8 16 32 64)
    set(ZIP_INT${bits}_T int${bits}_t)
    set(ZIP_UINT${bits}_T uint${bits}_t)
  endforeach()
  foreach(have FILENO FSEEKO FTELLO LOCALTIME_R MKSTEMP SNPRINTF STRCASECMP STRDUP STRTOLL STRTOULL
          STRUCT_TM_TM_ZONE STDBOOL_H STRINGS_H UNISTD_H DIRENT_H)
    set(HAVE_${have} ON)
  endforeach()
  set(SIZEOF_OFF_T 8)
  set(SIZEOF_SIZE_T 4)
  configure_file(${src}/cmake-config.h.in ${gen}/libzip/config.h)
  configure_file(${src}/cmake-zipconf.h.in ${gen}/libzip/zipconf.h)
  # The table of error texts, made from zip.h as libzip's own build makes it.
  file(READ ${src}/lib/zip.h zip_h)
  string(REGEX MATCHALL "#define ZIP_ER_([A-Z_]+) ([0-9]+)[ \t]+/([-*0-9a-zA-Z ']*)/" errors "${zip_h}")
  set(texts "")
  set(types "")
  foreach(line ${errors})
    string(REGEX MATCH "#define ZIP_ER_([A-Z_]+) ([0-9]+)[ \t]+/([-*0-9a-zA-Z ']*)/" m "${line}")
    string(REGEX MATCH "([N|S|Z]+) ([-0-9a-zA-Z ']*)" m "${CMAKE_MATCH_3}")
    string(STRIP "${CMAKE_MATCH_2}" text)
    string(APPEND texts "    \"${text}\",\n")
    string(APPEND types "    ${CMAKE_MATCH_1},\n")
  endforeach()
  file(WRITE ${gen}/libzip/zip_err_str.c.new "#include \"zipint.h\"\n
  const char * const _zip_err_str[] = {\n${texts}};
  const int _zip_nerr_str = sizeof(_zip_err_str)/sizeof(_zip_err_str[0]);
  #define N ZIP_ET_NONE
  #define S ZIP_ET_SYS
  #define Z ZIP_ET_ZLIB
  const int _zip_err_type[] = {\n${types}};\n")
  configure_file(${gen}/libzip/zip_err_str.c.new ${gen}/libzip/zip_err_str.c COPYONLY)
  file(GLOB zip_sources ${src}/lib/zip_*.c)
  list(FILTER zip_sources EXCLUDE REGEX "/zip_(algorithm_(bzip2|xz)|crypto_.*|random_(uwp|win32)|source_file_win32.*|winzip_aes|source_winzip_aes_.*)\\.c$")
  lg_foreign_library(lg_web_zip ${zip_sources} ${gen}/libzip/zip_err_str.c)
  target_include_directories(lg_web_zip SYSTEM PUBLIC ${src}/lib ${gen}/libzip)
  target_compile_definitions(lg_web_zip PRIVATE HAVE_CONFIG_H)
  target_link_libraries(lg_web_zip PUBLIC lg_web_zlib)
endblock()

# ---- expat ----
# (its configuration's variables kept to this block)
block()
  set(src ${LG_WEB_SOURCES}/expat/expat)
  set(BYTEORDER 1234)
  set(XML_CONTEXT_BYTES 1024)
  foreach(have HAVE_GETRANDOM HAVE_FCNTL_H HAVE_INTTYPES_H HAVE_MEMORY_H HAVE_STDINT_H HAVE_STDLIB_H
          HAVE_STRINGS_H HAVE_STRING_H HAVE_SYS_STAT_H HAVE_SYS_TYPES_H HAVE_UNISTD_H STDC_HEADERS)
    set(${have} ON)
  endforeach()
  set(PACKAGE_NAME expat)
  configure_file(${src}/expat_config.h.cmake ${gen}/expat/expat_config.h)
  lg_foreign_library(lg_web_expat ${src}/lib/xmlparse.c ${src}/lib/xmlrole.c ${src}/lib/xmltok.c)
  target_include_directories(lg_web_expat SYSTEM PUBLIC ${src}/lib PRIVATE ${gen}/expat)
  target_compile_definitions(lg_web_expat PUBLIC XML_STATIC XML_DTD=1 XML_NS=1)
endblock()

# ---- SQLite ----
set(src ${LG_WEB_SOURCES}/sqlite3/amalgamation)
lg_foreign_library(lg_web_sqlite ${src}/sqlite3.c)
target_include_directories(lg_web_sqlite SYSTEM PUBLIC ${src})
target_compile_definitions(lg_web_sqlite PRIVATE SQLITE_THREADSAFE=0 SQLITE_OMIT_LOAD_EXTENSION SQLITE_TEMP_STORE=3
                           SQLITE_DEFAULT_MEMSTATUS=0 SQLITE_OMIT_SHARED_CACHE)

# ---- the readers' module ----
# nlohmann-json's headers, as the terminal and window programs have them (the system's folder of
# headers itself is not for emscripten: a folder holds a link to them alone).
find_path(LG_NLOHMANN_JSON_DIR nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
file(MAKE_DIRECTORY ${gen}/json)
file(CREATE_LINK ${LG_NLOHMANN_JSON_DIR}/nlohmann ${gen}/json/nlohmann SYMBOLIC)
add_library(lg_web_json INTERFACE)
target_include_directories(lg_web_json SYSTEM INTERFACE ${gen}/json)
# Without exceptions, a JSON error that would throw ends the reading (the page reports it).
target_compile_definitions(lg_web_json INTERFACE JSON_NOEXCEPTION)

set(r ${CMAKE_SOURCE_DIR}/exam/readers)
add_executable(lexidril_readers readers_main.cpp readers_random.c ${r}/read.cpp ${r}/richtext.cpp ${r}/delimited.cpp ${r}/kvtml.cpp
               ${r}/package.cpp)
target_link_libraries(lexidril_readers PRIVATE lg_platform lg_web_zip lg_web_zstd lg_web_expat lg_web_sqlite lg_web_json)
target_link_options(lexidril_readers PRIVATE -Os -sMODULARIZE -sEXPORT_NAME=createLexidrilReaders -sENVIRONMENT=web
                    -sFILESYSTEM=0 -sALLOW_MEMORY_GROWTH -sEXPORTED_FUNCTIONS=_lgReadForeign,_malloc,_free
                    -sEXPORTED_RUNTIME_METHODS=stringToUTF8,lengthBytesUTF8)
set_target_properties(lexidril_readers PROPERTIES OUTPUT_NAME lexidril-readers SUFFIX .js
                      RUNTIME_OUTPUT_DIRECTORY ${LG_WEB_SITE_DIR})
