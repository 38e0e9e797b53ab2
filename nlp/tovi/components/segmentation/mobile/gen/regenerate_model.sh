#!/bin/sh
# Regenerates the built-in segmentation model and the held-out sets.
#
#   gen/regenerate_model.sh BUILD_DIR [WORK_DIR]
#
# Needs the Debian packages python3-numpy, python3-torch, libopenblas0-pthread,
# python3-jieba, mecab, mecab-ipadic, mecab-ipadic-utf8, hunspell-ko, hunspell-th,
# libthai0 and libthai-data, access to Debian's archive (make_real_text_data.py
# fetches the text packages it reads with apt-get download into WORK_DIR/cache),
# and the exporter built in BUILD_DIR
# (cmake --build BUILD_DIR --target export-segmenter-model).
# Training continues from the previous generation of the model, the one
# committed in INIT_REV (trained from scratch by train_segmenter.py without
# --init), taken from the repository's history; leave --init out to train
# from scratch on the full schedule.
# Seeds are fixed in the Python scripts. Torch runs its own work on one thread
# and its matrix products on OpenBLAS with four threads; OpenBLAS is picked
# for this run only through the library path, whatever BLAS the system's
# alternatives select.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=$1
work=${2:-$(mktemp -d)}
openblas=/usr/lib/x86_64-linux-gnu/openblas-pthread
INIT_REV=2d24cef
mkdir -p "$work/init"
for f in segmenter_model.bin segmenter_chars.bin segmenter_bigrams.bin; do
  git -C "$here" show "$INIT_REV:./model/$f" > "$work/init/$f"
done
# The older Thai real-text set first: the real-text step keeps its runs out
# of training, and the generated Thai stream weights words by the real text.
/usr/bin/python3 "$here/gen/make_thai_text_set.py" "$here/testdata"
/usr/bin/python3 "$here/gen/make_real_text_data.py" "$work/cache" "$work/data" "$here/testdata"
/usr/bin/python3 "$here/gen/make_segmenter_data.py" "$work/data" "$here/testdata"
LD_LIBRARY_PATH=$openblas OPENBLAS_NUM_THREADS=4 OMP_NUM_THREADS=1 \
  /usr/bin/python3 "$here/gen/train_segmenter.py" "$work/data" "$here/testdata" "$work/out" \
  --init "$work/init"
"$build/nlp/tovi/components/segmentation/mobile/export-segmenter-model" \
  "$work/out/weights.f32" "$work/out/chars.txt" "$work/out/bigrams.txt" "$here/model"
