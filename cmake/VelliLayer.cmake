# velli_add_layer(<target> <dir> [DEPS ...]): one static library per floor, built from every .cpp under <dir>.
# Headers are included from the source root ("framework/VKSprite.h").
function(velli_add_layer target dir)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
    if(NOT sources)
        add_library(${target} INTERFACE)
        target_link_libraries(${target} INTERFACE ${ARG_DEPS})
        return()
    endif()
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
endfunction()

# velli_add_tests(<target> <dir> [DEPS ...]): one Google Test program from every *_test.cpp under tests/<dir>.
function(velli_add_tests target dir)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${dir}/*_test.cpp)
    if(NOT sources)
        return()
    endif()
    add_executable(${target} ${sources})
    target_link_libraries(${target} PRIVATE ${ARG_DEPS} velli_testing GTest::gtest GTest::gtest_main)
    target_compile_definitions(${target} PRIVATE VELLI_TEST_DATA="${CMAKE_SOURCE_DIR}/tests"
        VELLI_ASSETS="${CMAKE_SOURCE_DIR}/assets")
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
endfunction()
