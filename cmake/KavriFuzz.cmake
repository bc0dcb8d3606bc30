# libFuzzer targets (fuzz preset, clang). Each target is listed in fuzz_targets.tsv in the build
# folder, which tools/fuzz reads to run them all.
#
# kavri_add_fuzz_target(<name>
#     SOURCES <harness and the parser sources under test>
#     [LIBRARIES <what the code under test links>]
#     [INCLUDES <extra include folders>]
#     SEEDS <folder of seed files> | SEED_GENERATOR <target that writes the seeds into its argument>)
#
# The parser sources go into SOURCES rather than arriving through their library: the whole target
# is then compiled with coverage feedback and the sanitizers, while the libraries' coroutine code
# (which clang 14 cannot instrument for coverage) stays out of it.
set(KAVRI_FUZZ_FLAGS -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
set(KAVRI_FUZZ_REGISTRY "${CMAKE_BINARY_DIR}/fuzz_targets.tsv")
set_property(GLOBAL PROPERTY KAVRI_FUZZ_TARGETS "")

function(kavri_add_fuzz_target name)
  cmake_parse_arguments(PARSE_ARGV 1 FUZZ "" "SEEDS;SEED_GENERATOR" "SOURCES;LIBRARIES;INCLUDES")
  if(NOT FUZZ_SOURCES OR (NOT FUZZ_SEEDS AND NOT FUZZ_SEED_GENERATOR))
    message(FATAL_ERROR "kavri_add_fuzz_target(${name}) needs SOURCES and SEEDS or SEED_GENERATOR")
  endif()
  add_executable(${name} ${FUZZ_SOURCES})
  kavri_target_defaults(${name})
  target_compile_options(${name} PRIVATE ${KAVRI_FUZZ_FLAGS})
  target_link_options(${name} PRIVATE ${KAVRI_FUZZ_FLAGS})
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/common/fuzz" ${FUZZ_INCLUDES})
  target_link_libraries(${name} PRIVATE ${FUZZ_LIBRARIES})
  if(FUZZ_SEED_GENERATOR)
    set(seeds "generator\t$<TARGET_FILE:${FUZZ_SEED_GENERATOR}>\t${FUZZ_SEED_GENERATOR}")
  else()
    cmake_path(ABSOLUTE_PATH FUZZ_SEEDS BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}")
    set(seeds "folder\t${FUZZ_SEEDS}\t")
  endif()
  set_property(GLOBAL APPEND PROPERTY KAVRI_FUZZ_TARGETS "${name}\t$<TARGET_FILE:${name}>\t${seeds}")
endfunction()

# Writes the registry once every target is known (called at the end of the top-level list).
function(kavri_write_fuzz_registry)
  get_property(targets GLOBAL PROPERTY KAVRI_FUZZ_TARGETS)
  list(JOIN targets "\n" lines)
  file(GENERATE OUTPUT "${KAVRI_FUZZ_REGISTRY}" CONTENT "${lines}\n")
endfunction()
