# Writes OUT, a C++ source defining the compiled-in segmentation model
# (built-in-model-data.h) from the three files in MODEL_DIR.
function(embed_file path symbol out_var)
  file(READ "${path}" hex HEX)
  string(LENGTH "${hex}" hex_length)
  math(EXPR size "${hex_length} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," body "${hex}")
  # Break the initialiser into lines of 32 bytes.
  string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){32})" "\\1\n" body "${body}")
  set(${out_var} "alignas(16) const uint8_t ${symbol}[] = {\n${body}0};\nconst size_t ${symbol}Size = ${size};\n" PARENT_SCOPE)
endfunction()

embed_file("${MODEL_DIR}/segmenter_model.bin" kSegmenterModelBlock block)
embed_file("${MODEL_DIR}/segmenter_chars.bin" kSegmenterChars chars)
embed_file("${MODEL_DIR}/segmenter_bigrams.bin" kSegmenterBigrams bigrams)
file(WRITE "${OUT}" "// Generated from ${MODEL_DIR} by embed_model.cmake; do not edit.\n"
  "#include \"nlp/tovi/components/segmentation/mobile/built-in-model-data.h\"\n\n"
  "namespace nlp_tovi {\nnamespace mobile {\nnamespace segmenter {\n\n"
  "${block}\n${chars}\n${bigrams}\n"
  "}  // namespace segmenter\n}  // namespace mobile\n}  // namespace nlp_tovi\n")
