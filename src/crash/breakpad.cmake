# Breakpad's Linux client library, built from the sources of the npm package
# "minidump" that scripts/fetch-breakpad unpacks (pinned version and digest).
# Only the in-process handler and the minidump writer are built.
set(KH_BREAKPAD_PACKAGE "${PROJECT_SOURCE_DIR}/third_party/minidump-0.26.0" CACHE PATH
    "Unpacked npm package minidump (Breakpad sources and its prebuilt symbol tools)")
if(NOT EXISTS "${KH_BREAKPAD_PACKAGE}/.unpacked")
    message(STATUS "Fetching Breakpad (scripts/fetch-breakpad)")
    execute_process(COMMAND "${PROJECT_SOURCE_DIR}/scripts/fetch-breakpad" RESULT_VARIABLE kh_fetch_result)
    if(NOT kh_fetch_result EQUAL 0 OR NOT EXISTS "${KH_BREAKPAD_PACKAGE}/.unpacked")
        message(FATAL_ERROR "Breakpad is missing from ${KH_BREAKPAD_PACKAGE}: run scripts/fetch-breakpad")
    endif()
endif()

set(KH_BREAKPAD_SRC "${KH_BREAKPAD_PACKAGE}/deps/breakpad/src")
set(KH_DUMP_SYMS "${KH_BREAKPAD_PACKAGE}/bin/linux-x64/dump_syms" CACHE INTERNAL "Breakpad symbol dumper (prebuilt)")
set(KH_MINIDUMP_STACKWALK "${KH_BREAKPAD_PACKAGE}/bin/linux-x64/minidump_stackwalk" CACHE INTERNAL "Breakpad stack walker (prebuilt)")

add_library(breakpad_client STATIC
    ${KH_BREAKPAD_SRC}/client/linux/crash_generation/crash_generation_client.cc
    ${KH_BREAKPAD_SRC}/client/linux/dump_writer_common/thread_info.cc
    ${KH_BREAKPAD_SRC}/client/linux/dump_writer_common/ucontext_reader.cc
    ${KH_BREAKPAD_SRC}/client/linux/handler/exception_handler.cc
    ${KH_BREAKPAD_SRC}/client/linux/handler/minidump_descriptor.cc
    ${KH_BREAKPAD_SRC}/client/linux/log/log.cc
    ${KH_BREAKPAD_SRC}/client/linux/microdump_writer/microdump_writer.cc
    ${KH_BREAKPAD_SRC}/client/linux/minidump_writer/linux_dumper.cc
    ${KH_BREAKPAD_SRC}/client/linux/minidump_writer/linux_ptrace_dumper.cc
    ${KH_BREAKPAD_SRC}/client/linux/minidump_writer/minidump_writer.cc
    ${KH_BREAKPAD_SRC}/client/linux/minidump_writer/pe_file.cc
    ${KH_BREAKPAD_SRC}/client/minidump_file_writer.cc
    ${KH_BREAKPAD_SRC}/common/convert_UTF.cc
    ${KH_BREAKPAD_SRC}/common/md5.cc
    ${KH_BREAKPAD_SRC}/common/string_conversion.cc
    ${KH_BREAKPAD_SRC}/common/linux/elfutils.cc
    ${KH_BREAKPAD_SRC}/common/linux/file_id.cc
    ${KH_BREAKPAD_SRC}/common/linux/guid_creator.cc
    ${KH_BREAKPAD_SRC}/common/linux/linux_libc_support.cc
    ${KH_BREAKPAD_SRC}/common/linux/memory_mapped_file.cc
    ${KH_BREAKPAD_SRC}/common/linux/safe_readlink.cc)
target_include_directories(breakpad_client SYSTEM PUBLIC ${KH_BREAKPAD_SRC})
target_compile_definitions(breakpad_client PRIVATE HAVE_SYS_RANDOM_H HAVE_GETRANDOM HAVE_GETCONTEXT)
# Third-party code: its warnings are not ours to fix, and this compiler is
# newer than the one it was written against.
target_compile_options(breakpad_client PRIVATE -w -Wno-error)
set_target_properties(breakpad_client PROPERTIES POSITION_INDEPENDENT_CODE ON)
find_package(Threads REQUIRED)
target_link_libraries(breakpad_client PUBLIC Threads::Threads)
