cmake_minimum_required(VERSION 3.25)

# Run by each application layer's build: fails when a file of the layer includes a header of an
# application folder that is neither its own nor one of the layers beneath it, so a wrong arrow is
# stopped at the include even where nothing of the layer above would be linked.
#   SOURCE_ROOT  the folder the includes are relative to (src/)
#   FOLDERS      the layer's own folders, comma-separated
#   ALLOWED      the folders it may include from, comma-separated: its own and those beneath
#   STAMP        touched once every include is allowed
string(REPLACE "," ";" folders "${FOLDERS}")
string(REPLACE "," ";" allowed "${ALLOWED}")
set(include_line "^[ \t]*#[ \t]*include[ \t]+\"([^/\"]+)/")
set(wrong)
foreach(folder ${folders})
  file(GLOB_RECURSE files "${SOURCE_ROOT}/${folder}/*.cpp" "${SOURCE_ROOT}/${folder}/*.h")
  foreach(file ${files})
    file(STRINGS "${file}" includes REGEX "${include_line}")
    foreach(line ${includes})
      string(REGEX MATCH "${include_line}" found "${line}")
      set(top "${CMAKE_MATCH_1}")
      # The platform's headers are named below src/platform ("ui/...", "net/..."), so only a
      # folder of src/ itself can be a layer.
      if(IS_DIRECTORY "${SOURCE_ROOT}/${top}" AND NOT top STREQUAL "platform" AND NOT top IN_LIST allowed)
        file(RELATIVE_PATH shown "${SOURCE_ROOT}" "${file}")
        list(APPEND wrong "${shown}: ${line}")
      endif()
    endforeach()
  endforeach()
endforeach()
if(wrong)
  list(JOIN wrong "\n  " text)
  message(FATAL_ERROR "Includes from a layer above (allowed: ${ALLOWED}):\n  ${text}")
endif()
file(TOUCH "${STAMP}")
