# The program's maker and version as Windows shows them, for the version resource and the packages.
set(KORDAVA_COMPANY "Vývojáři Kordavy")

# The version, set once in project(VERSION) at the top, in the forms it is shown in:
# KORDAVA_VERSION_NUMBERS "1,0,0,30" for the version resource's numbers and KORDAVA_VERSION_TEXT
# "1.00.0030" (major, minor in two digits, revision in four) for its texts, the packages' file
# names and the uninstall entry.

# The text has no place for the third number; it stays 0 so two versions never share one text.
if(NOT PROJECT_VERSION_PATCH EQUAL 0 OR PROJECT_VERSION_TWEAK STREQUAL "")
  message(FATAL_ERROR "the version is major.minor.0.revision, not ${PROJECT_VERSION}")
endif()

function(kordava_zero_padded number width result)
  string(LENGTH "${number}" length)
  if(length GREATER width)
    message(FATAL_ERROR "${number} does not fit in ${width} digits of the version text")
  endif()
  math(EXPR zeros "${width} - ${length}")
  string(REPEAT 0 ${zeros} padding)
  set(${result} "${padding}${number}" PARENT_SCOPE)
endfunction()

kordava_zero_padded(${PROJECT_VERSION_MINOR} 2 minor)
kordava_zero_padded(${PROJECT_VERSION_TWEAK} 4 revision)
set(KORDAVA_VERSION_TEXT "${PROJECT_VERSION_MAJOR}.${minor}.${revision}")
string(REPLACE "." "," KORDAVA_VERSION_NUMBERS "${PROJECT_VERSION}")
