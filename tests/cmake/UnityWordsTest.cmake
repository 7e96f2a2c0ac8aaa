# The words that keep files of a combined batch apart: those of a file's
# code, and none of its comments, literals or members' names.
# Run as cmake -DROOT=<checkout> -P UnityWordsTest.cmake.
include(${ROOT}/cmake/UnitySources.cmake)

set(failures 0)
function(expect file present absent)
  vorlane_unity_words(${CMAKE_CURRENT_LIST_DIR}/${file} words)
  foreach(word IN LISTS present)
    string(FIND "${words}" ";${word};" at)
    if(at EQUAL -1)
      message(SEND_ERROR "${file}: \"${word}\" is code but was not read")
    endif()
  endforeach()
  foreach(word IN LISTS absent)
    string(FIND "${words}" ";${word};" at)
    if(NOT at EQUAL -1)
      message(SEND_ERROR "${file}: \"${word}\" is no use of a name but was read")
    endif()
  endforeach()
endfunction()

# Code after a literal that holds "//", a quote or an escaped quote is read,
# as are a template member (a namespace's template may decide how it
# parses), a trailing return type, a fold's operand and a member written
# after a space.
expect(unity_words_sample.cpp.txt
  "after_block;after_url;after_quote;after_escape;after_separators;after_raw;after_escaped_quote;object;pointer;template_member;template_arrow;trailing_type;fold_use;spaced_member"
  "word_in_comment;word_in_block;more_of_block;host;path;word_in_raw;quoted;word_in_string;member_name;arrow_member;member_chain;last_link;read_in_include")
# A raw string of a delimiter of its own keeps its words; comments still go.
expect(unity_words_delimited.cpp.txt "word_in_delimited;after_raw" "word_in_comment")
