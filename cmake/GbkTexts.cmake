# GbkTexts.cmake: the Windows build's Chinese texts as GBK bytes (code page 936), as its consoles and
# logs hold them. The sources stay UTF-8; at configure time each file that holds Chinese is copied to
# ${VORPANE_GBK_DIR} with its characters as octal escapes of their GBK bytes (cmake/gbk_literals.pl),
# and that folder is searched before the sources, so "framework/texts.hpp" finds the copy. A change of
# a source configures again. (A compiler-wide -fexec-charset=GBK fails on the standard library's own
# "\u00b5s", which GBK lacks.) Elsewhere the sources are compiled as they are, in UTF-8.

# Files of the calculators with Chinese literals, relative to the source folder.
set(VORPANE_GBK_FILES
  framework/banner.cpp framework/config.cpp framework/log.cpp framework/texts.hpp
  largedata/profile.hpp smalldata/profile.hpp standard/profile.hpp standard/texts.hpp
  split/texts.hpp tables/texts.hpp cores/texts.hpp)

# The source to compile for `file` (relative to the source folder): its GBK copy where there is one.
function(vorpane_text_source out file)
  if(DEFINED VORPANE_GBK_DIR AND file IN_LIST VORPANE_GBK_FILES)
    set(${out} ${VORPANE_GBK_DIR}/${file} PARENT_SCOPE)
  else()
    set(${out} ${PROJECT_SOURCE_DIR}/${file} PARENT_SCOPE)
  endif()
endfunction()

if(NOT WIN32)
  return()
endif()
set(VORPANE_GBK_DIR ${CMAKE_BINARY_DIR}/gbk)
find_program(VORPANE_PERL perl REQUIRED)
foreach(file ${VORPANE_GBK_FILES})
  set(source ${PROJECT_SOURCE_DIR}/${file})
  get_filename_component(folder ${VORPANE_GBK_DIR}/${file} DIRECTORY)
  file(MAKE_DIRECTORY ${folder})
  execute_process(COMMAND ${VORPANE_PERL} ${PROJECT_SOURCE_DIR}/cmake/gbk_literals.pl ${source}
                          ${VORPANE_GBK_DIR}/${file}
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "Could not write the GBK copy of ${file}")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
endforeach()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/gbk_literals.pl)
# A Chinese text added to a file not listed above would reach a Windows console as UTF-8: refuse it.
file(GLOB_RECURSE sources RELATIVE ${PROJECT_SOURCE_DIR} CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/framework/*.[ch]pp ${PROJECT_SOURCE_DIR}/standard/*.[ch]pp
  ${PROJECT_SOURCE_DIR}/largedata/*.[ch]pp ${PROJECT_SOURCE_DIR}/smalldata/*.[ch]pp
  ${PROJECT_SOURCE_DIR}/tables/*.[ch]pp ${PROJECT_SOURCE_DIR}/split/*.[ch]pp ${PROJECT_SOURCE_DIR}/cores/*.[ch]pp
  ${PROJECT_SOURCE_DIR}/programs/*.[ch]pp)
list(REMOVE_ITEM sources ${VORPANE_GBK_FILES})
execute_process(COMMAND ${VORPANE_PERL} -ne "print \"$ARGV\\n\" if /\"[^\"]*[^\\x00-\\x7f][^\"]*\"/" ${sources}
                WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE unlisted)
if(unlisted)
  string(REPLACE "\n" " " unlisted "${unlisted}")
  message(FATAL_ERROR "Text beyond ASCII in files not in VORPANE_GBK_FILES (cmake/GbkTexts.cmake): ${unlisted}")
endif()
include_directories(BEFORE ${VORPANE_GBK_DIR})

