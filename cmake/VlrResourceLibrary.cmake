# vlr_add_resource_library(<name> <rc>): a resource-only library, no code and no entry
# point, built as <name>.DLL (into the program folder unless told otherwise). The language libraries and the
# tests' own resource library are made with it.
include_guard(GLOBAL)

function(vlr_add_resource_library name rc_file)
  add_library(${name} SHARED ${rc_file})
  set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX ".DLL" LINKER_LANGUAGE C)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_options(${name} PRIVATE -nostdlib -Wl,-e,0)
endfunction()
