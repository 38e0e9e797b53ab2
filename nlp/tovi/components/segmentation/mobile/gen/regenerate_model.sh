#!/bin/sh
# Regenerates the built-in segmentation model and the held-out sets.
#
#   gen/regenerate_model.sh BUILD_DIR [WORK_DIR]
#
# Needs the Debian packages python3-numpy, python3-torch, python3-jieba,
# mecab-ipadic, hunspell-ko and hunspell-th, and the exporter built in
# BUILD_DIR (cmake --build BUILD_DIR --target export-segmenter-model).
# Seeds are fixed in the Python scripts; torch runs on 3 threads.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=$1
work=${2:-$(mktemp -d)}
/usr/bin/python3 "$here/gen/make_segmenter_data.py" "$work/data" "$here/testdata"
/usr/bin/python3 "$here/gen/train_segmenter.py" "$work/data" "$here/testdata" "$work/out"
"$build/nlp/tovi/components/segmentation/mobile/export-segmenter-model" \
  "$work/out/weights.f32" "$work/out/chars.txt" "$work/out/bigrams.txt" "$here/model"
