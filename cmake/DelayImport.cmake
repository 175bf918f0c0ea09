# Delay-loaded system DLLs: the program calls them as usual, and each DLL is loaded at its first
# call, through the loader's ordinary search, which the entry has limited to System32 by then.
# The loader takes the system's known DLLs from System32 whatever the search order; the others
# (opengl32.dll, comctl32.dll) it would look for beside the program first if they were imported.
# The import library of the delay-load is made from mingw-w64's own import library of the DLL.

# Links `target` against `dll` (without ".dll") delay-loaded, with the static delay-load helper.
function(kordava_delay_import target dll)
  find_library(import_lib_${dll} NAMES lib${dll}.a REQUIRED)
  set(def ${CMAKE_BINARY_DIR}/delayimp/${dll}.def)
  set(lib ${CMAKE_BINARY_DIR}/delayimp/lib${dll}_delay.a)
  # Every function the import library names (its "__imp_" symbols).
  execute_process(COMMAND ${CMAKE_NM} ${import_lib_${dll}} OUTPUT_VARIABLE symbols
                  COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX MATCHALL "I __imp_[A-Za-z0-9_@]+" imports "${symbols}")
  list(TRANSFORM imports REPLACE "^I __imp_" "")
  list(REMOVE_DUPLICATES imports)
  list(JOIN imports "\n" exports)
  file(WRITE ${def}.new "LIBRARY ${dll}.dll\nEXPORTS\n${exports}\n")
  file(COPY_FILE ${def}.new ${def} ONLY_IF_DIFFERENT)
  add_custom_command(OUTPUT ${lib}
    COMMAND ${CMAKE_DLLTOOL} --input-def ${def} --dllname ${dll}.dll --output-delaylib ${lib}
    DEPENDS ${def} VERBATIM)
  add_custom_target(${dll}_delay DEPENDS ${lib})
  add_dependencies(${target} ${dll}_delay)
  target_link_libraries(${target} PUBLIC ${lib} delayimp)
endfunction()
