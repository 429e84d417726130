# Compiles Vantrel.chm with chmcmd: copies the sources into a stage folder
# and compiles there, so the project names only files beside it.
#   -DCHMCMD=<chmcmd> -DSTAGE_DIR=<folder> -DOUTPUT=<file> -DSOURCES=<list>
file(REMOVE_RECURSE "${STAGE_DIR}")
file(MAKE_DIRECTORY "${STAGE_DIR}")
file(COPY ${SOURCES} DESTINATION "${STAGE_DIR}")

execute_process(
    COMMAND "${CHMCMD}" Vantrel.hhp
    WORKING_DIRECTORY "${STAGE_DIR}"
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE errors
)
# chmcmd ends with status 0 on most faults and only says so in its output.
if(NOT result EQUAL 0 OR output MATCHES "(Error|Warning|exception|corrupt|Can't find)"
   OR NOT EXISTS "${STAGE_DIR}/Vantrel.chm")
    message(FATAL_ERROR "chmcmd failed to compile Vantrel.chm:\n${output}${errors}")
endif()

get_filename_component(out_dir "${OUTPUT}" DIRECTORY)
file(MAKE_DIRECTORY "${out_dir}")
file(COPY_FILE "${STAGE_DIR}/Vantrel.chm" "${OUTPUT}")
