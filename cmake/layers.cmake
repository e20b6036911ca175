# SPDX-License-Identifier: MIT
# The layers, lowest first; each may include its own headers and those of the
# layers below it, never those above (ui and cli, the two programs, stand side
# by side and see neither each other).
#
#   core -> render -> files -> session -> ui, cli
#
# A layer's headers are reached as "<layer>/<file>.h" through a folder of the
# build tree that holds only a link to that layer. A library target adds its
# own layer's folder and gets the lower layers' folders from the libraries it
# links, so an include against the arrows names a file that is not on its
# include path and fails to build. tests/layers checks that it does.
set(CHAOSPLANE_LAYERS core render files session ui cli)

function(chaosplane_layer target layer)
  if(NOT layer IN_LIST CHAOSPLANE_LAYERS)
    message(FATAL_ERROR "chaosplane_layer: unknown layer ${layer}")
  endif()
  set(root ${PROJECT_BINARY_DIR}/layers/${layer})
  if(NOT IS_SYMLINK ${root}/${layer})
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${layer} ${root}/${layer} SYMBOLIC)
  endif()
  target_include_directories(${target} PUBLIC ${root})
  target_link_libraries(${target} PRIVATE chaosplane_warnings)
endfunction()
