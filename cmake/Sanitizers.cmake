# Sanitizer builds: VORPANE_SANITIZE=address (ASan with UBSan) or thread (TSan).
if(VORPANE_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(VORPANE_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(NOT VORPANE_SANITIZE STREQUAL "")
  message(FATAL_ERROR "VORPANE_SANITIZE must be empty, address or thread")
endif()
# Functions cloned per x86-64 level are chosen by an ifunc resolver at load, before a sanitizer's
# runtime is ready; sanitizer builds take the plain functions.
if(NOT VORPANE_SANITIZE STREQUAL "")
  add_compile_definitions(VORPANE_NO_TARGET_CLONES=1)
endif()

# Fuzz builds instrument every library for coverage; the targets link the fuzzer's main.
if(VORPANE_BUILD_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "VORPANE_BUILD_FUZZ needs clang")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
