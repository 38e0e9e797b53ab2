#!/usr/bin/env bash
# Japanese dictionaries built by the dictionary builder's command line from
# the checked-in tables, translated through the command-line translator in
# a real Java VM with the JNI library's own engines:
#   - Japanese to English: the table uses more than 128 characters beyond
#     ASCII, so its words are coded in two bytes; sentences are cut into
#     words by the built-in segmenter inside translation;
#   - English to Japanese: the Japanese post-processor joins the decoder's
#     words without blanks and gives punctuation its Japanese forms;
#   - Japanese to English from the hand-written function-word table of the
#     demo dictionary alone: its endings and set phrases are cut by the
#     segmenter as the sentences that hold them are.
#   run_japanese_dict_test.sh <java> <jar> <library dir> <build_dictionary> <testdata dir>
#       <function-word table>
set -euo pipefail
source "$(dirname "$0")/jvm_test_lib.sh"
java="$1" jar="$2" libdir="$3" builder="$4" data="$5" function_words="$6"
work="$(mktemp -d /tmp/japanese_dict_jni_test.XXXXXX)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work"/{ja_en,en_ja,ja_en_function_words,cache}

"$builder" --source=ja --target=en --phrases="$data/ja_en_table.tsv" \
  --target-text="$data/ja_en_text.txt" --output-dir="$work/ja_en" 2>> "$work/stderr"
"$builder" --source=en --target=ja --phrases="$data/en_ja_table.tsv" \
  --target-text="$data/en_ja_text.txt" --output-dir="$work/en_ja" 2>> "$work/stderr"
"$builder" --source=ja --target=en --phrases="$function_words" \
  --target-text="$data/ja_en_text.txt" --output-dir="$work/ja_en_function_words" 2>> "$work/stderr"

fail=0
if ! grep -q "two bytes a character" "$work/stderr"; then
  echo "FAIL: the Japanese-English dictionary is not coded in two bytes"; fail=1
fi

# Japanese to English. These results depend on the built-in segmentation
# model cutting the sentences at their particles (私 は 学生 です,
# これ は 本 です, 水 を 飲み ます, 日本語 の 本): the two-word phrases
# 学生です, 本です, 飲みます and 日本語の of the table were cut the same way
# when it was built. Words outside the table pass through.
check_translation ja en "$work/ja_en" \
"私は学生です
これは本です
水を飲みます
日本語の本
私は学生です。これは本です。
猫" \
"I am a student
This is a book
Water drink
Japanese book
I am a student. This is a book.
Cat"

# English to Japanese: the words joined, "." and "," in their Japanese
# forms, no blank where a Latin word meets a Japanese one.
check_translation en ja "$work/en_ja" \
"I am a student.
This is a book.
hello student, this is a book." \
"私は学生です。
これは本です。
hello学生、これは本です。"

# Greetings and polite endings: whole set phrases the segmenter cuts into
# several words (あり が とうござい ます, ごちそうさ まで し た), and endings
# after words the table lacks, which pass through (来 ませ ん でし た).
check_translation ja en "$work/ja_en_function_words" \
"ありがとうございます。
おはようございます。
こんにちは。
お願いします。
ごちそうさまでした。
どうもありがとうございました。
田中さん、こんばんは。
佐藤さんは来ませんでした。
田中さんは先生でした。" \
"Thank you.
Good morning.
Hello.
Please.
Thank you for the meal.
Thank you very much.
田中さん, good evening.
佐藤さん は 来 did not.
田中さん は 先生 was."

finish_jvm_test 0 "Japanese dictionary JNI test"
