# Makes the manual in OUTPUT: the static files of SOURCE, a gallery picture per
# built effect (zarfex-cli sheet on SAMPLE, 128 pixels) and the first page.
# Called by the build with CLI, HELPGEN, SOURCE, SAMPLE and OUTPUT set.
foreach(var CLI HELPGEN SOURCE SAMPLE OUTPUT)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "MakeHelp.cmake: ${var} is not set")
    endif()
endforeach()

set(GALLERY ${OUTPUT}/gallery)
file(MAKE_DIRECTORY ${GALLERY})
file(GLOB OLD_PICTURES ${GALLERY}/effect-*.png)
if(OLD_PICTURES)
    file(REMOVE ${OLD_PICTURES})
endif()

execute_process(COMMAND ${CLI} list --built --names
                OUTPUT_VARIABLE NAMES RESULT_VARIABLE RESULT)
if(NOT RESULT EQUAL 0)
    message(FATAL_ERROR "zarfex-cli list failed (${RESULT})")
endif()
file(WRITE ${GALLERY}/effects.txt "${NAMES}")
string(STRIP "${NAMES}" NAMES)
string(REPLACE "\n" ";" NAMES "${NAMES}")

set(INDEX 0)
foreach(NAME IN LISTS NAMES)
    math(EXPR INDEX "${INDEX} + 1")
    string(LENGTH "00${INDEX}" LEN)
    math(EXPR START "${LEN} - 3")
    string(SUBSTRING "00${INDEX}" ${START} 3 NUMBER)
    execute_process(COMMAND ${CLI} sheet ${SAMPLE} -o ${GALLERY}/effect-${NUMBER}.png
                            -e ${NAME} -t 128 -f
                    RESULT_VARIABLE RESULT OUTPUT_QUIET ERROR_VARIABLE ERRORS)
    if(NOT RESULT EQUAL 0)
        message(WARNING "The gallery picture of ${NAME} failed (${RESULT}): ${ERRORS}")
    endif()
endforeach()

file(GLOB STATIC_FILES ${SOURCE}/*)
list(REMOVE_ITEM STATIC_FILES ${SOURCE}/index.html)
if(STATIC_FILES)
    file(COPY ${STATIC_FILES} DESTINATION ${OUTPUT})
endif()
execute_process(COMMAND ${HELPGEN} ${SOURCE}/index.html ${OUTPUT}/index.html
                        ${GALLERY}/effects.txt
                RESULT_VARIABLE RESULT)
if(NOT RESULT EQUAL 0)
    message(FATAL_ERROR "zarfex-helpgen failed (${RESULT})")
endif()
