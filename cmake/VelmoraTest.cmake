# velmora_add_test(NAME <name> SOURCES <files...> LIBS <targets...>
#                  [PLATFORM offscreen|xcb] [TIMEOUT <s>] [LABELS <labels...>] [COMMAND_PREFIX <argv...>])
# Every test gets its own HOME and XDG folders under the build tree, so no test ever reads
# or writes the real user's settings, keyring or key file.
function(velmora_add_test)
    cmake_parse_arguments(T "" "NAME;PLATFORM;TIMEOUT" "SOURCES;LIBS;LABELS;COMMAND_PREFIX" ${ARGN})
    add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE Qt6::Test velmora_testcommon ${T_LIBS})
    set(home "${CMAKE_BINARY_DIR}/testhome/${T_NAME}")
    if(NOT T_PLATFORM)
        set(T_PLATFORM offscreen)
    endif()
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 300)
    endif()
    add_test(NAME ${T_NAME} COMMAND ${T_COMMAND_PREFIX} $<TARGET_FILE:${T_NAME}>)
    set(env
        "HOME=${home}"
        "XDG_CONFIG_HOME=${home}/.config"
        "XDG_DATA_HOME=${home}/.local/share"
        "XDG_CACHE_HOME=${home}/.cache"
        "XDG_RUNTIME_DIR=${home}/runtime"
        "VELMORA_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
        "VELMORA_BINARY_DIR=${CMAKE_BINARY_DIR}"
        "QTWEBENGINE_DISABLE_SANDBOX=1"
        "QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu"
        "QT_LOGGING_RULES=qt.webenginecontext.debug=false")
    if(NOT T_PLATFORM STREQUAL "xcb")
        list(APPEND env "QT_QPA_PLATFORM=${T_PLATFORM}")
    endif()
    set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT "${env}" TIMEOUT ${T_TIMEOUT}
                         LABELS "${T_LABELS}")
    file(MAKE_DIRECTORY "${home}/.config" "${home}/runtime")
    file(CHMOD "${home}/runtime" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
endfunction()
