# Writes the source revision of the checkout (eight hexadecimal digits of the commit) into a
# header, run at every build by the target hxrevision; the header is rewritten only when the
# revision changed, so only what includes it is compiled again. Without git or outside a checkout
# the revision is "00000000".
#   cmake -DSOURCE_DIR=<checkout> -DOUTPUT=<header> -P SourceRevision.cmake
set(revision "")
find_program(HX_GIT git)
if(HX_GIT)
  execute_process(COMMAND "${HX_GIT}" -C "${SOURCE_DIR}" rev-parse --short=8 HEAD
                  OUTPUT_VARIABLE revision ERROR_QUIET RESULT_VARIABLE status OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT status EQUAL 0)
    set(revision "")
  endif()
endif()
if(NOT revision MATCHES "^[0-9a-f]+$")
  set(revision "00000000")
endif()
string(SUBSTRING "${revision}00000000" 0 8 revision)
set(text "// Generated at build time: the source revision of the checkout.\n#pragma once\n#define HX_SOURCE_REVISION \"${revision}\"\n")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
else()
  set(old "")
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUTPUT}" "${text}")
endif()
