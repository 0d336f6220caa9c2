# cmake -DINPUT=<file> -DOUTPUT=<file.cpp> -DNAME=<symbol> -P ZovEmbedFile.cmake
# writes the file's bytes as "const unsigned char NAME[]" and "const int NAMESize".
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
file(WRITE "${OUTPUT}.tmp" "// Generated from ${INPUT}; do not edit.\nextern const unsigned char ${NAME}[];\nextern const int ${NAME}Size;\nconst unsigned char ${NAME}[] = {\n${bytes}0x00 };\nconst int ${NAME}Size = ${size};\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
