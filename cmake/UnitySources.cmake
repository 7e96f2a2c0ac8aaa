# Combined sources: a target's .cpp files compiled a batch to one object.
#
# A batch parses the headers its files share once, and emits the inline
# functions and templates they use once, instead of once a file. The
# combined files include their members by paths relative to themselves, so
# two checkouts of the same sources at different paths compile the same
# text and share the compiler cache. Files sit in a batch with their
# neighbours of the same folder, in name order, so that adding or changing
# a file recompiles only its folder's batches.
#
# A file never shares a batch with another whose code uses a name it
# declares at file scope (read from its unindented declaration lines:
# helpers in unnamed namespaces, statics, types, macros, and as well its
# public functions), so that no file sees another's helpers in place of
# the names it means. Comments and literals use no name, nor does a
# member's name written after "." or "->": it is looked up in its class.
#
# Files with options of their own (COMPILE_OPTIONS on the source), files
# outside the checkout or generated into the build, and a library's or
# tool's files that open a namespace for the rest of themselves are
# compiled alone.

set(VORLANE_UNITY_BATCH 10 CACHE STRING "Sources in a combined batch")

# vorlane_unity_words(<file> <out>): the words of the file's code, as
# ";word;word;...;". Comments, string and character literals are read past
# from left to right, each opening where the one before it closed; a file
# with a raw string of a delimiter of its own (which would need one matched
# with it) keeps its literals.
function(vorlane_unity_words file out)
  file(READ ${file} text)
  if(text MATCHES "R\"[^\"( \n]+\\(")
    string(REGEX REPLACE "//[^\n]*" " " text "${text}")
  else()
    string(REGEX REPLACE
      "//[^\n]*|/\\*([^*]|\\*+[^*/])*\\*+/|R\"\\(([^)]|\\)+[^)\"])*\\)+\"|\"(\\\\.|[^\"\\\\\n])*\"|'(\\\\[0-9A-Fa-fxuU]+|\\\\.|[^'\\\\\n])'"
      " " text "${text}")
  endif()
  # A member's name, written straight after "." or "->", is looked up in
  # its object's class and in no namespace, unless "<" follows it, where
  # a namespace's template of that name may decide how it parses. "..."
  # is no member access, nor "->" with a space, which may open a trailing
  # return type.
  string(REPLACE "..." " " text "${text}")
  string(REGEX REPLACE "([.]|->)([A-Za-z_][A-Za-z_0-9]*[ \t\n]*<)" " \\2" text "${text}")
  string(REGEX REPLACE "(->|[.])[A-Za-z_][A-Za-z_0-9]*" " " text "${text}")
  string(REGEX MATCHALL "[A-Za-z_][A-Za-z_0-9]*" words "${text}")
  list(REMOVE_DUPLICATES words)
  string(JOIN ";" words ${words})
  set(${out} ";${words};" PARENT_SCOPE)
endfunction()

