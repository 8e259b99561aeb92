add_library(valdrix_warnings INTERFACE)
add_library(valdrix::warnings ALIAS valdrix_warnings)
target_compile_options(valdrix_warnings INTERFACE -Wall -Wextra -Wpedantic -Wshadow=local -Wnon-virtual-dtor)
