# One warnings target that every Vorpane library and program links.
add_library(vorpane_warnings INTERFACE)
target_compile_options(vorpane_warnings INTERFACE -Wall -Wextra -Wpedantic -Wshadow)
if(VORPANE_WERROR)
  target_compile_options(vorpane_warnings INTERFACE -Werror)
endif()