# vorlane_unity(<target>): called at the end of the folder that made the
# target (the libraries' and test programs' helpers defer it there), once
# the sources' own options are set.
function(vorlane_unity target)
  if(VORLANE_PCH)
    vorlane_precompile(${target})
  endif()
  if(NOT VORLANE_UNITY)
    return()
  endif()
  set(ARG_BATCH ${VORLANE_UNITY_BATCH})
  get_target_property(sources ${target} SOURCES)
  set(combined "")
  foreach(src IN LISTS sources)
    if(NOT src MATCHES "\\.cpp$" OR NOT IS_ABSOLUTE "${src}")
      continue()
    endif()
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${src})
    if(rel MATCHES "^\\.\\./")
      continue()
    endif()
    string(FIND "${src}" "${PROJECT_BINARY_DIR}/" in_build)
    if(in_build EQUAL 0)
      continue()
    endif()
    get_source_file_property(own_options ${src} COMPILE_OPTIONS)
    if(own_options)
      continue()
    endif()
    # A library's or tool's file that opens a namespace for the rest of
    # itself is compiled alone: the names it brings in must not change what
    # another file's calls resolve to. (The test programs' files share the
    # namespaces they open.)
    if(rel MATCHES "^(src|tools)/")
      file(STRINGS ${src} opens REGEX "^using namespace ")
      if(opens)
        continue()
      endif()
    endif()
    # The X headers define macros (Window, None, Status...) that would
    # change the files after them.
    file(STRINGS ${src} x11 REGEX "^#include <X11/")
    if(x11)
      continue()
    endif()
    list(APPEND combined ${src})
  endforeach()
  list(SORT combined)

  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_unity)

  # The names each file declares at file scope.
  foreach(src IN LISTS combined)
    set(names "")
    file(STRINGS ${src} lines REGEX "^[A-Za-z_#:]")
    foreach(line IN LISTS lines)
      if(line MATCHES "^# *define +([A-Za-z_][A-Za-z_0-9]*)")
        list(APPEND names ${CMAKE_MATCH_1})
        continue()
      endif()
      if(line MATCHES "^(#|namespace|extern|template|using namespace|static_assert|TEST)")
        continue()
      endif()
      if(line MATCHES "^(struct|class|union|enum class|enum) +([A-Za-z_][A-Za-z_0-9]*)")
        list(APPEND names ${CMAKE_MATCH_2})
      elseif(line MATCHES "^using +([A-Za-z_][A-Za-z_0-9]*) *=")
        list(APPEND names ${CMAKE_MATCH_1})
      elseif(line MATCHES "^[^(=[{;]*[(=[{;]")
        # The declared name is the last word before the first bracket or
        # initialiser; a qualified one (a member's definition) is none.
        if(CMAKE_MATCH_0 MATCHES "[ *&]([A-Za-z_][A-Za-z_0-9]*) *[(=[{;]$")
          list(APPEND names ${CMAKE_MATCH_1})
        endif()
      endif()
    endforeach()
    list(REMOVE_DUPLICATES names)
    string(MAKE_C_IDENTIFIER "${src}" key)
    set(names_${key} ${names})
    vorlane_unity_words(${src} words_${key})
  endforeach()

  # The batches of a folder depend on its own files alone. Folders of fewer
  # than half a batch are pooled, in name order, into batches of their own.
  set(folders "")
  foreach(src IN LISTS combined)
    get_filename_component(folder ${src} DIRECTORY)
    string(MAKE_C_IDENTIFIER "${folder}" key)
    if(NOT DEFINED files_${key})
      list(APPEND folders ${folder})
      set(files_${key} "")
    endif()
    list(APPEND files_${key} ${src})
  endforeach()
  math(EXPR half "(${ARG_BATCH} + 1) / 2")
  set(groups "")
  set(pool "")
  foreach(folder IN LISTS folders)
    string(MAKE_C_IDENTIFIER "${folder}" key)
    list(LENGTH files_${key} n)
    if(n LESS half)
      list(APPEND pool ${files_${key}})
    else()
      list(APPEND groups ${key})
    endif()
  endforeach()
  if(pool)
    set(files_vorlane_pool ${pool})
    list(APPEND groups vorlane_pool)
  endif()

  set(index 0)
  set(outputs "")
  foreach(group IN LISTS groups)
    # A group of n files fills ceil(n / batch) batches of about equal size,
    # each file the first one that has room and none of its names, or a
    # new one.
    list(LENGTH files_${group} n)
    math(EXPR parts "(${n} + ${ARG_BATCH} - 1) / ${ARG_BATCH}")
    math(EXPR room "(${n} + ${parts} - 1) / ${parts}")
    set(opened 0)
    foreach(src IN LISTS files_${group})
      string(MAKE_C_IDENTIFIER "${src}" key)
      set(placed -1)
      set(b 0)
      while(b LESS opened AND placed EQUAL -1)
        list(LENGTH batch_files_${b} held)
        if(held LESS room)
          # A clash: a name one declares is a word of the other's code.
          set(clash OFF)
          foreach(name IN LISTS names_${key})
            string(FIND "${batch_words_${b}}" ";${name};" at)
            if(NOT at EQUAL -1)
              set(clash ON)
              break()
            endif()
          endforeach()
          if(NOT clash)
            foreach(name IN LISTS batch_names_${b})
              string(FIND "${words_${key}}" ";${name};" at)
              if(NOT at EQUAL -1)
                set(clash ON)
                break()
              endif()
            endforeach()
          endif()
          if(NOT clash)
            set(placed ${b})
          endif()
        endif()
        math(EXPR b "${b} + 1")
      endwhile()
      if(placed EQUAL -1)
        set(placed ${opened})
        set(batch_files_${placed} "")
        set(batch_names_${placed} "")
        set(batch_words_${placed} "")
        math(EXPR opened "${opened} + 1")
      endif()
      list(APPEND batch_files_${placed} ${src})
      list(APPEND batch_names_${placed} ${names_${key}})
      string(APPEND batch_words_${placed} "${words_${key}}")
    endforeach()
    set(b 0)
    while(b LESS opened)
      set(out ${dir}/${target}_${index}.cpp)
      set(content "// Generated by the build: a batch of ${target}'s sources.\n")
      foreach(member IN LISTS batch_files_${b})
        file(RELATIVE_PATH member_rel ${dir} ${member})
        string(APPEND content "#include \"${member_rel}\"\n")
      endforeach()
      # Written only when it changes, so that a new configure does not
      # recompile the batches.
      file(CONFIGURE OUTPUT ${out} CONTENT "${content}" @ONLY)
      list(APPEND outputs ${out})
      math(EXPR index "${index} + 1")
      math(EXPR b "${b} + 1")
    endwhile()
  endforeach()

  # Batches of an earlier configure that are no longer made.
  file(GLOB earlier ${dir}/*.cpp)
  foreach(stale IN LISTS earlier)
    if(NOT stale IN_LIST outputs)
      file(REMOVE ${stale})
    endif()
  endforeach()

  if(combined)
    set_source_files_properties(${combined} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
    target_sources(${target} PRIVATE ${outputs})
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      # GCC takes a class defined outside the main file for one in a header,
      # and warns of its members of file-local types; in a batch no member
      # file is the main file.
      set_source_files_properties(${outputs} TARGET_DIRECTORY ${target} PROPERTIES COMPILE_OPTIONS -Wno-subobject-linkage)
    endif()
  endif()
endfunction()

# The standard headers nearly every file includes, and a test program's
# GoogleTest, parsed once for the target instead of once a file. Only
# headers from outside the checkout: their precompiled form is the same in
# every checkout, so the compiler cache serves any of them.
function(vorlane_precompile target)
  set(headers <algorithm> <array> <atomic> <cmath> <cstdint> <cstring> <deque> <functional>
              <iterator> <limits> <list> <map> <memory> <mutex> <optional> <set> <string>
              <string_view> <tuple> <unordered_map> <utility> <vector>)
  get_target_property(linked ${target} LINK_LIBRARIES)
  if("GTest::gtest" IN_LIST linked)
    list(APPEND headers <gtest/gtest.h> <gmock/gmock.h>)
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
  # Files with options of their own would need a precompiled form of their own.
  get_target_property(sources ${target} SOURCES)
  foreach(src IN LISTS sources)
    get_source_file_property(own_options ${src} COMPILE_OPTIONS)
    if(own_options)
      set_source_files_properties(${src} TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endif()
  endforeach()
endfunction()
