# A folder of COM links in which every COM number leads nowhere: tests see none of the machine's
# serial ports unless they link their own.
set(VAXO_TEST_SERIAL_DIR ${CMAKE_BINARY_DIR}/testwork/no-serial-ports)
if(NOT IS_SYMLINK ${VAXO_TEST_SERIAL_DIR}/COM255)
  file(MAKE_DIRECTORY ${VAXO_TEST_SERIAL_DIR})
  foreach(n RANGE 1 255)
    file(CREATE_LINK ${VAXO_TEST_SERIAL_DIR}/none ${VAXO_TEST_SERIAL_DIR}/COM${n} SYMBOLIC)
  endforeach()
endif()

# vaxo_add_gtest(<name> LABEL <unit|gui|integration> SOURCES ... LIBS ... [ENV k=v ...])
# Builds one GoogleTest executable and registers it with CTest. Every test gets a private
# profile file and runtime folder so tests never touch the user's settings or each other.
function(vaxo_add_gtest name)
  cmake_parse_arguments(T "" "LABEL;TIMEOUT" "SOURCES;LIBS;ENV" ${ARGN})
  if(NOT T_LABEL)
    set(T_LABEL unit)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  add_executable(${name} ${T_SOURCES} ${VAXO_SOURCE_ROOT}/cmake/testsupport/TestEnvironmentGuard.cpp)
  if(NOT VAXO_TESTS)
    # Declared (folders may still set its properties) but never built or registered.
    set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
    target_link_libraries(${name} PRIVATE ${T_LIBS})
    return()
  endif()
  target_link_libraries(${name} PRIVATE ${T_LIBS} vaxotest GTest::gtest GTest::gtest_main)
  set_property(GLOBAL APPEND PROPERTY VAXO_TEST_TARGETS ${name})
  set(work ${CMAKE_BINARY_DIR}/testwork/${name})
  file(MAKE_DIRECTORY ${work}/runtime ${work}/config ${work}/data)
  # Qt and the lock files expect a private runtime folder.
  file(CHMOD ${work}/runtime DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  add_test(NAME ${name} COMMAND ${name})
  set(env
    "VAXO_PROFILE=${work}/config/Vaxo.ini"
    "XDG_RUNTIME_DIR=${work}/runtime"
    "XDG_CONFIG_HOME=${work}/config"
    "XDG_DATA_HOME=${work}/data"
    "XDG_STATE_HOME=${work}/data"
    "VAXO_NONINTERACTIVE=1"
    "VAXO_PLUGIN_PATH=${VAXO_PLUGIN_DIR}"
    "VAXO_TEST_WORK=${work}"
    "VAXO_BIN_DIR=${CMAKE_BINARY_DIR}/bin"
    "VAXO_SERIAL_DIR=${VAXO_TEST_SERIAL_DIR}"
    "QT_QPA_PLATFORM=offscreen"
    ${VAXO_SANITIZER_ENV}
    ${T_ENV})
  set_tests_properties(${name} PROPERTIES LABELS ${T_LABEL} TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "${env}" WORKING_DIRECTORY ${work})
endfunction()

# vaxo_add_plugin(<name> SOURCES ... LIBS ...): a loadable module in the plug-in folder.
function(vaxo_add_plugin name)
  cmake_parse_arguments(P "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} MODULE ${P_SOURCES})
  set_property(GLOBAL APPEND PROPERTY VAXO_PLUGIN_TARGETS ${name})
  target_link_libraries(${name} PRIVATE ${P_LIBS})
  set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${VAXO_PLUGIN_DIR}
    CXX_VISIBILITY_PRESET default)
endfunction()

# vaxo_add_bench(<name> SOURCES ... LIBS ...): a Google Benchmark executable (built when available).
function(vaxo_add_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT VAXO_BENCH)
    return()
  endif()
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()

# vaxo_glob_tests(<prefix> <folder> LIBS ...): every <folder>/*_test.cpp becomes one test executable
# <prefix>_<stem>. Files ending in _gui_test.cpp get the label "gui", _it_test.cpp "integration",
# the rest "unit". Shared fixtures in <folder>/*.cpp without the _test suffix are linked into each.
function(vaxo_glob_tests prefix folder)
  cmake_parse_arguments(G "" "" "LIBS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${folder}/*_test.cpp)
  file(GLOB all CONFIGURE_DEPENDS ${folder}/*.cpp ${folder}/*.h)
  set(fixtures ${all})
  if(tests)
    list(REMOVE_ITEM fixtures ${tests})
  endif()
  foreach(src IN LISTS tests)
    get_filename_component(stem ${src} NAME_WE)
    set(label unit)
    if(stem MATCHES "_gui_test$")
      set(label gui)
    elseif(stem MATCHES "_it_test$")
      set(label integration)
    endif()
    vaxo_add_gtest(${prefix}_${stem} LABEL ${label} SOURCES ${src} ${fixtures} LIBS ${G_LIBS})
  endforeach()
endfunction()

# vaxo_glob_library(<name> LIBS ...): a shared library from every *.cpp/*.h of the current folder;
# tests/*_test.cpp become test executables linked against it.
function(vaxo_glob_library name)
  cmake_parse_arguments(L "" "" "LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  file(GLOB cpps CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT cpps)
    return()
  endif()
  add_library(${name} SHARED ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${L_LIBS})
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/tests)
    vaxo_glob_tests(${name} ${CMAKE_CURRENT_SOURCE_DIR}/tests LIBS ${name} Qt6::Test)
  endif()
endfunction()
