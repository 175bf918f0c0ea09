# Checks the program file's imports: at start-up the loader resolves only DLLs that the system
# always takes from System32 (its known DLLs); opengl32.dll and comctl32.dll are delay-loaded, and
# the file carries no debug sections.
# Run with -DOBJDUMP=<objdump> -DPROGRAM=<Kordava.scr>.
cmake_minimum_required(VERSION 3.25)
set(known advapi32 comdlg32 gdi32 kernel32 msvcrt ole32 oleaut32 shell32 shlwapi user32)
set(delayed opengl32 comctl32)

execute_process(COMMAND ${OBJDUMP} -p ${PROGRAM} OUTPUT_VARIABLE headers COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCHALL "DLL Name: [^\n]+" names "${headers}")
if(NOT names)
  message(FATAL_ERROR "no import table found in ${PROGRAM}")
endif()
foreach(entry IN LISTS names)
  string(REGEX REPLACE "DLL Name: ([^.]+)\\.dll" "\\1" dll "${entry}")
  string(TOLOWER "${dll}" dll)
  if(NOT dll IN_LIST known)
    message(SEND_ERROR "imported at start-up, and not a known DLL: ${dll}.dll")
  endif()
endforeach()

file(STRINGS ${PROGRAM} texts REGEX "^[A-Za-z0-9]+\\.dll$")
list(TRANSFORM texts TOLOWER)
foreach(dll IN LISTS delayed)
  if(NOT "${dll}.dll" IN_LIST texts)
    message(SEND_ERROR "${dll}.dll is named nowhere in the program: not delay-loaded")
  endif()
endforeach()

execute_process(COMMAND ${OBJDUMP} -h ${PROGRAM} OUTPUT_VARIABLE sections COMMAND_ERROR_IS_FATAL ANY)
if(sections MATCHES "\\.debug_")
  message(SEND_ERROR "the program carries debug sections")
endif()
