# Build speed on small machines: shared precompiled headers, unity batches, a faster linker.
# spokes_speed_up_targets() at the end of the top CMakeLists applies them to every target.

option(SPOKES_PCH "Precompile the heavy third-party headers (JSON, GLM, GoogleTest)" ON)
option(SPOKES_UNITY "Compile each target's files in batches" ON)
set(SPOKES_UNITY_BATCH 8 CACHE STRING "files per unity batch")
# Files that do not build beside the others of their target: file-local names that clash with
# another file's (anonymous namespaces, statics), or a warning only a batch raises. A new clash
# shows as a redefinition error in a Unity/unity_N_cxx.cxx; rename, or add the file here.
set(SPOKES_UNITY_SKIP
  src/platform/core/Log.cpp                 # State()
  src/platform/core/Prefs.cpp               # kTag
  src/platform/services/EventUploader.cpp   # kTag
  src/platform/services/EventStore.cpp      # kTag
  src/platform/core/DataDir.cpp             # kTag
  src/ads/AdsManager.cpp                    # -Wsubobject-linkage on a routine's lambda
  src/ads/MaxAdNetwork.cpp                  # Subscribe()
  src/platform/services/GameAnalytics.cpp   # g_initialized
  src/platform/render/RenderSettings.cpp    # State, S()
  src/sound/SoundsController.cpp            # g_instance
  src/rider/StuntController.cpp             # gInstance
  src/sound/clips/SoundRecipes.cpp          # kTwoPi
  authoring/PlayerRig.cpp                   # Layer()
  tests/tools/test_vector_extensions.cpp    # ExpectNear()
  tests/platform/core/test_math.cpp         # Case
  tests/platform/ui/test_pointer.cpp        # -Wsubobject-linkage on its fixture
  tests/platform/audio/test_wave_capture.cpp # kFrame
)

# ccache when present. Compiles that use a precompiled header are cached only with this
# sloppiness.
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(launcher env CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      ${CCACHE_PROGRAM})
  set(CMAKE_C_COMPILER_LAUNCHER ${launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${launcher})
endif()

# lld when present links the big debug test programs about three times faster than ld.bfd.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld SPOKES_HAVE_LLD)
if(SPOKES_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# Programs start without millions of load-time relocations (the sanitizers' data is full of
# pointers); every test case is a process of its own, so start-up adds up.
include(CheckPIESupported)
check_pie_supported(LANGUAGES CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE OFF)

if(SPOKES_PCH)
  # One header is shared by every target, so every target must compile with the same macros:
  # SDL's pkg-config adds _REENTRANT above render (glibc treats it as a no-op), so define it
  # everywhere. A header that does not fit a target is reported instead of silently skipped.
  add_compile_definitions(_REENTRANT)
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Winvalid-pch>)
endif()

# The targets carrying the shared headers; call once the imported packages are found.
function(spokes_add_pch_targets)
  if(NOT SPOKES_PCH)
    return()
  endif()
  add_library(spokes_pch OBJECT ${CMAKE_SOURCE_DIR}/cmake/SpokesPch.cpp)
  target_link_libraries(spokes_pch PRIVATE glm::glm nlohmann_json::nlohmann_json)
  target_precompile_headers(spokes_pch PRIVATE ${CMAKE_SOURCE_DIR}/cmake/SpokesPch.h)
  if(TARGET GTest::gtest)
    add_library(spokes_test_pch OBJECT ${CMAKE_SOURCE_DIR}/cmake/SpokesPch.cpp)
    target_link_libraries(spokes_test_pch PRIVATE glm::glm nlohmann_json::nlohmann_json GTest::gtest)
    target_precompile_headers(spokes_test_pch PRIVATE ${CMAKE_SOURCE_DIR}/cmake/SpokesTestPch.h)
  endif()
endfunction()

function(spokes_collect_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    spokes_collect_targets(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Precompiled headers and unity batches for every library and program of the tree.
function(spokes_speed_up_targets)
  spokes_collect_targets(${CMAKE_SOURCE_DIR} targets)
  foreach(t ${targets})
    get_target_property(type ${t} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    get_target_property(libs ${t} LINK_LIBRARIES)
    set(pch spokes_pch)
    if("GTest::gtest" IN_LIST libs)
      set(pch spokes_test_pch)
    endif()
    get_target_property(srcs ${t} SOURCES)
    get_target_property(dir ${t} SOURCE_DIR)
    list(LENGTH srcs count)
    if(SPOKES_PCH)
      target_precompile_headers(${t} REUSE_FROM ${pch})
    endif()
    if(SPOKES_UNITY AND count GREATER 1)
      set_target_properties(${t} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${SPOKES_UNITY_BATCH})
    endif()
    foreach(src ${srcs})
      cmake_path(ABSOLUTE_PATH src BASE_DIRECTORY ${dir} OUTPUT_VARIABLE abs)
      # A file with its own options (say -O2) cannot use the shared header.
      get_source_file_property(opts ${abs} TARGET_DIRECTORY ${t} COMPILE_OPTIONS)
      if(SPOKES_PCH AND opts)
        set_source_files_properties(${abs} TARGET_DIRECTORY ${t} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
      endif()
      if(NOT SPOKES_UNITY OR count LESS_EQUAL 1 OR NOT abs MATCHES "\\.(cpp|cc|cxx)$")
        continue()
      endif()
      # A file compiling a single-header library's implementation builds on its own: in a batch,
      # a neighbour's earlier plain include of that header would leave the implementation out.
      file(STRINGS ${abs} impl REGEX "^[ \t]*#[ \t]*define[ \t]+[A-Z0-9_]+_IMPLEMENTATION")
      cmake_path(RELATIVE_PATH abs BASE_DIRECTORY ${CMAKE_SOURCE_DIR} OUTPUT_VARIABLE rel)
      if(impl OR rel IN_LIST SPOKES_UNITY_SKIP)
        set_source_files_properties(${abs} TARGET_DIRECTORY ${t} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endforeach()
  endforeach()
endfunction()
