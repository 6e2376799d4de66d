# DOS programs: C++ and assembly compiled by the host's g++ as
# 16-bit real-mode code and linked into flat .COM images at offset 100h. Floating point is
# soft and libgcc is not linked, so any floating-point operation or other helper call
# (64-bit division, for one) fails the link.
#
# Size matters more than anything but the sampling spin (which is assembly): the code is
# optimised for size over the whole program at link time, sections nothing refers to are
# dropped, and calls pass up to three arguments in registers with the callee popping the
# rest. The assembly entry points take and pass no arguments, so the convention reaches
# only compiled code.

set(DOS_CXX_FLAGS
    -m16 -march=i386 -Oz -flto -std=c++17
    -ffreestanding -fno-exceptions -fno-rtti -fno-pic -fno-asynchronous-unwind-tables
    -fno-threadsafe-statics -fno-stack-protector -fno-unwind-tables
    -msoft-float -mno-red-zone
    -ffunction-sections -fdata-sections -fomit-frame-pointer -fno-jump-tables
    -mpreferred-stack-boundary=2 -mregparm=3 -mrtd
    -Wall -Wextra -Werror
    -I${CMAKE_SOURCE_DIR})
set(DOS_ASM_FLAGS -m16 -I${CMAKE_SOURCE_DIR})
set(DOS_LINKER_SCRIPT ${CMAKE_SOURCE_DIR}/dos/com.ld)

# add_dos_program(NAME OUTPUT [TOOL] SOURCES...): compiles each source into obj/NAME/ and
# links them into OUTPUT in this folder of the build tree. The start-up code in start.S
# comes first in every program. TOOL marks one of the project's own DOS tools: the default
# build makes it only when BUILD_TESTING is on; building its target by name always works.
# The target's property DOS_PROGRAM_FILE holds OUTPUT's full path.
function(add_dos_program name output)
    set(sources ${ARGN})
    set(in_default_build ALL)
    if(sources AND "${ARGV2}" STREQUAL "TOOL")
        list(REMOVE_AT sources 0)
        if(NOT BUILD_TESTING)
            set(in_default_build)
        endif()
    endif()
    set(objects)
    foreach(source ${sources})
        file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${source})
        string(REPLACE "/" "_" object_name ${relative})
        set(object ${CMAKE_CURRENT_BINARY_DIR}/obj/${name}/${object_name}.o)
        if(source MATCHES "\\.S$")
            set(flags ${DOS_ASM_FLAGS})
        else()
            set(flags ${DOS_CXX_FLAGS})
        endif()
        add_custom_command(OUTPUT ${object}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/obj/${name}
            COMMAND ${CMAKE_CXX_COMPILER} ${flags} -MD -MF ${object}.d -c ${source} -o ${object}
            DEPENDS ${source}
            DEPFILE ${object}.d
            COMMENT "DOS: compiling ${relative}"
            VERBATIM)
        list(APPEND objects ${object})
    endforeach()
    add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${output}
        COMMAND ${CMAKE_CXX_COMPILER} ${DOS_CXX_FLAGS} -nostdlib -nostartfiles -static
                -Wl,--gc-sections -Wl,-T,${DOS_LINKER_SCRIPT}
                -Wl,-Map,${CMAKE_CURRENT_BINARY_DIR}/${name}.map
                -o ${CMAKE_CURRENT_BINARY_DIR}/${output} ${objects}
        DEPENDS ${objects} ${DOS_LINKER_SCRIPT}
        COMMENT "DOS: linking ${output}"
        VERBATIM)
    add_custom_target(${name} ${in_default_build} DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/${output})
    set_target_properties(${name} PROPERTIES DOS_PROGRAM_FILE ${CMAKE_CURRENT_BINARY_DIR}/${output})
endfunction()


# pack_dos_program(NAME OUTPUT IMAGE_TARGET IMAGE): OUTPUT in this folder of the build tree
# is IMAGE (the .COM image that add_dos_program's IMAGE_TARGET makes in the same folder)
# compressed by com_pack behind
# the unpacking start-up code of dos/packer/unpack_stub.S, which restores the image at
# offset 100h and enters it there. Code, data and addresses of the running program are
# those of IMAGE; only the file is smaller. The target's DOS_PROGRAM_FILE is OUTPUT's path.
function(pack_dos_program name output image_target image)
    set(folder ${CMAKE_CURRENT_BINARY_DIR}/pack/${name})
    set(packer ${CMAKE_SOURCE_DIR}/dos/packer)
    add_custom_command(OUTPUT ${folder}/payload.lz ${folder}/pack_settings.inc
        COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
        COMMAND $<TARGET_FILE:com_pack> ${image} ${folder}/payload.lz ${folder}/pack_settings.inc
        DEPENDS com_pack ${image}
        COMMENT "DOS: packing ${output}"
        VERBATIM)
    add_custom_command(OUTPUT ${folder}/unpack_stub.o
        COMMAND ${CMAKE_CXX_COMPILER} ${DOS_ASM_FLAGS} -Wa,-I${folder}
                -c ${packer}/unpack_stub.S -o ${folder}/unpack_stub.o
        DEPENDS ${packer}/unpack_stub.S ${folder}/payload.lz ${folder}/pack_settings.inc
                ${CMAKE_SOURCE_DIR}/dos/bios_data_area.inc
        VERBATIM)
    add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${output}
        COMMAND ld -m elf_i386 -nostdlib -T ${packer}/packed_com.ld
                -o ${CMAKE_CURRENT_BINARY_DIR}/${output} ${folder}/unpack_stub.o
        DEPENDS ${folder}/unpack_stub.o ${packer}/packed_com.ld
        COMMENT "DOS: linking ${output}"
        VERBATIM)
    add_custom_target(${name} ALL DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/${output})
    set_target_properties(${name} PROPERTIES DOS_PROGRAM_FILE ${CMAKE_CURRENT_BINARY_DIR}/${output})
    # The image's own target makes it first; without this both targets would run its link
    # at the same time in a parallel build.
    add_dependencies(${name} ${image_target})
endfunction()
