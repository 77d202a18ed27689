# Assembles a system's help page: the shared page (PAGE) with each of its marked pieces,
#     <!--system:NAME-->the Linux words<!--/system-->
# replaced by the piece of the same NAME from PIECES, written to OUTPUT.
#   cmake -DPAGE=help.html -DPIECES=windows/help-pieces.html -DOUTPUT=... -P help-page.cmake
# A piece missing on either side stops the build, so that neither page keeps the other
# system's words.
cmake_minimum_required(VERSION 3.25)
set(open_mark "<!--system:")
set(close_mark "<!--/system-->")
string(LENGTH "${open_mark}" open_length)
string(LENGTH "${close_mark}" close_length)

file(READ "${PAGE}" page)
file(READ "${PIECES}" pieces)

# The marked text of NAME in text, or an error naming the file.
function(marked_piece text name file result)
    string(FIND "${text}" "${open_mark}${name}-->" start)
    if(start EQUAL -1)
        message(FATAL_ERROR "${file} has no piece \"${name}\"")
    endif()
    string(LENGTH "${open_mark}${name}-->" mark_length)
    math(EXPR start "${start} + ${mark_length}")
    string(SUBSTRING "${text}" ${start} -1 rest)
    string(FIND "${rest}" "${close_mark}" end)
    if(end EQUAL -1)
        message(FATAL_ERROR "the piece \"${name}\" of ${file} is not closed")
    endif()
    string(SUBSTRING "${rest}" 0 ${end} piece)
    set(${result} "${piece}" PARENT_SCOPE)
endfunction()

set(assembled "")
set(names "")
while(TRUE)
    string(FIND "${page}" "${open_mark}" start)
    if(start EQUAL -1)
        break()
    endif()
    string(SUBSTRING "${page}" 0 ${start} before)
    string(APPEND assembled "${before}")
    math(EXPR name_start "${start} + ${open_length}")
    string(SUBSTRING "${page}" ${name_start} -1 page)
    string(FIND "${page}" "-->" name_end)
    string(SUBSTRING "${page}" 0 ${name_end} name)
    string(FIND "${page}" "${close_mark}" end)
    if(end EQUAL -1)
        message(FATAL_ERROR "the piece \"${name}\" of ${PAGE} is not closed")
    endif()
    marked_piece("${pieces}" "${name}" "${PIECES}" piece)
    string(APPEND assembled "${piece}")
    list(APPEND names "${name}")
    math(EXPR after "${end} + ${close_length}")
    string(SUBSTRING "${page}" ${after} -1 page)
endwhile()
string(APPEND assembled "${page}")

# Every piece given has its place in the page.
string(REGEX MATCHALL "<!--system:[^>]*-->" given "${pieces}")
foreach(mark IN LISTS given)
    string(REGEX REPLACE "<!--system:(.*)-->" "\\1" name "${mark}")
    if(NOT name IN_LIST names)
        message(FATAL_ERROR "${PIECES} has a piece \"${name}\" that ${PAGE} does not mark")
    endif()
endforeach()

file(WRITE "${OUTPUT}.tmp" "${assembled}")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
