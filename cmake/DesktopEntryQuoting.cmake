# Desktop-entry values for any path. A string value escapes "\" and control
# characters; Exec quotes its program as an argument (escaping ", `, $ and \
# inside the quotes) before that, and doubles "%", which starts a field code.
function(desktop_entry_string out value)
  string(REPLACE "\\" "\\\\" value "${value}")
  string(REPLACE "\n" "\\n" value "${value}")
  string(REPLACE "\t" "\\t" value "${value}")
  string(REPLACE "\r" "\\r" value "${value}")
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

function(desktop_entry_exec out program)
  string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" quoted "${program}")
  string(REPLACE "%" "%%" quoted "${quoted}")
  desktop_entry_string(escaped "\"${quoted}\"")
  set(${out} "${escaped}" PARENT_SCOPE)
endfunction()
