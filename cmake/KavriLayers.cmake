# Each layer of the app is one target, and its headers are reached as "<folder>/<name>.h" only
# by the layer itself and by what links it: every layer gets an include root of its own in the
# build tree, holding nothing but a link to its folder. Including a header of a layer that is not
# linked then fails to compile.
function(kavri_layer_headers target folder)
  set(root "${CMAKE_BINARY_DIR}/layers/${target}")
  get_filename_component(parent "${root}/${folder}" DIRECTORY)
  file(MAKE_DIRECTORY "${parent}")
  if(NOT IS_SYMLINK "${root}/${folder}")
    file(CREATE_LINK "${PROJECT_SOURCE_DIR}/app/${folder}" "${root}/${folder}" SYMBOLIC)
  endif()
  target_include_directories(${target} PUBLIC "${root}")
endfunction()
