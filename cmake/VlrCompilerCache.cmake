# The compiler cache: when ccache is installed, every build (the cross build, the demo's and the
# native one) compiles through it, so a second run on the same machine compiles only what
# changed. Paths under the source root are hashed relative to it, so clones in other folders
# share the cache too.
find_program(VLR_CCACHE ccache)
if(VLR_CCACHE)
  get_filename_component(vlr_cache_base ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
  set(vlr_launcher ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${vlr_cache_base} CCACHE_NOHASHDIR=1
                   ${VLR_CCACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${vlr_launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${vlr_launcher})
endif()
