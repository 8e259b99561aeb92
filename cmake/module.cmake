# valdrix_module(<name> [PUBLIC <targets>...] [PRIVATE <targets>...] [SOURCES <files>...])
#
# One subsystem: the library valdrix_<name> (alias valdrix::<name>) made of every .cpp of its
# folder under src/, plus generated SOURCES. Its headers are included as "<name>/file.hpp".
# PUBLIC lists what its headers need, PRIVATE what only its sources do.
function(valdrix_module name)
  cmake_parse_arguments(M "" "" "PUBLIC;PRIVATE;SOURCES" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(valdrix_${name} ${sources} ${M_SOURCES})
  add_library(valdrix::${name} ALIAS valdrix_${name})
  target_include_directories(valdrix_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(valdrix_${name} PUBLIC ${M_PUBLIC} PRIVATE valdrix::warnings ${M_PRIVATE})
endfunction()

# valdrix_test_suite(<name> [LINK <targets>...] [LOCKS <resources>...])
#
# The test program <name> from every *_test.cpp of the calling tests folder, discovered by CTest.
# LOCKS names the fixed resources (push ports) its tests share with other suites: CTest runs the
# suites holding one lock one at a time.
function(valdrix_test_suite name)
  cmake_parse_arguments(T "" "" "LINK;LOCKS;SOURCES" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  add_executable(${name} ${sources} ${T_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${T_LINK} valdrix::warnings GTest::gtest_main)
  if(T_LOCKS)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 30 PROPERTIES RESOURCE_LOCK "${T_LOCKS}")
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 30)
  endif()
endfunction()
