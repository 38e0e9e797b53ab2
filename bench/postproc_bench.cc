// Post-processing throughput: translations of realistic length (20 to 40
// tokens, as the decoders hand them over) through the selector for
// English, Chinese, Korean and Arabic, in tokens per second. The baseline
// is filling the text and joining it again without a post-processor
// (PreprocText::FromString + ToString), the floor every language pays.
#include <string>
#include <vector>

#include "absl/strings/str_split.h"
#include "benchmark/benchmark.h"
#include "i18n/languages/language_enum.h"
#include "nlp/postproc/legacy/postprocessor_selector.h"
#include "nlp/postproc/legacy/preproc_text.h"

namespace {

using namespace i18n::languages;  // NOLINT

// One input per language: the language's enum value, a source sentence handed to the
// post-processor, and decoder-style translations whose tokens are already split by single spaces
// (quotes, brackets, "n't", "3 / 4"), so the post-processor has joins to undo.
struct Input {
  int language;
  const char* source;
  std::vector<std::string> translations;
};

// Builds the four inputs once, on the first call, and keeps them for the whole run. A linear
// search matches on language, and a language without an entry gets the first input, the English
// one.
const Input& InputFor(int language) {
  static const auto* const inputs = new std::vector<Input>{
      {ENGLISH, "Le comité s'est réuni mardi.",
       {"the committee met on tuesday to discuss the budget , and the chairman said that "
        "the results were \" very encouraging \" for the next year .",
        "prices rose by 3.5 % in the last year ( see table 2 ) , but the boys ' school "
        "did n't close and we could n't stop it - it was 3 / 4 full .",
        "will the new bridge be finished before winter ? she said she does n't know , "
        "but the workers are confident ."}},
      {CHINESE, "The committee met on Tuesday.",
       {"委员会 周二 开会 讨论 预算 , 主席 说 结果 \" 非常 令人 鼓舞 \" 。",
        "去年 价格 上涨 了 3.5 % ( 见 表 2 ) , 但是 学校 没有 关闭 , Google 和 "
        "Microsoft 也 参加 了 会议 。",
        "新 桥 会 在 冬天 之前 完工 吗 ? 她 说 她 不 知道 , 但 工人们 很 有 信心 。"}},
      {KOREAN, "The committee met on Tuesday.",
       {"위원회 는 화요일 에 예산 을 논의 하기 위해 회의 를 열었 습니다 . 위원장 은 결과 가 "
        "\" 매우 고무적 \" 이라고 말했 습니다 .",
        "작년 에 가격 이 3.5 % 올랐 지만 ( 표 2 참조 ) , 학교 는 문을 닫지 않았 습니다 .",
        "새 다리 는 겨울 이 오기 전 에 완공 될 까요 ? 그녀 는 모른다 고 말했 지만 , 노동자 들 "
        "은 자신감 이 있 습니다 ."}},
      {ARABIC, "The committee met on Tuesday.",
       {"اجتمعت اللجنة يوم الثلاثاء لمناقشة الميزانية , وقال الرئيس إن النتائج كانت \" "
        "مشجعة للغاية \" للعام المقبل .",
        "ارتفعت الأسعار بنسبة 3.5 % في العام الماضي ( انظر الجدول 2 ) , لكن المدرسة لم "
        "تغلق و@ الطلاب حضروا .",
        "هل سيتم الانتهاء من الجسر الجديد قبل الشتاء ? قالت إنها لا تعرف ; لكن العمال "
        "واثقون ."}},
  };
  for (const Input& input : *inputs) {
    if (input.language == language) return input;
  }
  return inputs->front();
}

// Counts the tokens of all of an input's translations by splitting on single spaces and dropping
// empty pieces, so repeated spaces add no tokens; "will the new bridge" gives 4.
int CountTokens(const Input& input) {
  int tokens = 0;
  for (const std::string& t : input.translations) {
    tokens += static_cast<int>(
        std::vector<absl::string_view>(absl::StrSplit(t, ' ', absl::SkipEmpty())).size());
  }
  return tokens;
}

void BM_Postprocess(benchmark::State& state) {
  const Input& input = InputFor(static_cast<int>(state.range(0)));
  nlp::PostprocessorSelector* selector = nlp::PostprocessorSelector::GetInstance();
  // The same PreprocText is filled by every call and turned back into a string with ToString, as
  // in the baseline, so the gap between the two benchmarks is the post-processor's own work.
  PreprocText text;
  std::string out;
  for (auto _ : state) {
    for (const std::string& translation : input.translations) {
      selector->Postprocess(input.language, translation, input.source, false, false, &text);
      out = text.ToString();
      benchmark::DoNotOptimize(out);
    }
  }
  // Each iteration handles every translation once, so the tokens per iteration are the whole
  // input's count; kIsRate divides the total by the elapsed time to give tokens per second.
  state.counters["tokens/s"] = benchmark::Counter(
      static_cast<double>(CountTokens(input)) * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_FillAndJoinBaseline(benchmark::State& state) {
  const Input& input = InputFor(static_cast<int>(state.range(0)));
  PreprocText text;
  std::string out;
  for (auto _ : state) {
    for (const std::string& translation : input.translations) {
      text.FromString(translation);
      out = text.ToString();
      benchmark::DoNotOptimize(out);
    }
  }
  state.counters["tokens/s"] = benchmark::Counter(
      static_cast<double>(CountTokens(input)) * state.iterations(), benchmark::Counter::kIsRate);
}

// Each benchmark runs once per language, with the enum value as range(0) for InputFor to look up;
// both lists name the same four languages, so the rows compare one to one.
BENCHMARK(BM_Postprocess)->Arg(ENGLISH)->Arg(CHINESE)->Arg(KOREAN)->Arg(ARABIC);
BENCHMARK(BM_FillAndJoinBaseline)->Arg(ENGLISH)->Arg(CHINESE)->Arg(KOREAN)->Arg(ARABIC);

}  // namespace
