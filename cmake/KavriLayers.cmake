# Each layer of the app and each shared library in common/ is one target, and its headers are
# reached as "<folder>/<name>.h" only by the target itself and by what links it: every such target
# gets an include root of its own in the build tree, holding nothing but a link to its folder.
# Including a header of a target that is not linked then fails to compile.
function(kavri_own_include_root target base folder)
  set(root "${CMAKE_BINARY_DIR}/layers/${target}")
  get_filename_component(parent "${root}/${folder}" DIRECTORY)
  file(MAKE_DIRECTORY "${parent}")
  if(NOT IS_SYMLINK "${root}/${folder}")
    file(CREATE_LINK "${PROJECT_SOURCE_DIR}/${base}/${folder}" "${root}/${folder}" SYMBOLIC)
  endif()
  target_include_directories(${target} PUBLIC "${root}")
endfunction()

# A layer of the app, its folder under app/.
function(kavri_layer_headers target folder)
  kavri_own_include_root(${target} app ${folder})
endfunction()

# A shared library, its folder under common/.
function(kavri_common_headers target folder)
  kavri_own_include_root(${target} common ${folder})
endfunction()
