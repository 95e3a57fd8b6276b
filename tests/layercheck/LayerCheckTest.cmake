# The layer check on small libraries written here: a lower folder "low" and a higher one "high".
# Each include form that reaches "high" from "low" is refused, a seam named in the list may reach
# it, a file merely named like a seam may not, a listed seam that does not exist and a folder in no
# layer are errors, and the includes that stay in their layer pass.
#   cmake -DCHECK=<LayerCheck.cmake> -DWORK=<scratch folder> -P LayerCheckTest.cmake

cmake_minimum_required(VERSION 3.25)

set(failures "")

# Writes the library "fx" of \a name below WORK from pairs "<path>=<text>" (a "\n" in the text is a
# line break), runs the check with \a seams and compares its outcome with \a expect ("pass" or a
# text the refusal must hold).
function(check_case name expect seams)
  set(lib "${WORK}/${name}/fx")
  file(REMOVE_RECURSE "${WORK}/${name}")
  # The higher layer's header, which every refused form names.
  file(WRITE "${lib}/high/High.h" "#pragma once\n")
  file(WRITE "${lib}/high/HighOther.hpp" "#pragma once\n#include \"../low/Low.h\"\n")
  file(WRITE "${lib}/low/Low.h" "#pragma once\n#include <QString>\n#include \"Other.h\"\n")
  file(WRITE "${lib}/low/Other.h" "#pragma once\n")
  foreach(pair IN LISTS ARGN)
    string(FIND "${pair}" "=" at)
    string(SUBSTRING "${pair}" 0 ${at} path)
    math(EXPR from "${at} + 1")
    string(SUBSTRING "${pair}" ${from} -1 text)
    string(REPLACE "\\n" "\n" text "${text}")
    file(WRITE "${lib}/${path}" "${text}\n")
  endforeach()
  execute_process(COMMAND ${CMAKE_COMMAND} -DLIB=fx -DDIR=${lib} -DLAYERS=low|high -DSEAMS=${seams} -P "${CHECK}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(said "${out}${err}")
  if(expect STREQUAL "pass")
    if(NOT rc EQUAL 0)
      set(failures "${failures}${name}: refused, expected to pass:\n${said}\n" PARENT_SCOPE)
    endif()
  elseif(rc EQUAL 0)
    set(failures "${failures}${name}: passed, expected a refusal holding \"${expect}\"\n" PARENT_SCOPE)
  else()
    string(FIND "${said}" "${expect}" found)
    if(found EQUAL -1)
      set(failures "${failures}${name}: refused without \"${expect}\":\n${said}\n" PARENT_SCOPE)
    endif()
  endif()
endfunction()

set(refused "low/ includes high/, a higher layer, outside a seam")

# Includes within a layer and down a layer, in every form, pass.
check_case(within pass ""
           "low/A.cpp=#include \"low/Low.h\"\\n#include <fx/low/Low.h>\\n#include \"Other.h\"\\n#include <vector>"
           "high/B.cpp=#include \"fx/low/Low.h\"\\n#include \"../low/Low.h\"\\n#include <low/Low.h>")

# Each form that reaches up a layer is refused, from a source and from a header of any kind.
set(forms
    "library_quoted|low/A.cpp|#include \"fx/high/High.h\""
    "library_angle|low/A.cpp|#include <fx/high/High.h>"
    "folder_quoted|low/A.cpp|#include \"high/High.h\""
    "folder_angle|low/A.cpp|#include <high/High.h>"
    "relative|low/A.cpp|#include \"../high/High.h\""
    "relative_deeper|low/sub/A.cpp|#include \"../../high/High.h\""
    "relative_not_written_yet|low/A.cpp|#include \"../high/Later.h\""
    "spaced|low/A.cpp|  #  include   <fx/high/High.h>"
    "from_hpp|low/A.hpp|#include \"fx/high/High.h\""
    "from_header|low/A.h|#include <high/HighOther.hpp>"
    "from_inl|low/A.inl|#include \"../high/High.h\"")
foreach(form IN LISTS forms)
  string(REPLACE "|" ";" parts "${form}")
  list(GET parts 0 name)
  list(GET parts 1 path)
  list(GET parts 2 line)
  check_case(${name} "${path}: ${refused}" "" "${path}=${line}")
endforeach()

# A seam in the list may reach up; a file only named like one may not.
check_case(listed_seam pass "low/LowWindowAccess.cpp"
           "low/LowWindowAccess.cpp=#include \"fx/high/High.h\"")
check_case(unlisted_seam_name "low/OtherWindowAccess.cpp: ${refused}" "low/LowWindowAccess.cpp"
           "low/LowWindowAccess.cpp=#include \"fx/high/High.h\""
           "low/OtherWindowAccess.cpp=#include \"../high/High.h\"")
check_case(missing_seam "seam low/Gone.cpp is listed but no such file exists" "low/Gone.cpp"
           "low/A.cpp=#include \"low/Low.h\"")

# A folder of sources that stands in no layer.
check_case(unknown_folder "folder extra/ stands in no layer" "" "extra/E.cpp=#include \"low/Low.h\"")

if(failures)
  message(FATAL_ERROR "The layer check did not answer as expected:\n${failures}")
endif()
message(STATUS "The layer check refuses every include form that reaches up a layer outside a seam")
