# velli_add_layer(<target> <dir> [DEPS ...]): one static library per floor, built from every .cpp under <dir>.
# Headers are included from the source root ("framework/nodes/VKSprite.h").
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

# velli_add_minigame(<folder>): the scene library game_minigames_<folder> from game/minigames/<folder>/, on the
# main map's floor; velli and the registry check link every one of them (velli_link_scene_libraries).
function(velli_add_minigame folder)
    velli_add_layer(game_minigames_${folder} game/minigames/${folder} DEPS game_mainmap)
    set_property(GLOBAL APPEND PROPERTY VELLI_MINIGAME_LIBRARIES game_minigames_${folder})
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

# velli_link_scene_libraries(<target> [<library>...]): links the game's scene libraries, then the given ones,
# each as a whole archive. A scene registers itself from a file-scope object that nothing references, which a
# plain static link would drop. Upper floors come first, so that each one's dependencies follow it within the
# one whole-archive group; the mini-games (velli_add_minigame) go in front of
# game_mainmap. Libraries without sources
# (interface targets) are linked plainly.
function(velli_link_scene_libraries target)
    set(whole)
    get_property(minigames GLOBAL PROPERTY VELLI_MINIGAME_LIBRARIES)
    foreach(library ${ARGN} ${minigames} game_mainmap game_core)
        get_target_property(type ${library} TYPE)
        if(type STREQUAL "STATIC_LIBRARY")
            list(APPEND whole ${library})
            # A floor above links this one plainly; the override keeps the one whole-archive link.
            set_property(TARGET ${target} PROPERTY LINK_LIBRARY_OVERRIDE_${library} WHOLE_ARCHIVE)
        else()
            target_link_libraries(${target} PRIVATE ${library})
        endif()
    endforeach()
    if(whole)
        string(REPLACE ";" "," whole "${whole}")
        target_link_libraries(${target} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${whole}>")
    endif()
endfunction()
