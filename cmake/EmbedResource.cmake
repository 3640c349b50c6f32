# Writes a C++ source holding the bytes of IN as a registered resource (see Pallomir.cmake).
file(READ ${IN} hex HEX)
string(LENGTH "${hex}" hexlen)
math(EXPR size "${hexlen} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){32})" "\\1\n" bytes "${bytes}")
file(WRITE ${OUT} "#include \"IO/TQResources.h\"\nnamespace {\nconst unsigned char kData[] = {\n${bytes}0x00};\n"
  "const Tolvark::IO::TQResourceRegistration kRegistration({\"${NAME}\", \"${TYPE}\", kData, ${size}});\n}\n")
