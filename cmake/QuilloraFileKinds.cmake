# The file-name rule, the one place it is stated. A file is part of the Qt
# shell when its name (without the extension and without a trailing _test or
# _bench) ends in
#   _page, _window or _pane   a widget;
#   _qt                       Qt glue without a widget of its own;
#   _commands                 the commands of a window, and nothing else.
# Every other file is the toolkit-free core, which never sees Qt.
set(QUILLORA_SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}/../src)
get_filename_component(QUILLORA_SOURCE_DIR ${QUILLORA_SOURCE_DIR} ABSOLUTE)

function(quillora_is_shell_file path result)
  get_filename_component(name "${path}" NAME_WE)
  string(REGEX REPLACE "_(test|bench)$" "" name "${name}")
  if(name MATCHES "_(page|window|pane|qt|commands)$")
    set(${result} TRUE PARENT_SCOPE)
  else()
    set(${result} FALSE PARENT_SCOPE)
  endif()
endfunction()

# The sources under src/ split by the rule; main.cpp belongs to neither.
function(quillora_program_sources core_var shell_var)
  if(CMAKE_SCRIPT_MODE_FILE)
    file(GLOB_RECURSE sources ${QUILLORA_SOURCE_DIR}/*.cpp)
  else()
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${QUILLORA_SOURCE_DIR}/*.cpp)
  endif()
  list(REMOVE_ITEM sources ${QUILLORA_SOURCE_DIR}/main.cpp)
  set(core)
  set(shell)
  foreach(source ${sources})
    quillora_is_shell_file(${source} is_shell)
    if(is_shell)
      list(APPEND shell ${source})
    else()
      list(APPEND core ${source})
    endif()
  endforeach()
  set(${core_var} ${core} PARENT_SCOPE)
  set(${shell_var} ${shell} PARENT_SCOPE)
endfunction()
