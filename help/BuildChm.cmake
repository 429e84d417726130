# Compiles one help file with chmcmd: copies the sources into a stage folder,
# keeps only the parts for the system the file is for, and compiles there, so
# the project names only files beside it.
#   -DCHMCMD=<chmcmd> -DSTAGE_DIR=<folder> -DOUTPUT=<file> -DSOURCES=<list>
#   -DSYSTEM=<linux|windows> -DPROJECT=<the .hhp among the sources>
#
# In the topics and the contents, a part for one system stands between
# <!--linux--> and <!--/linux--> or <!--windows--> and <!--/windows-->, on
# lines of their own or within a sentence; the other system's parts go.
cmake_policy(VERSION 3.25)
file(REMOVE_RECURSE "${STAGE_DIR}")
file(MAKE_DIRECTORY "${STAGE_DIR}")
file(COPY ${SOURCES} DESTINATION "${STAGE_DIR}")

if(SYSTEM STREQUAL "linux")
    set(other windows)
elseif(SYSTEM STREQUAL "windows")
    set(other linux)
else()
    message(FATAL_ERROR "BuildChm: SYSTEM is linux or windows, not '${SYSTEM}'")
endif()
file(GLOB topics "${STAGE_DIR}/*.htm" "${STAGE_DIR}/*.hhc")
foreach(topic IN LISTS topics)
    file(READ "${topic}" text)
    # The other system's parts, each with its marks.
    while(TRUE)
        string(FIND "${text}" "<!--${other}-->" begin)
        if(begin EQUAL -1)
            break()
        endif()
        string(FIND "${text}" "<!--/${other}-->" end)
        if(end LESS begin)
            message(FATAL_ERROR "BuildChm: ${topic}: <!--${other}--> without its end")
        endif()
        string(LENGTH "<!--/${other}-->" mark)
        math(EXPR after "${end} + ${mark}")
        string(SUBSTRING "${text}" 0 ${begin} head)
        string(SUBSTRING "${text}" ${after} -1 tail)
        # A part on lines of its own leaves no empty line behind.
        if(head MATCHES "\n[ \t]*$" AND tail MATCHES "^[ \t]*\n")
            string(REGEX REPLACE "\n[ \t]*$" "\n" head "${head}")
            string(REGEX REPLACE "^[ \t]*\n" "" tail "${tail}")
        endif()
        set(text "${head}${tail}")
    endwhile()
    # This system's parts stay, without their marks.
    string(REGEX REPLACE "[ \t]*<!--/?${SYSTEM}-->[ \t]*\n" "" text "${text}")
    string(REPLACE "<!--${SYSTEM}-->" "" text "${text}")
    string(REPLACE "<!--/${SYSTEM}-->" "" text "${text}")
    file(WRITE "${topic}" "${text}")
endforeach()

# The help viewer of Windows reads the contents file in the help's ANSI code
# page, whatever it declares; the sources are UTF-8. (Our viewer on Linux
# follows the declared charset.)
find_program(ICONV iconv REQUIRED)
file(GLOB contents "${STAGE_DIR}/*.hhc")
foreach(file IN LISTS contents)
    file(READ "${file}" text)
    string(REPLACE "charset=utf-8" "charset=windows-1252" text "${text}")
    file(WRITE "${file}.utf8" "${text}")
    execute_process(COMMAND "${ICONV}" -f UTF-8 -t WINDOWS-1252 "${file}.utf8"
                    OUTPUT_FILE "${file}" RESULT_VARIABLE converted)
    if(NOT converted EQUAL 0)
        message(FATAL_ERROR "BuildChm: ${file} has characters Windows-1252 cannot hold")
    endif()
    file(REMOVE "${file}.utf8")
endforeach()

get_filename_component(compiled "${OUTPUT}" NAME)
execute_process(
    COMMAND "${CHMCMD}" "${PROJECT}"
    WORKING_DIRECTORY "${STAGE_DIR}"
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE errors
)
# chmcmd ends with status 0 on most faults and only says so in its output.
if(NOT result EQUAL 0 OR output MATCHES "(Error|Warning|exception|corrupt|Can't find)"
   OR NOT EXISTS "${STAGE_DIR}/${compiled}")
    message(FATAL_ERROR "chmcmd failed to compile ${compiled}:\n${output}${errors}")
endif()

get_filename_component(out_dir "${OUTPUT}" DIRECTORY)
file(MAKE_DIRECTORY "${out_dir}")
file(COPY_FILE "${STAGE_DIR}/${compiled}" "${OUTPUT}")
