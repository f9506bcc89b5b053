# Writes the service worker (SW_IN -> SW_OUT) with the cache named after the build: a hash of
# the files it keeps (FILES, separated by commas).
string(REPLACE "," ";" FILES "${FILES}")
set(all "")
foreach(f ${FILES})
  file(MD5 ${f} h)
  string(APPEND all ${h})
endforeach()
string(MD5 version "${all}")
string(SUBSTRING ${version} 0 12 LG_CACHE_VERSION)
configure_file(${SW_IN} ${SW_OUT} @ONLY)
