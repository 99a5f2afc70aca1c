# Cross-builds Regvault.dll with mingw-w64 and checks its export table with objdump: the names
# RestoreReg (1), SaveReg (2), _RestoreReg@20 (3), _SaveReg@20 (4), the decorated names at the
# same addresses as the plain ones. Arguments: CXX, OBJDUMP, SOURCE_DIR, OUTPUT.
file(MAKE_DIRECTORY ${OUTPUT})
set(dll ${OUTPUT}/Regvault.dll)
execute_process(
    COMMAND ${CXX} -std=c++17 -O2 -Wall -Wextra -Werror -shared -static-libgcc -static-libstdc++
            -I${SOURCE_DIR} ${SOURCE_DIR}/regvault/Regvault.cpp
            ${SOURCE_DIR}/regvault/CopySettingsKeys.cpp ${SOURCE_DIR}/regvault/Win32RegistryApi.cpp
            ${SOURCE_DIR}/regvault/Regvault.def -o ${dll}
    RESULT_VARIABLE result ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cross-build failed:\n${errors}")
endif()
execute_process(COMMAND ${OBJDUMP} -p ${dll} OUTPUT_VARIABLE dump RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "objdump failed on ${dll}")
endif()

# Export Address Table lines: "[   0] +base[   1] 14e0 Export RVA".
string(REGEX MATCHALL "\\+base\\[ *[0-9]+\\] [0-9a-f]+" addresses "${dump}")
foreach(entry ${addresses})
    string(REGEX REPLACE "\\+base\\[ *([0-9]+)\\] ([0-9a-f]+)" "\\1;\\2" pair "${entry}")
    list(GET pair 0 ordinal)
    list(GET pair 1 rva)
    set(rva_${ordinal} ${rva})
endforeach()
list(LENGTH addresses count)
if(NOT count EQUAL 4)
    message(FATAL_ERROR "expected 4 exports, found ${count}:\n${dump}")
endif()

# Name table lines: "[   0] RestoreReg"; older objdump numbers them from 0, newer ones
# print the ordinal itself and say so with "Ordinal Base" in the table's heading.
string(REGEX MATCH "\\[Ordinal/Name Pointer\\] Table[^\n]*\n(\t\\[ *[0-9]+\\] [^\n]+\n)+" table "${dump}")
set(bias 1)
if(table MATCHES "^\\[Ordinal/Name Pointer\\] Table[^\n]*Ordinal Base")
    set(bias 0)
endif()
string(REGEX MATCHALL "\\[ *[0-9]+\\] [^\n]+" rows "${table}")
set(found "")
foreach(row ${rows})
    string(REGEX REPLACE "\\[ *([0-9]+)\\] (.+)" "\\1;\\2" pair "${row}")
    list(GET pair 0 index)
    list(GET pair 1 name)
    math(EXPR ordinal "${index} + ${bias}")
    list(APPEND found "${name}=${ordinal}")
    set(ordinal_of_${name} ${ordinal})
endforeach()
set(expected "RestoreReg=1;SaveReg=2;_RestoreReg@20=3;_SaveReg@20=4")
if(NOT found STREQUAL expected)
    message(FATAL_ERROR "export names: '${found}', expected '${expected}'")
endif()
if(NOT rva_1 STREQUAL rva_3 OR NOT rva_2 STREQUAL rva_4 OR rva_1 STREQUAL rva_2)
    message(FATAL_ERROR "decorated names do not point at their functions:\n${dump}")
endif()
message(STATUS "Regvault.dll exports ${found}")
