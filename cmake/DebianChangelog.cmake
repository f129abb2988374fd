# Makes the Debian changelog of the native package from CHANGELOG.md, gzipped
# as Debian keeps it: each "## VERSION (YYYY-MM-DD)" entry with its "- item"
# lines (and their indented continuations) becomes a changelog entry signed
# by the maintainer on that day.
#   cmake -DSOURCE=CHANGELOG.md -DOUTPUT=changelog.gz -DMAINTAINER="Name <address>" -P THIS
file(READ ${SOURCE} text)
# Each line one list element, semicolons kept apart from the list's own.
string(REPLACE ";" "\\;" text "${text}")
string(REPLACE "\n" ";" lines "${text}")

set(changelog "")
set(open_entry FALSE)
function(signature date out)
  execute_process(COMMAND date -u -R -d "${date}" OUTPUT_VARIABLE stamp
                  OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "CHANGELOG.md: no such day as ${date}")
  endif()
  set(${out} "\n -- ${MAINTAINER}  ${stamp}\n" PARENT_SCOPE)
endfunction()

foreach(line IN LISTS lines)
  if(line MATCHES "^## ([0-9][^ ]*) \\(([0-9]+-[0-9]+-[0-9]+)\\)$")
    if(open_entry)
      signature(${date} closing)
      string(APPEND changelog "${closing}\n")
    endif()
    set(date ${CMAKE_MATCH_2})
    string(APPEND changelog "kel (${CMAKE_MATCH_1}) unstable; urgency=medium\n\n")
    set(open_entry TRUE)
  elseif(open_entry AND line MATCHES "^- (.*)$")
    string(APPEND changelog "  * ${CMAKE_MATCH_1}\n")
  elseif(open_entry AND line MATCHES "^  (.*)$")
    string(APPEND changelog "    ${CMAKE_MATCH_1}\n")
  elseif(open_entry AND NOT line STREQUAL "")
    message(FATAL_ERROR "CHANGELOG.md: a line of an entry that is no item: ${line}")
  endif()
endforeach()
if(NOT open_entry)
  message(FATAL_ERROR "CHANGELOG.md holds no entry")
endif()
signature(${date} closing)
string(APPEND changelog "${closing}")

get_filename_component(directory ${OUTPUT} DIRECTORY)
file(MAKE_DIRECTORY ${directory})
string(REGEX REPLACE "\\.gz$" "" plain ${OUTPUT})
file(WRITE ${plain} "${changelog}")
execute_process(COMMAND gzip -9 -n -f ${plain} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "gzip ${plain} failed")
endif()
