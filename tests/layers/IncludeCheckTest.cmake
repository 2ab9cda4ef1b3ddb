# The include check, run by the build itself on a scratch copy of the
# engine: core files reach world/GridPlace.h through a macro, a symbolic
# link and a .hpp header, and a game file reaches a test seam; each compile
# is refused with the file and the header named, its object removed. A core
# file as it is compiles, and so does one that includes a header generated
# in the build folder, which lies inside the copy (reached through a link),
# unless that folder lies in a code folder such as tests/.
#
#   cmake -DSOURCE=<repository> -DSCRATCH=<scratch folder> -DCOMPILER=<c++>
#         -P IncludeCheckTest.cmake
file(REMOVE_RECURSE ${SCRATCH})
set(tree ${SCRATCH}/tree)
file(MAKE_DIRECTORY ${tree})
file(COPY ${SOURCE}/CMakeLists.txt ${SOURCE}/cmake ${SOURCE}/engine DESTINATION ${tree})
file(COPY ${SOURCE}/tests/support/GameManagerSeam.h DESTINATION ${tree}/tests/support)
set(core ${tree}/engine/core)
file(WRITE ${core}/WallMacro.cpp "#define VX_ABOVE(name) #name\n#include VX_ABOVE(../world/GridPlace.h)\n")
file(CREATE_LINK ../world/GridPlace.h ${core}/WallLink.h SYMBOLIC)
file(WRITE ${core}/WallLink.cpp "#include \"core/WallLink.h\"\n")
file(WRITE ${core}/Wall.hpp "#include \"../world/GridPlace.h\"\n")
file(WRITE ${core}/WallHpp.cpp "#include \"core/Wall.hpp\"\n")
file(WRITE ${tree}/game/WallSeam.cpp "#include \"../tests/support/GameManagerSeam.h\"\n")

set(build ${tree}/build)
file(MAKE_DIRECTORY ${build})
file(CREATE_LINK ${build} ${SCRATCH}/build-link SYMBOLIC)
file(WRITE ${build}/generated/Generated.h "#pragma once\n")
file(WRITE ${core}/Generated.cpp "#include \"${build}/generated/Generated.h\"\n")
execute_process(COMMAND ${CMAKE_COMMAND} -S ${tree} -B ${SCRATCH}/build-link -G "Unix Makefiles"
                        -DCMAKE_CXX_COMPILER=${COMPILER} -DVX_GAME_ONLY=ON
                RESULT_VARIABLE r OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT r EQUAL 0)
  message(FATAL_ERROR "the scratch copy did not configure:\n${out}${err}")
endif()

function(compile name result_var output_var)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${build} --target ${name}.cpp.o
                  RESULT_VARIABLE r OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(${result_var} ${r} PARENT_SCOPE)
  set(${output_var} "${out}${err}" PARENT_SCOPE)
endfunction()

set(failures "")
foreach(name Vector Generated)
  compile(engine/core/${name} r out)
  if(NOT r EQUAL 0)
    string(APPEND failures "  core/${name}.cpp was refused:\n${out}\n")
  endif()
endforeach()
# The message's lines are wrapped: the text is compared with its white
# space as single blanks.
set(core_seen "(core sees engine/core, engine/platform): ")
set(game_seen "(game sees game, engine/loop, engine/path, engine/network, engine/world, engine/core, engine/display, engine/platform): ")
foreach(case
    "vx_core;engine/core/WallMacro;${core_seen};engine/world/GridPlace.h"
    "vx_core;engine/core/WallLink;${core_seen};engine/world/GridPlace.h"
    "vx_core;engine/core/WallHpp;${core_seen};engine/world/GridPlace.h"
    "vexmoor_game;game/WallSeam;${game_seen};tests/support/GameManagerSeam.h")
  list(GET case 0 target)
  list(GET case 1 name)
  list(GET case 2 seen)
  list(GET case 3 header)
  compile(${name} r out)
  string(REGEX REPLACE "[ \t\r\n]+" " " text "${out}")
  string(FIND "${text}" "${seen}" seen_at)
  string(FIND "${text}" " ${name}.cpp: ${header} (as " at)
  if(r EQUAL 0 OR seen_at EQUAL -1 OR at EQUAL -1 OR EXISTS ${build}/CMakeFiles/${target}.dir/${name}.cpp.o)
    string(APPEND failures "  ${name}.cpp: result ${r}, output:\n${out}\n")
  endif()
endforeach()

# A build folder in a code folder makes none of that folder's files the
# build's: the check given tests/ as its build folder still refuses the seam.
file(WRITE ${SCRATCH}/seam.d "${SCRATCH}/seam.o: ${tree}/game/WallSeam.cpp \\\n ${tree}/tests/support/GameManagerSeam.h\n")
file(WRITE ${SCRATCH}/seam.o "")
execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${tree} -DBUILD=${tree}/tests -DLAYER=game -DSEEN=game,engine/core
                        -DDEPFILE=${SCRATCH}/seam.d -DOBJECT=${SCRATCH}/seam.o -P ${tree}/cmake/CheckIncludes.cmake
                RESULT_VARIABLE r OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(r EQUAL 0 OR EXISTS ${SCRATCH}/seam.o)
  string(APPEND failures "  a build folder in tests/ let the seam through:\n${out}${err}\n")
endif()

file(REMOVE_RECURSE ${SCRATCH})
if(failures)
  message(FATAL_ERROR "the include check went wrong:\n${failures}")
endif()
message(STATUS "every planted climbing include refused")
