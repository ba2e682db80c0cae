# Writes a program's manual page from what its --help prints, so the two never disagree, gzipped as
# Debian ships manual pages. Run as a script:
#   cmake -DPROGRAM=EXE -DNAME=orvella-render -DSUMMARY="..." -DVERSION=1.0.0 -DDATE=2026-12-28
#         -DVENDOR="..." -DEMAIL=... -DSEE_ALSO="orvella(1), ..." -DOUTPUT=DIR/orvella-render.1.gz -P ManPage.cmake
execute_process(COMMAND "${PROGRAM}" --help OUTPUT_VARIABLE help RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0 OR help STREQUAL "")
    message(FATAL_ERROR "${PROGRAM} --help failed (${status}): ${errors}")
endif()

# troff: a backslash is written \e, and a line may not start with a control character.
string(REPLACE "\\" "\\e" help "${help}")
# The usage lines are the synopsis, the rest the description.
string(REPLACE ";" "<semicolon>" help "${help}")
string(REPLACE "\n" ";" lines "${help}")
set(synopsis "")
set(description "")
foreach(line IN LISTS lines)
    if(line MATCHES "^usage: (.*)$")
        string(APPEND synopsis "${CMAKE_MATCH_1}\n")
    elseif(line MATCHES "^       (${NAME} .*)$" AND description STREQUAL "")
        string(APPEND synopsis "${CMAKE_MATCH_1}\n")
    elseif(NOT line STREQUAL "")
        string(REGEX REPLACE "^  " "" line "${line}")
        string(APPEND description "${line}\n")
    endif()
endforeach()
string(REPLACE "<semicolon>" ";" synopsis "${synopsis}")
string(REPLACE "<semicolon>" ";" description "${description}")
foreach(part synopsis description)
    string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" ${part} "${${part}}")
endforeach()
string(TOUPPER "${NAME}" title)
string(REPLACE "-" "\\-" name_text "${NAME}")

file(WRITE "${OUTPUT}.tmp"
".TH ${title} 1 \"${DATE}\" \"${NAME} ${VERSION}\" \"User Commands\"
.SH NAME
${name_text} \\- ${SUMMARY}
.SH SYNOPSIS
.nf
${synopsis}.fi
.SH DESCRIPTION
.nf
${description}.fi
.SH SEE ALSO
${SEE_ALSO}
.SH AUTHOR
${VENDOR} <${EMAIL}>
")
get_filename_component(folder "${OUTPUT}" DIRECTORY)
get_filename_component(page "${OUTPUT}" NAME_WE)
file(RENAME "${OUTPUT}.tmp" "${folder}/${page}.1")
execute_process(COMMAND gzip -9nf "${folder}/${page}.1" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip failed for ${folder}/${page}.1")
endif()
