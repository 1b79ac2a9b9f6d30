# The compiler warnings of every VORK build: the program, its tests and
# benchmarks, and the fuzz project, which includes this file too.
#
# Warnings are errors only when VORK_WERROR is on. CI turns it on; a user's
# build leaves it off, so a newer or older compiler that warns about
# something new still builds the program.

option(VORK_WERROR "Treat compiler warnings as errors (CI turns this on)" OFF)

set(VORK_WARNING_FLAGS -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion)
if(VORK_WERROR)
  list(APPEND VORK_WARNING_FLAGS -Werror)
endif()
add_compile_options(${VORK_WARNING_FLAGS})
