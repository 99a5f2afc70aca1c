# Fails unless the library's dynamic symbol table defines exactly SaveReg and RestoreReg as
# functions. Arguments: LIBRARY, NM.
execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY}
    OUTPUT_VARIABLE symbols RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
string(REGEX MATCHALL "[0-9a-f]+ [TtWi] [^\n]+" functions "${symbols}")
set(names "")
foreach(line ${functions})
    string(REGEX REPLACE "^[0-9a-f]+ . " "" name "${line}")
    list(APPEND names ${name})
endforeach()
list(SORT names)
if(NOT names STREQUAL "RestoreReg;SaveReg")
    message(FATAL_ERROR "exported functions: '${names}', expected RestoreReg and SaveReg only")
endif()
