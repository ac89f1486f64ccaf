# Turns every resources/*.xpm into one C++ source holding the table of the
# embedded pictures, {name, XPM text}, the name being the file's name without
# its extension (PHASE1, MAINICON, MOON).
#
# cmake -DPICTURE_DIR=<folder of the .xpm files> -DOUTPUT=<file.cpp> -P embed_pictures.cmake

if(NOT PICTURE_DIR OR NOT OUTPUT)
  message(FATAL_ERROR "embed_pictures.cmake needs PICTURE_DIR and OUTPUT")
endif()

file(GLOB pictures "${PICTURE_DIR}/*.xpm")
list(SORT pictures)
if(NOT pictures)
  message(FATAL_ERROR "no .xpm files in ${PICTURE_DIR}")
endif()

set(text "// Generated from the pictures in resources/ by embed_pictures.cmake; do not edit.\n")
string(APPEND text "#include <cstddef>\n\nnamespace platform {\n\n")
string(APPEND text "// {name, XPM text} of every embedded picture, by file name.\n")
string(APPEND text "extern const char* const EmbeddedPictures[][2];\n")
string(APPEND text "extern const std::size_t EmbeddedPictureCount;\n\n")
string(APPEND text "const char* const EmbeddedPictures[][2] = {\n")
set(count 0)
foreach(picture IN LISTS pictures)
  get_filename_component(name "${picture}" NAME_WE)
  if(NOT name MATCHES "^[A-Za-z_][A-Za-z0-9_]*$")
    message(FATAL_ERROR "${picture}: a picture's name is letters, digits and '_'")
  endif()
  file(READ "${picture}" content)
  string(FIND "${content}" ")xpm\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "${picture} holds the text )xpm\" that ends the embedded string")
  endif()
  string(APPEND text "    {\"${name}\", R\"xpm(${content})xpm\"},\n")
  math(EXPR count "${count} + 1")
endforeach()
string(APPEND text "};\n\nconst std::size_t EmbeddedPictureCount = ${count};\n\n}  // namespace platform\n")

file(WRITE "${OUTPUT}" "${text}")
